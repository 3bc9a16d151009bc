// The behaviour "Edit Quote" and "Edit Package" share, once per window: a value still in
// the cell editor when a button or the close acts, typed entries, the close question and
// its answers, "Calculate Quote", "Refresh Rates", the info columns, a save that fails
// (the file or the quote changed meanwhile included), and the export of what the screen
// shows, under a point and a real comma locale, read back by openpyxl and LibreOffice,
// hostile texts from the file included. The window tests keep only their own rules.
//
// Both windows show the worked quote "Bracket 100" (dated 2024-03-01, manual values
// stored) as their first block, so its line i is in sheet row i + 5, columns 0 to 4. The
// package "Fleet" also holds "Bracket 200" of the same model and date, with the same
// manual values where the worked quote has them.

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QHelpEvent>
#include <QJsonObject>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>
#include <functional>
#include <memory>

#include "core/DebugTrace.h"
#include "core/NumberText.h"
#include "core/buildquote.h"
#include "quoting/QuoteWorksheet.h"
#include "quoting/WorksheetView.h"
#include "quoting/editquote.h"
#include "quoting/model/QuoteSheet.h"
#include "quoting/packedit.h"
#include "tests/fixtures/FakeDialogs.h"
#include "tests/fixtures/Locales.h"
#include "tests/fixtures/WindowTest.h"
#include "tests/fixtures/XlsxReadBack.h"
#include "tests/quoting/WorksheetDriver.h"
#include "tests/quoting/model/WorkedQuote.h"
#include "ui/ModalResult.h"

using namespace orv;
using namespace orv::test;

namespace {

struct Fleet {
  WorkedQuote worked;
  std::int64_t package = 0, second = 0;
};

Fleet seedFleet(bool manualValues = true) {
  ModelBuilder b;
  Fleet f;
  f.worked = seedWorkedQuote(b, "2024-03-01", manualValues);
  f.package = b.package("Fleet");
  b.db().exec("UPDATE QuoteSetup SET QS_Package=:P WHERE QS_ID=:Q", {{":P", f.package}, {":Q", f.worked.quote}});
  f.second = b.quote(f.worked.model, "Bracket 200", "2024-03-01", f.package);
  TQuoteCreator c;
  c.Init(f.worked.model);
  c.SaveQuoteVariables(b.db(), f.second, f.worked.model);
  if (manualValues) {
    storeLineValue(b, f.second, "Weight", f.worked.machining, 10);
    storeLineValue(b, f.second, "Hours", f.worked.machining, 2);
    storeLineValue(b, f.second, "Overhead rate", f.worked.assembly, 0.1);
    storeLineValue(b, f.second, "Hours", f.worked.assembly, 1);
  }
  return f;
}

// One worksheet window: how to make it on the fleet, the last quote it saves, and its own
// choice on exports.
struct WindowKind {
  std::function<std::unique_ptr<QuoteWorksheet>(const Fleet&)> make;
  std::function<std::int64_t(const Fleet&)> lastQuote;
  bool asksBeforeReplacing;
};

const std::map<QString, WindowKind>& windows() {
  static const std::map<QString, WindowKind> all{
      {"Edit Quote",
       {[](const Fleet& f) {
          auto w = std::make_unique<TEditQuoteForm>();
          w->Init(f.worked.quote);
          return std::unique_ptr<QuoteWorksheet>(std::move(w));
        },
        [](const Fleet& f) { return f.worked.quote; }, true}},
      {"Edit Package",
       {[](const Fleet& f) {
          auto w = std::make_unique<Teditpack>();
          w->Init(f.package);
          return std::unique_ptr<QuoteWorksheet>(std::move(w));
        },
        [](const Fleet& f) { return f.second; }, false}},
  };
  return all;
}

// Adds the column "window" and one row per window and case: `cases` adds a case's own
// columns to a row.
void perWindow(const std::vector<std::pair<QString, std::function<void(QTestData&)>>>& cases) {
  for (const auto& [window, kind] : windows())
    for (const auto& [name, fill] : cases)
      fill(QTest::newRow(qPrintable(name.isEmpty() ? window : window + ": " + name)) << window);
}
void perWindow() {
  QTest::addColumn<QString>("window");
  perWindow({{"", [](QTestData&) {}}});
}

// The window of the row, shown and loaded, as its opener shows it.
std::unique_ptr<QuoteWorksheet> open(const Fleet& f) {
  QFETCH(QString, window);
  std::unique_ptr<QuoteWorksheet> w = windows().at(window).make(f);
  w->show();
  if (!QTest::qWaitForWindowExposed(w.get())) return nullptr;
  if (!QTest::qWaitFor([&] { return w->Loaded(); })) return nullptr;
  return w;
}

QString storedWeight(const Fleet& f) { return stored(f.worked.quote).at(kWeight); }

constexpr int kManualLines[] = {kWeight, kHoursM, kOverheadRate, kHoursA};

// The manual values of block 0 as the screen shows them, and in a package " | " and
// block 1's.
QString manualShown(QuoteWorksheet& w) {
  QStringList blocks;
  for (int b = 0; b < int(std::min<std::size_t>(w.blockCount(), 2)); ++b) {
    QStringList values;
    for (int line : kManualLines) values << indexOf(w, QuoteSheet::kFirstLineRow + line, 5 * b + 1).data().toString();
    blocks << values.join(' ');
  }
  return blocks.join(" | ");
}
// The same as stored.
QString manualStored(const Fleet& f, std::size_t blocks) {
  QStringList out;
  for (std::int64_t quote : {f.worked.quote, f.second}) {
    if (out.size() == int(blocks)) break;
    QStringList values;
    for (int line : kManualLines) values << stored(quote).at(line);
    out << values.join(' ');
  }
  return out.join(" | ");
}
// Every line of the file, with its quote and value.
QStringList everyLine() { return queryRows("SELECT QuoteID, QuoteSetupID, QuoteVariableValue FROM Quote ORDER BY 1"); }

}  // namespace

class TestQuoteWorksheet : public WindowTest {
  Q_OBJECT

 private slots:
  void initTestCase() { setTraceSink(discardTrace); }
  void cleanupTestCase() { setTraceSink(nullptr); }

  // A value still in the editor when a button is clicked, or the window is closed, takes
  // part in what follows: a click commits the editor only as the focus leaves it, and the
  // button would act first.
  void entryStillInTheEditor_data() {
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("action");       // a button ("first": no change before), or "close" (Yes)
    QTest::addColumn<QString>("weight");       // stored afterwards
    QTest::addColumn<QString>("shownWeight");  // on screen afterwards, while open
    QTest::addColumn<QString>("materialSum");  // on screen afterwards
    auto row = [](QString action, QString weight, QString shownWeight, QString materialSum) {
      return [=](QTestData& d) { d << action << weight << shownWeight << materialSum; };
    };
    perWindow({{"Save & Close", row("btn_Save", "7", "7", "25")},
               {"Save & Close as the first change", row("btn_Save first", "7", "7", "25")},
               {"Calculate Quote", row("btn_Calculate", "10", "7", "17.5")},
               {"Refresh Rates drops it", row("btn_RefreshRates", "10", "10", "25")},
               {"Hide Info Columns", row("btn_hide", "10", "7", "25")},
               {"Show Info Columns", row("btn_showhidden", "10", "7", "25")},
               {"Export to Excel", row("btn_Export", "10", "7", "25")},
               {"title-bar close, Yes", row("close", "7", "7", "25")}});
  }
  void entryStillInTheEditor() {
    QFETCH(QString, action);
    QFETCH(QString, weight);
    QFETCH(QString, shownWeight);
    QFETCH(QString, materialSum);
    const Fleet f = seedFleet();
    const auto w = open(f);
    QVERIFY(w);
    if (action == "btn_Save") button(*w, "btn_Calculate")->click();  // a change enables it
    const QString file = env().qpath("fleet.xlsx");
    dialogs().files = {file};
    startTyping(*w, kWeight, "7");
    if (action == "close") {
      dialogs().answers = {mrYes};
      w->close();
      QCOMPARE(dialogs().of("question").size(), size_t(1));
    } else {
      // Press and release in one go, as a quick click arrives.
      QTest::mouseClick(button(*w, action.section(' ', 0, 0).toLatin1().constData()), Qt::LeftButton);
    }
    QCoreApplication::processEvents();
    QCOMPARE(storedWeight(f), weight);
    QCOMPARE(shown(*w, kMaterialSum), materialSum);
    if (w->isVisible()) QCOMPARE(shown(*w, kWeight), shownWeight);
    if (action == "btn_Export") QCOMPARE(xlsxCell(readXlsx(file), "B6")["value"].toDouble(), 7.0);
  }

  // Typed entries in the Weight line, which has the value 10 or none.
  void manualEntry_data() {
    QTest::addColumn<QString>("window");
    QTest::addColumn<bool>("hasValue");
    QTest::addColumn<char>("separator");
    QTest::addColumn<QString>("keys");
    QTest::addColumn<bool>("tab");
    QTest::addColumn<QString>("cell");
    QTest::addColumn<bool>("changed");
    auto row = [](bool hasValue, char separator, QString keys, bool tab, QString cell, bool changed) {
      return [=](QTestData& d) { d << hasValue << separator << keys << tab << cell << changed; };
    };
    perWindow({{"letters dropped", row(false, '.', "1a2b", false, "12", true)},
               {"second separator dropped", row(false, '.', "1.2.5", false, "1.25", true)},
               {"1-2 refused, old value back", row(true, '.', "1-2", false, "10", false)},
               {"1-2 refused on an empty line", row(false, '.', "1-2", false, "", false)},
               {"empty entry refused", row(true, '.', "", false, "10", false)},
               {"0 on an empty line is a change", row(false, '.', "0", false, "0", true)},
               {"same number again", row(true, '.', "10", false, "10", false)},
               {"same number written otherwise", row(true, '.', "10.0", false, "10", false)},
               {"another number", row(true, '.', "12.5", false, "12.5", true)},
               {"negative number", row(true, '.', "-3", false, "-3", true)},
               {"Tab commits", row(true, '.', "7", true, "7", true)},
               {"comma locale", row(true, ',', "2,5", false, "2,5", true)}});
  }
  void manualEntry() {
    QFETCH(bool, hasValue);
    QFETCH(char, separator);
    QFETCH(QString, keys);
    QFETCH(bool, tab);
    QFETCH(QString, cell);
    QFETCH(bool, changed);
    setDecimalSeparator(separator);
    const Fleet f = seedFleet(hasValue);
    const auto w = open(f);
    QVERIFY(w);
    type(*w, kWeight, keys, tab ? Qt::Key_Tab : Qt::Key_Return);
    QCOMPARE(shown(*w, kWeight), cell);
    QCOMPARE(button(*w, "btn_Save")->isEnabled(), changed);
    QCOMPARE(w->Saved(), !changed);
    if (!changed) return;
    button(*w, "btn_Save")->click();
    QCOMPARE(storedWeight(f), QString(cell).replace(',', '.'));
  }

  // Only the value cells of the manual lines take an entry; the hint over a line row is
  // its formula (empty for an input line), and over the title it stays as it was.
  void editableCellsAndHints_data() { perWindow(); }
  void editableCellsAndHints() {
    const Fleet f = seedFleet();
    const auto w = open(f);
    QVERIFY(w);
    const QAbstractItemModel* m = grid(*w)->model();
    for (int line = 0; line < kWorkedLines; ++line) {
      const bool manual = line == kWeight || line == kHoursM || line == kOverheadRate || line == kHoursA;
      for (int column = 0; column < QuoteSheet::kColumns; ++column) {
        const bool editable = m->flags(indexOf(*w, QuoteSheet::kFirstLineRow + line, column)) & Qt::ItemIsEditable;
        QCOMPARE(editable, manual && column == 1);
      }
    }
    auto hintAt = [&](int sheetRow) {
      const QPoint at = grid(*w)->visualRect(indexOf(*w, sheetRow, 0)).center();
      QHelpEvent help(QEvent::ToolTip, at, grid(*w)->viewport()->mapToGlobal(at));
      QApplication::sendEvent(grid(*w)->viewport(), &help);
      return grid(*w)->toolTip();
    };
    QCOMPARE(hintAt(QuoteSheet::kFirstLineRow + kOverhead), QString("{Machining total}*[Overhead rate]"));
    QCOMPARE(hintAt(1), QString("{Machining total}*[Overhead rate]"));
    QCOMPARE(hintAt(QuoteSheet::kFirstLineRow + kWeight), QString());
  }

  // Closing with unsaved changes (an entry) asks "Save Quote", by the title bar or Esc.
  void closeQuestion_data() {
    QTest::addColumn<QString>("window");
    QTest::addColumn<bool>("changed");
    QTest::addColumn<bool>("esc");
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("closed");
    QTest::addColumn<bool>("saved");
    auto row = [](bool changed, bool esc, int answer, bool closed, bool saved) {
      return [=](QTestData& d) { d << changed << esc << answer << closed << saved; };
    };
    perWindow({{"unchanged: nothing asked", row(false, true, 0, true, false)},
               {"Yes", row(true, false, mrYes, true, true)},
               {"No", row(true, false, mrNo, true, false)},
               {"Cancel", row(true, false, mrCancel, false, false)},
               {"dismissed", row(true, false, kDismissed, false, false)},
               {"Esc, Yes", row(true, true, mrYes, true, true)},
               {"Esc, No", row(true, true, mrNo, true, false)},
               {"Esc, dismissed", row(true, true, kDismissed, false, false)}});
  }
  void closeQuestion() {
    QFETCH(bool, changed);
    QFETCH(bool, esc);
    QFETCH(int, answer);
    QFETCH(bool, closed);
    QFETCH(bool, saved);
    const Fleet f = seedFleet();
    const auto w = open(f);
    QVERIFY(w);
    if (changed) type(*w, kWeight, "7");
    dialogs().answers = {answer};
    if (esc) {
      grid(*w)->setFocus();
      QTest::keyClick(grid(*w), Qt::Key_Escape);
    } else {
      w->close();
    }
    QCOMPARE(!w->isVisible(), closed);
    QCOMPARE(storedWeight(f), QString(saved ? "7" : "10"));
    if (!changed) {
      QVERIFY(dialogs().calls.empty());
      return;
    }
    QCOMPARE(dialogs().calls.size(), size_t(1));
    const DialogCall& call = dialogs().calls.front();
    QCOMPARE(call.caption, QString("Save Quote"));
    QCOMPARE(call.text, QString("Quote edited, but not saved. Do you want to save it now?"));
    QCOMPARE(call.icon, DialogIcon::Confirmation);
    QCOMPARE(call.buttons.size(), size_t(3));
    QCOMPARE(call.buttons[0].caption, QString("Cancel"));
    QCOMPARE(call.buttons[1].caption, QString("No"));
    QCOMPARE(call.buttons[2].caption, QString("Yes"));
    QVERIFY(call.buttons[2].isDefault && !call.buttons[0].isDefault && !call.buttons[1].isDefault);
    if (closed) return;
    // Still open with the entry: a second try asks again.
    QCOMPARE(shown(*w, kWeight), QString("7"));
    dialogs().answers = {mrNo};
    w->close();
    QVERIFY(!w->isVisible());
    QCOMPARE(dialogs().calls.size(), size_t(2));
  }

  // "Calculate Quote" counts as a change; "Cancel & Close" drops it without a question.
  void calculateAsksCancelDrops_data() { perWindow(); }
  void calculateAsksCancelDrops() {
    const Fleet f = seedFleet();
    const QStringList before = everyLine();
    const auto w = open(f);
    QVERIFY(w);
    QVERIFY(!button(*w, "btn_Save")->isEnabled());
    button(*w, "btn_Calculate")->click();
    QVERIFY(button(*w, "btn_Save")->isEnabled());
    dialogs().answers = {mrCancel};
    w->close();
    QVERIFY(w->isVisible());
    QCOMPARE(dialogs().of("question").size(), size_t(1));
    type(*w, kWeight, "7");
    button(*w, "btn_cancel")->click();
    QVERIFY(!w->isVisible());
    QCOMPARE(w->result(), int(mrCancel));
    QCOMPARE(dialogs().calls.size(), size_t(1));
    QCOMPARE(everyLine(), before);
  }

  // "Refresh Rates" reloads: typed values give way to the stored ones, every rate is
  // looked up again, and the cells of every line row are written anew, so no result of
  // the earlier run stays on screen.
  void refreshRatesReloadsEveryLine_data() { perWindow(); }
  void refreshRatesReloadsEveryLine() {
    const Fleet f = seedFleet(false);
    const auto w = open(f);
    QVERIFY(w);
    for (auto [line, value] : {std::pair{kWeight, "10"}, {kHoursM, "2"}, {kOverheadRate, "0.1"}, {kHoursA, "1"}})
      type(*w, line, value);
    button(*w, "btn_Calculate")->click();
    QCOMPARE(values(*w), kCalculatedValues);
    sql("DELETE FROM VariableTable WHERE VariableTableVarID=:V", {{":V", f.worked.rate}});
    button(*w, "btn_RefreshRates")->click();
    QCOMPARE(values(*w), QStringList({"", "2.5", "", "", "", "", "!!!", "", "", "", "", "", "!!!", "!!!"}));
    QCOMPARE(shown(*w, kRateM, 4), QString("Table value missing"));
    QCOMPARE(shown(*w, kMachiningTotal, 3), QString("Line not ok"));
    QCOMPARE(shown(*w, kMaterialSum, 3), QString());
    QCOMPARE(shown(*w, kMaterialSum, 4), QString());
    QVERIFY(button(*w, "btn_Save")->isEnabled());
  }

  // A result beyond the range of numbers is no result: "!!!" down to the price, and the
  // profit-and-loss block of the last valid run stays; the save stores no value for it.
  void resultOutOfRange_data() { perWindow(); }
  void resultOutOfRange() {
    const Fleet f = seedFleet();
    const auto w = open(f);
    QVERIFY(w);
    QCOMPARE(indexOf(*w, w->PandLRow(), 1).data().toString(), QString("25"));
    type(*w, kWeight, "1" + QString(308, '0'));  // 1e308, times the steel price 2.5
    button(*w, "btn_Calculate")->click();
    QCOMPARE(shown(*w, kMaterialSum), QString("!!!"));
    QCOMPARE(shown(*w, kMaterialSum, 3), QString("Line not ok"));
    QCOMPARE(shown(*w, kMaterialSum, 4), QString("Calculation error, check variables!"));
    QCOMPARE(shown(*w, kMachiningTotal), QString("!!!"));
    QCOMPARE(shown(*w, kPrice), QString("!!!"));
    QCOMPARE(indexOf(*w, w->PandLRow(), 1).data().toString(), QString("25"));
    button(*w, "btn_Save")->click();
    QCOMPARE(stored(f.worked.quote).at(kMaterialSum), QString());
  }

  // The info columns of every block: hidden, kept hidden by a calculation, shown again.
  void infoColumns_data() { perWindow(); }
  void infoColumns() {
    const Fleet f = seedFleet(false);
    const auto w = open(f);
    QVERIFY(w);
    QList<int> info;
    for (int q = 0; q < int(w->blockCount()); ++q) info << 5 * q + 3 << 5 * q + 4;
    QVERIFY(grid(*w)->columnWidth(4) > grid(*w)->columnWidth(1));  // fitted to "Calculation error, check variables!"
    button(*w, "btn_hide")->click();
    button(*w, "btn_Calculate")->click();
    for (int c = 0; c < grid(*w)->model()->columnCount(); ++c) QCOMPARE(grid(*w)->columnWidth(c) == 0, info.contains(c));
    button(*w, "btn_showhidden")->click();
    for (int c : info) QVERIFY(grid(*w)->columnWidth(c) > 0);
  }

  // A save that fails rolls back the lines of every quote, is reported, and keeps the
  // window open with its entries: a write the file refuses, and a file in which the lines
  // are no longer the quote's (deleted, or another file put in its place).
  void aFailedSaveKeepsTheWindow_data() {
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("meanwhile");  // SQL on the file before the save
    QTest::addColumn<bool>("byQuestion");
    QTest::addColumn<QString>("error");
    // On the last line the window saves, after every other.
    const QString refuse = "CREATE TRIGGER NoSave BEFORE UPDATE ON Quote WHEN NEW.QuoteID=(SELECT MAX(QuoteID) FROM "
                           "Quote WHERE QuoteSetupID=:LastQuote) BEGIN SELECT RAISE(ABORT, 'disk is full'); END";
    const QString notSaved = "The quote \"Bracket 100\" was not saved";
    auto row = [](QString meanwhile, bool byQuestion, QString error) {
      return [=](QTestData& d) { d << meanwhile << byQuestion << error; };
    };
    perWindow({{"refused, Save & Close", row(refuse, false, "disk is full")},
               {"refused, Yes to the close question", row(refuse, true, "disk is full")},
               {"the quote's lines deleted", row("DELETE FROM Quote WHERE QuoteSetupID=1", false, notSaved)},
               {"another file: its line ids are other quotes'",
                row("UPDATE Quote SET QuoteSetupID=QuoteSetupID+100", true, notSaved)}});
  }
  void aFailedSaveKeepsTheWindow() {
    QFETCH(QString, window);
    QFETCH(QString, meanwhile);
    QFETCH(bool, byQuestion);
    QFETCH(QString, error);
    const Fleet f = seedFleet();
    QCOMPARE(f.worked.quote, 1);
    meanwhile.replace(":LastQuote", QString::number(windows().at(window).lastQuote(f)));
    const auto w = open(f);
    QVERIFY(w);
    type(*w, kWeight, "7");
    button(*w, "btn_Calculate")->click();
    sql(meanwhile.toStdString());
    const QStringList before = everyLine();
    if (byQuestion) {
      dialogs().answers = {mrYes};
      w->close();
    } else {
      button(*w, "btn_Save")->click();
    }
    QCOMPARE(everyLine(), before);
    QVERIFY(w->isVisible());
    const auto messages = dialogs().of("message");
    QCOMPARE(messages.size(), size_t(1));
    QCOMPARE(messages[0].caption, QString("Error"));
    QVERIFY2(messages[0].text.contains(error), qPrintable(messages[0].text));
    QVERIFY(!w->Saved());
    QVERIFY(button(*w, "btn_Save")->isEnabled());
    QCOMPARE(shown(*w, kWeight), QString("7"));
    QCOMPARE(shown(*w, kMaterialSum), QString("17.5"));
  }

  // "Export to Excel" writes what the screen shows, numbers as numbers; a cancelled
  // dialog writes nothing, a failed write is reported and never as saved.
  void exportWritesTheScreen_data() {
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("chosen");   // in the test folder; empty: cancelled
    QTest::addColumn<QString>("written");  // empty: nothing
    auto row = [](QString chosen, QString written) { return [=](QTestData& d) { d << chosen << written; }; };
    perWindow({{"new file", row("fleet.xlsx", "fleet.xlsx")},
               {"no suffix", row("fleet", "fleet.xlsx")},
               {"existing file", row("old.xlsx", "old.xlsx")},
               {"cancelled", row("", "")},
               {"missing folder", row("missing/fleet.xlsx", "")},
               {"a folder", row("folder.xlsx", "")}});
  }
  void exportWritesTheScreen() {
    QFETCH(QString, window);
    QFETCH(QString, chosen);
    QFETCH(QString, written);
    const Fleet f = seedFleet();
    QVERIFY(QDir(env().qpath("")).mkpath("folder.xlsx"));
    QFile old(env().qpath("old.xlsx"));
    QVERIFY(old.open(QIODevice::WriteOnly) && old.write("not a workbook") > 0);
    old.close();
    const auto w = open(f);
    QVERIFY(w);
    type(*w, kWeight, "7");
    button(*w, "btn_Calculate")->click();
    dialogs().files = {chosen.isEmpty() ? QString() : env().qpath(chosen)};
    button(*w, "btn_Export")->click();

    const auto save = dialogs().of("save");
    QCOMPARE(save.size(), size_t(1));
    QCOMPARE(save[0].confirmOverwrite, windows().at(window).asksBeforeReplacing);
    QCOMPARE(save[0].defaultSuffix, QString("xlsx"));
    QCOMPARE(save[0].filter, QString("Excel (*.xlsx);;All types (*)"));
    const auto messages = dialogs().of("message");
    if (chosen.isEmpty()) {
      QVERIFY(messages.empty());
      return;
    }
    QCOMPARE(messages.size(), size_t(1));
    if (written.isEmpty()) {
      QCOMPARE(messages[0].caption, QString("Error"));
      QVERIFY2(messages[0].text.contains(chosen), qPrintable(messages[0].text));
      return;
    }
    QCOMPARE(messages[0].caption, QString("File Saved"));
    QCOMPARE(messages[0].text, QString("Your file saved!"));
    QCOMPARE(messages[0].icon, DialogIcon::Information);
    // Every cell of the sheet: a number where the screen shows one, the same digits.
    const QJsonObject cells = readXlsx(env().qpath(written))["cells"].toObject();
    const Worksheet& sheet = w->sheet();
    QVERIFY(sheet.rowCount() > w->PandLRow());
    for (int r = 1; r < sheet.rowCount(); ++r) {
      for (int c = 0; c < sheet.columnCount(); ++c) {
        if (sheet.mergeAt(r, c) && (sheet.mergeAt(r, c)->FirstRow != r || sheet.mergeAt(r, c)->FirstColumn != c))
          continue;
        const QString screen = indexOf(*w, r, c).data().toString();
        const QJsonObject cell = cells[QString(QChar('A' + c)) + QString::number(r + 1)].toObject();
        const QString file = cell["type"] == "n" ? QString::fromStdString(formatNumber(cell["value"].toDouble()))
                                                 : cell["value"].toString();
        if (cell["type"] == "n" && screen.endsWith(" %")) continue;  // a share: the fraction, shown as percent
        QCOMPARE(file, screen);
      }
    }
    QCOMPARE(cells["B6"].toObject()["value"].toDouble(), 7.0);
  }

  // A spreadsheet program shows the numbers the screen shows, whether the workbook was
  // written under the point locale or under a comma locale of the C library, whose printf
  // writes "115,5" (which LibreOffice would show as 115). Both windows, for one start of
  // LibreOffice.
  void exportShowsInLibreOffice() {
    const Fleet f = seedFleet();
    std::map<QString, std::unique_ptr<QuoteWorksheet>> open;
    QMap<QString, SheetExport> exports;
    for (const auto& [window, kind] : windows()) {
      QuoteWorksheet& w = *(open[window] = kind.make(f));
      w.show();
      QVERIFY(QTest::qWaitFor([&] { return w.Loaded(); }));
      exports[window] = [&](const QString& file) -> const Worksheet& {
        dialogs().files = {file};
        button(w, "btn_Export")->click();
        return w.sheet();
      };
    }
    const QStringList wrong = differencesInLibreOffice(env().qpath(""), exports);
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join("; ")));
  }

  // A quote's name as another program, or a damaged file, may leave it: the screen and the
  // file show the same text (what cannot be shown or held replaced by U+FFFD), the export
  // says "File Saved", and the workbook opens in openpyxl and in LibreOffice. A text longer
  // than a cell holds is cut in the file. Both windows, for one start of LibreOffice.
  void hostileNameExports() {
    struct Hostile {
      const char* name;
      QByteArray bytes;
      QString shown;    // the title cell on screen: the name and the date
      QString written;  // the title cell in the file, where it differs
    };
    const QString r(QChar(0xFFFD));
    const QString date = "\n2024-03-01";
    const QString euros = QString(40000, QChar(0x20AC));
    const std::vector<Hostile> names{
        {"not UTF-8", QByteArray("\x41\xC3\x28\xFF\xFE\x42"), QString("A") + r + "(" + r + r + "B" + date, {}},
        {"C0 controls", QByteArray("Bracket\x01\x1B" "c\x07 100"), "Bracket" + r + r + "c" + r + " 100" + date, {}},
        {"U+FFFE and U+FFFF", QByteArray("x\xEF\xBF\xBEy\xEF\xBF\xBF"), QString("x") + r + "y" + r + date, {}},
        {"encoded surrogate", QByteArray("\xED\xA0\x80z"), r + r + r + "z" + date, {}},
        {"40,000 characters", euros.toUtf8(), euros + date, euros.left(32766) + QChar(0x2026)},
    };
    const Fleet f = seedFleet();
    QMap<QString, QString> written;  // by file
    for (const auto& [window, kind] : windows()) {
      for (const Hostile& h : names) {
        const QString row = window + ", " + h.name;
        sql("UPDATE QuoteSetup SET QS_Name=:N WHERE QS_ID=:Q", {{":N", h.bytes.toStdString()}, {":Q", f.worked.quote}});
        const std::unique_ptr<QuoteWorksheet> w = kind.make(f);
        w->show();
        QVERIFY(QTest::qWaitFor([&] { return w->Loaded(); }));
        QVERIFY2(indexOf(*w, 1, 0).data().toString() == h.shown, qPrintable(row));
        const QString file = env().qpath(QString("name %1.xlsx").arg(written.size()));
        dialogs().clear();
        dialogs().files = {file};
        button(*w, "btn_Export")->click();
        const auto messages = dialogs().of("message");
        QVERIFY2(messages.size() == 1 && messages[0].text == "Your file saved!", qPrintable(row));
        written[file] = h.written.isNull() ? h.shown : h.written;
        QVERIFY2(xlsxCell(readXlsx(file), "A2")["value"].toString() == written[file], qPrintable(row));
      }
    }
    const QMap<QString, ShownSheet> shown = showInLibreOffice(written.keys());
    for (const QString& file : written.keys()) {
      QVERIFY2(shown.contains(file), qPrintable(file + " does not open"));
      QCOMPARE(shown[file].value(1).value(0), written[file]);
    }
  }

  // Chosen cells, copied with Ctrl+C, as a spreadsheet takes them: rows of tab-separated
  // cells, numbers as the screen shows them in the locale, texts ("!!!" too) as they are.
  // The cells are chosen with a click on a line's cell, then Shift and the arrow keys or
  // a Shift+click ("line:column").
  void copyToASpreadsheet_data() {
    QTest::addColumn<QString>("window");
    QTest::addColumn<char>("separator");
    QTest::addColumn<bool>("manualValues");
    QTest::addColumn<QString>("clicked");
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("copied");
    auto row = [](char separator, bool manualValues, QString clicked, QString keys, QString copied) {
      return [=](QTestData& d) { d << separator << manualValues << clicked << keys << copied; };
    };
    perWindow({{"Shift and the arrow keys",
                row('.', true, "0:0", "Shift+Right Shift+Down Shift+Down", "Weight\t10\nSteel price\t2.5\nMaterial sum\t25")},
               {"Shift and the arrow keys, comma locale",
                row(',', true, "0:0", "Shift+Right Shift+Down Shift+Down", "Weight\t10\nSteel price\t2,5\nMaterial sum\t25")},
               {"the current cell alone", row(',', true, "1:1", "", "2,5")},
               {"Shift+click; a failed total stays !!!",
                row('.', false, "5:1", "6:3", "\t EUR\t\n!!!\t EUR\tLine not ok")}});
  }
  void copyToASpreadsheet() {
    QFETCH(char, separator);
    QFETCH(bool, manualValues);
    QFETCH(QString, clicked);
    QFETCH(QString, keys);
    QFETCH(QString, copied);
    setDecimalSeparator(separator);
    const Fleet f = seedFleet(manualValues);
    const auto w = open(f);
    QVERIFY(w);
    WorksheetView* g = grid(*w);
    auto click = [&](const QString& cell, Qt::KeyboardModifiers modifiers) {
      const QModelIndex at = indexOf(*w, QuoteSheet::kFirstLineRow + cell.section(':', 0, 0).toInt(), cell.section(':', 1).toInt());
      QTest::mouseClick(g->viewport(), Qt::LeftButton, modifiers, g->visualRect(at).center());
    };
    click(clicked, {});
    for (const QString& key : keys.split(' ', Qt::SkipEmptyParts)) {
      if (key.contains(':')) {
        click(key, Qt::ShiftModifier);
      } else {
        const QKeyCombination combination = QKeySequence::fromString(key)[0];
        QTest::keyClick(g, combination.key(), combination.keyboardModifiers());
      }
    }
    QGuiApplication::clipboard()->clear();
    QTest::keyClick(g, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QGuiApplication::clipboard()->text(), copied);
    QVERIFY(!g->findChild<QLineEdit*>());  // no editor opened
  }

  // Cells pasted with Ctrl+V from a spreadsheet: numbers for the manual values from the
  // current one downward, past the lines that take none, each read as a typed value;
  // every one of them or, with a message saying why, none. A paste is one change, and
  // nothing reaches the file before "Save & Close".
  void pasteFromASpreadsheet_data() {
    QTest::addColumn<QString>("window");
    QTest::addColumn<char>("separator");
    QTest::addColumn<int>("line");  // the value cell of that line is current
    QTest::addColumn<int>("chosenDown");  // cells chosen below it with Shift+Down
    QTest::addColumn<QString>("clipboard");
    QTest::addColumn<QString>("manual");   // afterwards, with points; a package's block 1 unchanged unless given
    QTest::addColumn<QString>("message");  // empty: none
    const QString before = "10 2 0.1 1";
    auto row = [](char separator, int line, QString clipboard, QString manual, QString message, int chosenDown = 0) {
      return [=](QTestData& d) { d << separator << line << chosenDown << clipboard << manual << message; };
    };
    const QString notPasted = "Nothing was pasted: ";
    perWindow({{"one value", row('.', kWeight, "7", "7 2 0.1 1", "")},
               {"a column with a trailing line end", row('.', kWeight, "7\n3\n", "7 3 0.1 1", "")},
               {"Windows line ends, every manual line", row('.', kWeight, "7\r\n3\r\n0.5\r\n-4\r\n", "7 3 0.5 -4", "")},
               {"comma locale", row(',', kHoursM, "2,5\n0,25", "10 2.5 0.25 1", "")},
               {"the values it has", row('.', kWeight, "10\n2.0", before, "")},
               {"grouped", row('.', kWeight, "1,234.5", before, notPasted + "\"1,234.5\" in row 1 is not a valid number.")},
               {"grouped, comma locale",
                row(',', kWeight, "1.234,5", before, notPasted + "\"1.234,5\" in row 1 is not a valid number.")},
               {"a point in the comma locale",
                row(',', kWeight, "7\n7.5", before, notPasted + "\"7.5\" in row 2 is not a valid number.")},
               {"an empty cell", row('.', kWeight, "7\n\n3", before, notPasted + "the empty cell in row 2 is not a valid number.")},
               {"a text among numbers", row('.', kWeight, "7\nabc\n3\n", before, notPasted + "\"abc\" in row 2 is not a valid number.")},
               {"no finite number", row('.', kWeight, "1e999", before, notPasted + "\"1e999\" in row 1 is not a valid number.")},
               {"more rows than cells",
                row('.', kOverheadRate, "1\n2\n3", before,
                    notPasted + "the pasted cells reach past the last cell that takes a value (3 rows, 2 cells from here).")},
               {"a cell that takes none", row('.', kSteelPrice, "7", before, notPasted + "the chosen cell takes no value.")},
               {"into chosen cells: from their top left", row('.', kWeight, "7\n3", "7 3 0.1 1", "", 3)}});
    // Rightward the package's next quote takes a column; a quote alone has none.
    QTest::newRow("Edit Quote: two columns")
        << "Edit Quote" << '.' << int(kWeight) << 0 << "7\t8\n3\t4" << before
        << notPasted + "the pasted cells reach past the last column that takes values (2 columns, 1 from here).";
    QTest::newRow("Edit Package: two columns")
        << "Edit Package" << '.' << int(kWeight) << 0 << "7\t8\n3\t4" << "7 3 0.1 1 | 8 4 0.1 1" << "";
    QTest::newRow("Edit Package: three columns")
        << "Edit Package" << '.' << int(kWeight) << 0 << "7\t8\t9" << before + " | " + before
        << notPasted + "the pasted cells reach past the last column that takes values (3 columns, 2 from here).";
  }
  void pasteFromASpreadsheet() {
    QFETCH(char, separator);
    QFETCH(int, line);
    QFETCH(int, chosenDown);
    QFETCH(QString, clipboard);
    QFETCH(QString, manual);
    QFETCH(QString, message);
    setDecimalSeparator(separator);
    const Fleet f = seedFleet();
    const auto w = open(f);
    QVERIFY(w);
    const QString initial = manualShown(*w);
    if (w->blockCount() > 1 && !manual.contains('|')) manual += " | " + initial.section(" | ", 1);
    manual = QString::fromStdString(inLocale(manual, separator));
    const QStringList file = everyLine();

    QGuiApplication::clipboard()->setText(clipboard);
    grid(*w)->setCurrentIndex(indexOf(*w, QuoteSheet::kFirstLineRow + line, 1));
    for (int i = 0; i < chosenDown; ++i) QTest::keyClick(grid(*w), Qt::Key_Down, Qt::ShiftModifier);
    QTest::keyClick(grid(*w), Qt::Key_V, Qt::ControlModifier);

    QCOMPARE(manualShown(*w), manual);
    const auto messages = dialogs().of("message");
    QCOMPARE(messages.size(), std::size_t(message.isEmpty() ? 0 : 1));
    if (!message.isEmpty()) {
      QCOMPARE(messages[0].caption, QString("Paste"));
      QCOMPARE(messages[0].text, message);
      QCOMPARE(messages[0].icon, DialogIcon::Warning);
    }
    const bool changed = manual != initial;
    QCOMPARE(w->Saved(), !changed);
    QCOMPARE(button(*w, "btn_Save")->isEnabled(), changed);
    QCOMPARE(everyLine(), file);
    if (!changed) return;
    button(*w, "btn_Save")->click();
    QCOMPARE(manualStored(f, w->blockCount()), QString(manual).replace(',', '.'));
  }
};

QTEST_MAIN(TestQuoteWorksheet)
#include "tst_QuoteWorksheet.moc"
