/*
 * Runs the editor of one volume scenario: a list of the package's quotes outside it, a table of
 * its quotes with editable volumes, a name edit, a default volume edit and eight arrow buttons
 * with painted icons. Each action opens a new Database on the path captured at construction,
 * writes through VolumeScenarios, then calls refresh. refresh rereads both lists, refills the
 * widgets with their signals blocked, restores a current row and recomputes the buttons. Init must
 * run first; while VolID is not positive every handler returns early. One event filter routes
 * Ctrl+V, Return, focus loss and number keys from the table, both edits and each cell editor.
 */
#include "quoting/VolumeFrame.h"

#include <QClipboard>
#include <QFocusEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QScopeGuard>
#include <QSignalBlocker>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QToolButton>
#include <cmath>

#include "core/Database.h"
#include "core/Globals.h"
#include "core/NumberText.h"
#include "quoting/model/CellTransfer.h"
#include "ui/Dialogs.h"
#include "ui/ErrorReport.h"
#include "ui/GridHints.h"
#include "ui/Help.h"
#include "ui/KeyboardRules.h"
#include "ui/ModalResult.h"
#include "ui/NumberKeys.h"
#include "ui_VolumeFrame.h"

namespace orv {
namespace {

constexpr int kNameColumn = 0;
constexpr int kVolumeColumn = 1;
// Icons are painted at 28 px inside buttons fixed at 32 px.
constexpr int kGlyphSize = 28;

enum class Glyph { ToTop, Up, Down, ToBottom, AddAll, Add, Remove, RemoveAll };

// A white arrow on a rounded square, drawn on a 32 by 32 grid: the arrow points right
// and is turned by `angle` degrees; `bar` puts a bar at its tip (1) or tail (-1).
QIcon arrowIcon(Glyph glyph) {
  // Dark shades mark the "all" and "to the end" glyphs, light shades the single steps.
  static const QColor darkGreen(0x1b, 0x7a, 0x2e), lightGreen(0x4c, 0xb0, 0x50);
  static const QColor darkBlue(0x1a, 0x4c, 0x9a), lightBlue(0x45, 0x8c, 0xde);
  struct Look {
    QColor fill;
    int angle;
    int bar;
  };
  // For example, ToTop turns the right-pointing arrow by -90 degrees, so it points up, with a bar
  // at its tip.
  const Look look = [glyph]() -> Look {
    switch (glyph) {
      case Glyph::ToTop: return {darkGreen, -90, 1};
      case Glyph::Up: return {lightGreen, -90, 0};
      case Glyph::Down: return {lightGreen, 90, 0};
      case Glyph::ToBottom: return {darkGreen, 90, 1};
      case Glyph::AddAll: return {darkBlue, 0, 1};
      case Glyph::Add: return {lightBlue, 0, 0};
      case Glyph::Remove: return {lightBlue, 180, 0};
      case Glyph::RemoveAll: return {darkBlue, 180, -1};
    }
    // Reached only by a value outside the enumerators: an invalid colour, angle 0 and no bar.
    return {};
  }();

  QPixmap pixmap(kGlyphSize, kGlyphSize);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  // Maps the 32-unit grid onto 28 px, a factor of 0.875.
  p.scale(kGlyphSize / 32.0, kGlyphSize / 32.0);
  p.setPen(Qt::NoPen);
  p.setBrush(look.fill);
  p.drawRoundedRect(QRectF(1, 1, 30, 30), 6, 6);
  // The origin moves to the square's centre first, so the rotation turns the arrow about the
  // centre.
  p.translate(16, 16);
  p.rotate(look.angle);
  p.setBrush(Qt::white);
  // Without a bar the arrow runs from -10 to 10. With a tip bar the tip is 6, and the bar spans x
  // 8 to 11. With a tail bar the tail is -6, and the bar spans -11 to -8.
  const double tail = look.bar < 0 ? -6 : -10;
  const double tip = look.bar > 0 ? 6 : 10;
  // Shaft 6 units high; the head is 8 long and 18 high.
  p.drawPolygon(QPolygonF{
      {{tail, -3}, {tip - 8, -3}, {tip - 8, -9}, {tip, 0}, {tip - 8, 9}, {tip - 8, 3}, {tail, 3}}});
  if (look.bar > 0) p.drawRect(QRectF(tip + 2, -9, 3, 18));
  if (look.bar < 0) p.drawRect(QRectF(tail - 5, -9, 3, 18));
  return QIcon(pixmap);
}

// The volume cells' editor: a line edit that the frame filters, whose end of editing
// goes to the frame with the row it was opened on.
class VolumeCellDelegate : public QStyledItemDelegate {
 public:
  // Parented to the frame, so Qt deletes it with the frame.
  explicit VolumeCellDelegate(TFrmVolume* frame) : QStyledItemDelegate(frame), frame_(frame) {}

  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    // Only an editor that is a QLineEdit is handed to the frame; any other kind gets neither the
    // filter nor the change check.
    QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
    if (auto* edit = qobject_cast<QLineEdit*>(editor)) frame_->QuoteVolumesSelectEditor(edit);
    return editor;
  }
  // The model argument is ignored: the frame writes the database and sets the cell's text itself
  // through showVolume.
  void setModelData(QWidget* editor, QAbstractItemModel*, const QModelIndex& index) const override {
    if (auto* edit = qobject_cast<QLineEdit*>(editor)) frame_->QuoteVolumesEditingDone(index.row(), edit->text());
  }

 private:
  TFrmVolume* frame_;
};

QString qtext(const std::string& text) { return QString::fromStdString(text); }

}  // namespace

TFrmVolume::TFrmVolume(QWidget* parent)
    : QWidget(parent), ui(std::make_unique<Ui::TFrmVolume>()), databasePath_(GlobalSettings.DataBaseDir) {
  ui->setupUi(this);
  setHelpKeyword(this, kHelpKeyword);

  const std::pair<QToolButton*, Glyph> buttons[] = {
      {ui->btn_AddAll, Glyph::AddAll}, {ui->btn_Add, Glyph::Add},     {ui->btn_Remove, Glyph::Remove},
      {ui->btn_RemoveAll, Glyph::RemoveAll}, {ui->btn_ToTop, Glyph::ToTop}, {ui->btn_Up, Glyph::Up},
      {ui->btn_Down, Glyph::Down},     {ui->btn_ToBottom, Glyph::ToBottom}};
  for (const auto& [button, glyph] : buttons) {
    button->setIcon(arrowIcon(glyph));
    button->setIconSize(QSize(kGlyphSize, kGlyphSize));
    button->setFixedSize(32, 32);
    button->setAutoRaise(true);
  }
  connect(ui->btn_AddAll, &QToolButton::clicked, this, &TFrmVolume::btn_AddAllClick);
  connect(ui->btn_Add, &QToolButton::clicked, this, &TFrmVolume::btn_AddClick);
  connect(ui->btn_Remove, &QToolButton::clicked, this, &TFrmVolume::btn_RemoveClick);
  connect(ui->btn_RemoveAll, &QToolButton::clicked, this, &TFrmVolume::btn_RemoveAllClick);
  connect(ui->btn_ToTop, &QToolButton::clicked, this, &TFrmVolume::btn_ToTopClick);
  connect(ui->btn_Up, &QToolButton::clicked, this, &TFrmVolume::btn_UpClick);
  connect(ui->btn_Down, &QToolButton::clicked, this, &TFrmVolume::btn_DownClick);
  connect(ui->btn_ToBottom, &QToolButton::clicked, this, &TFrmVolume::btn_ToBottomClick);
  // A button that used up what it acts on hands the focus to the list it took from, or,
  // when that is empty, to the list it gave to.
  actOn({ui->btn_AddAll, ui->btn_Add}, {ui->QuoteList, ui->QuoteVolumes});
  actOn({ui->btn_RemoveAll, ui->btn_Remove}, {ui->QuoteVolumes, ui->QuoteList});
  actOn({ui->btn_ToTop, ui->btn_Up, ui->btn_Down, ui->btn_ToBottom}, {ui->QuoteVolumes});
  connect(ui->QuoteList, &QListWidget::itemSelectionChanged, this, &TFrmVolume::QuoteListSelectionChange);

  QTableWidget* volumes = ui->QuoteVolumes;
  // The delegate serves only the volume column; name items are created without the editable flag.
  volumes->setItemDelegateForColumn(kVolumeColumn, new VolumeCellDelegate(this));
  volumes->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                           QAbstractItemView::AnyKeyPressed | QAbstractItemView::SelectedClicked);
  new GridHints(volumes, QString(), /*cellHints=*/true);
  // The volume is the one cell of a row that can be edited: the current cell stays in
  // its column, so typing and F2 edit it wherever the row was clicked.
  connect(volumes, &QTableWidget::currentCellChanged, this, [this](int row, int column) {
    guarded([&] {
      // row >= 0 skips the -1 sent when the table empties. The setCurrentCell call re-emits this
      // signal with the volume column, so the redirect happens only once.
      if (row >= 0 && column == kNameColumn) ui->QuoteVolumes->setCurrentCell(row, kVolumeColumn);
      CheckButtons();
    });
  });
  connect(volumes, &QTableWidget::cellDoubleClicked, this, [this](int row, int column) {
    // A double-click on the volume column already edits through DoubleClicked; this covers the
    // name column.
    if (column == kNameColumn) ui->QuoteVolumes->editItem(ui->QuoteVolumes->item(row, kVolumeColumn));
  });
  // The table's filter sizes the name column and takes Ctrl+V.
  volumes->installEventFilter(this);

  connect(ui->ed_GenVolume, &QLineEdit::textChanged, this, [this] { ed_GenVolumeChange(ui->ed_GenVolume); });
  ui->ed_GenVolume->installEventFilter(this);
  ui->ed_VolumeName->installEventFilter(this);
}

TFrmVolume::~TFrmVolume() = default;

void TFrmVolume::Init(Database& db, TFrmDelegate* delegate, qint64 volumeId, const QString& name, qint64 package,
                      int position, double defaultVolume) {
  // The fields are set before CreateNewScenario, which reads PackageID.
  Delegate = delegate;
  VolID = volumeId;
  PackageID = package;
  ScenarioOrder = position;
  ui->ed_VolumeName->setText(name);
  storedName_ = name;
  LastValidVolume.clear();
  SelectedQuote = -1;
  // If the insert throws, guarded reports it and VolID stays -1, which makes CheckButtons disable
  // every edit, list and button.
  if (volumeId == -1) guarded([&] { CreateNewScenario(db, name, defaultVolume); });
  // setText fires textChanged, so ed_GenVolumeChange also seeds LastValidVolume from the formatted
  // default.
  ui->ed_GenVolume->setText(qtext(formatNumber(defaultVolume)));
  // Row 0 makes the first scenario quote current, when there is one.
  refresh(db, 0);
}

void TFrmVolume::CreateNewScenario(Database& db, const QString& name, double defaultVolume) {
  // VolID takes the id returned for the new row.
  VolID = VolumeScenarios(db).insertScenario(PackageID, name.toStdString(), defaultVolume);
}

void TFrmVolume::UpdateScenarioNumber(int position) {
  ScenarioOrder = position;
  // The tab shows storedName_, not the edit's text, so a name typed but not yet stored never
  // reaches the tab.
  if (Delegate) Delegate->SetTabCaption(storedName_, position);
}

void TFrmVolume::GetInAndNotIn(Database& db) {
  VolumeScenarios s(db);
  QuotesNotIn = s.quotesNotIn(VolID, PackageID);
  QuotesIn = s.quotesIn(VolID);
}

void TFrmVolume::FillUpList() {
  ui->QuoteList->clear();
  for (const TQuotesData& q : QuotesNotIn) ui->QuoteList->addItem(qtext(q.QuoteName));
  // The list's rows were replaced, so any earlier index into QuotesNotIn no longer applies.
  SelectedQuote = -1;
}

void TFrmVolume::FillUpVolumeList() {
  QTableWidget* volumes = ui->QuoteVolumes;
  // Dropping to zero rows first discards every old item, so each row gets new items.
  volumes->setRowCount(0);
  volumes->setRowCount(int(QuotesIn.size()));
  for (int row = 0; row < int(QuotesIn.size()); ++row) {
    auto* name = new QTableWidgetItem(qtext(QuotesIn[size_t(row)].QuoteName));
    name->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    volumes->setItem(row, kNameColumn, name);
    auto* volume = new QTableWidgetItem;
    volume->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable);
    volumes->setItem(row, kVolumeColumn, volume);
    showVolume(row, QuotesIn[size_t(row)].Volume);
  }
}

void TFrmVolume::showVolume(int row, double volume) {
  if (QTableWidgetItem* item = ui->QuoteVolumes->item(row, kVolumeColumn)) item->setText(qtext(formatNumber(volume)));
}

int TFrmVolume::currentQuote() const {
  const int row = ui->QuoteVolumes->currentRow();
  // Guards against a current row left beyond QuotesIn, which would index outside it.
  return row >= 0 && row < int(QuotesIn.size()) ? row : -1;
}

void TFrmVolume::CheckButtons() {
  // A scenario without a row takes no edit at all: nothing may be written for it.
  const bool stored = VolID > 0;
  for (QWidget* w : {static_cast<QWidget*>(ui->ed_VolumeName), static_cast<QWidget*>(ui->ed_GenVolume),
                     static_cast<QWidget*>(ui->QuoteList), static_cast<QWidget*>(ui->QuoteVolumes)})
    w->setEnabled(stored);
  const int row = currentQuote();
  // With 3 quotes, last is 2: at row 2, Down and ToBottom turn off; at row 0, ToTop and Up turn
  // off.
  const int last = int(QuotesIn.size()) - 1;
  ui->btn_AddAll->setEnabled(stored && ui->QuoteList->count() > 0);
  // SelectedQuote comes from the quote list's selection, not from the table.
  ui->btn_Add->setEnabled(stored && SelectedQuote >= 0);
  ui->btn_Remove->setEnabled(stored && row >= 0);
  ui->btn_RemoveAll->setEnabled(stored && !QuotesIn.empty());
  ui->btn_ToTop->setEnabled(stored && row >= 1);
  ui->btn_Up->setEnabled(stored && row >= 1);
  ui->btn_Down->setEnabled(stored && row >= 0 && row < last);
  ui->btn_ToBottom->setEnabled(stored && row >= 0 && row < last);
}

void TFrmVolume::refresh(Database& db, int row) {
  GetInAndNotIn(db);
  {
    // The buttons follow once, when both lists show the new rows: a button that disables
    // itself hands the focus on by what the lists show.
    const QSignalBlocker notIn(ui->QuoteList);
    const QSignalBlocker in(ui->QuoteVolumes);
    FillUpList();
    FillUpVolumeList();
    // The requested row is clamped to the last one. Removing row 2 of 3 leaves 2 quotes, and
    // qMin(2, 1) selects row 1. A row of -1 leaves no current cell.
    if (!QuotesIn.empty() && row >= 0)
      ui->QuoteVolumes->setCurrentCell(qMin(row, int(QuotesIn.size()) - 1), kVolumeColumn);
  }
  CheckButtons();
}

void TFrmVolume::QuoteListSelectionChange() {
  guarded([this] {
    const QList<QListWidgetItem*> selected = ui->QuoteList->selectedItems();
    // The list is filled in QuotesNotIn order, so a list row is also an index into QuotesNotIn.
    SelectedQuote = selected.isEmpty() ? -1 : ui->QuoteList->row(selected.front());
    CheckButtons();
  });
}

std::optional<double> TFrmVolume::defaultVolume() {
  const QString text = ui->ed_GenVolume->text();
  const auto volume = defaultVolumeValue(text.toStdString());
  if (!volume) {
    Dialogs().message(this, QStringLiteral("Invalid Volume"),
                      QStringLiteral("\"%1\" is not a valid volume.").arg(text), DialogIcon::Warning);
    return std::nullopt;
  }
  // Getting here means defaultVolumeValue accepted an empty edit or a lone separator; the edit
  // then shows "0", which also becomes LastValidVolume through the change check.
  if (text.isEmpty() || text == QString(separatorChar())) ui->ed_GenVolume->setText(QStringLiteral("0"));
  return volume;
}

void TFrmVolume::btn_AddClick() {
  guarded([this] {
    // Checks the bounds before indexing QuotesNotIn.
    if (VolID < 1 || SelectedQuote < 0 || SelectedQuote >= int(QuotesNotIn.size())) return;
    // The volume is checked before the database is opened, so a refused default writes nothing.
    const auto volume = defaultVolume();
    if (!volume) return;
    Database db(databasePath_);
    VolumeScenarios(db).addQuote(VolID, QuotesNotIn[size_t(SelectedQuote)].QuoteID, *volume);
    // With 3 quotes in the scenario, the new quote is row 3.
    refresh(db, int(QuotesIn.size()));  // the new quote, last of the scenario
  });
}

void TFrmVolume::btn_AddAllClick() {
  guarded([this] {
    if (VolID < 1 || QuotesNotIn.empty()) return;
    const auto volume = defaultVolume();
    if (!volume) return;
    std::vector<std::int64_t> ids;
    for (const TQuotesData& q : QuotesNotIn) ids.push_back(q.QuoteID);
    Database db(databasePath_);
    VolumeScenarios(db).addQuotes(VolID, ids, *volume);
    // Keeps the current row, or uses row 0 when there is none.
    refresh(db, qMax(currentQuote(), 0));
  });
}

void TFrmVolume::btn_RemoveClick() {
  guarded([this] {
    const int row = currentQuote();
    if (VolID < 1 || row < 0) return;
    if (askNoYes(this, QStringLiteral("Remove Quote"),
                 QStringLiteral("Do you really want to remove the selected quote from the list?"),
                 DialogIcon::Warning) != mrYes)
      return;
    Database db(databasePath_);
    // Removes by order position: entry k of QuotesIn is order k, so row and position agree.
    VolumeScenarios(db).removeQuote(VolID, row);
    // The next quote moves up into the freed row; refresh clamps the row when the last one was
    // removed.
    refresh(db, row);
  });
}

void TFrmVolume::btn_RemoveAllClick() {
  guarded([this] {
    if (VolID < 1 || QuotesIn.empty()) return;
    if (askNoYes(this, QStringLiteral("Remove All"), QStringLiteral("Do you really want to remove all quotes from the list?"),
                 DialogIcon::Warning) != mrYes)
      return;
    Database db(databasePath_);
    VolumeScenarios(db).removeAllQuotes(VolID);
    // -1 leaves the emptied table with no current row.
    refresh(db, -1);
  });
}

void TFrmVolume::moveCurrent(QuoteMove move) {
  guarded([this, move] {
    const int row = currentQuote();
    if (VolID < 1 || row < 0) return;
    Database db(databasePath_);
    const auto to = VolumeScenarios(db).moveQuote(VolID, row, move);
    // The current row follows the moved quote; when no new position is returned, it stays where it
    // was.
    refresh(db, to ? int(*to) : row);
  });
}

void TFrmVolume::ed_GenVolumeChange(QLineEdit* sender) {
  guarded([this, sender] {
    const QString text = sender->text();
    // One character passes only as a digit or the separator and is remembered; anything else, such
    // as "a", clears the edit.
    if (text.size() == 1) {
      const QChar c = text.front();
      if (c != separatorChar() && !isAsciiDigit(c)) sender->clear();
      else LastValidVolume = text;
    } else if (text.size() > 1) {
      // Longer text that does not parse is left as typed, and LastValidVolume stays as it was.
      if (const auto v = tryParseNumber(text.toStdString())) {
        // A negative or NaN value restores the last valid text: with "12" remembered, "-5" turns
        // back into "12". The text is shared with the cells, so it may come from either place.
        if (*v < 0 || std::isnan(*v)) sender->setText(LastValidVolume);
        else LastValidVolume = text;
      }
    }
  });
}

bool TFrmVolume::ed_GenVolumeKeyPress(QChar key) const { return numberKeyPasses(*ui->ed_GenVolume, key, true); }

bool TFrmVolume::InternalKeyPress(const QLineEdit& cell, QChar key) const { return numberKeyPasses(cell, key, false); }

void TFrmVolume::QuoteVolumesSelectEditor(QLineEdit* editor) {
  guarded([this, editor] {
    // Held as a QPointer, which becomes null once Qt deletes the editor, so the filter never
    // compares against a stale pointer.
    cellEditor_ = editor;
    editor->installEventFilter(this);
    // The connection ends with the editor it was made on.
    connect(editor, &QLineEdit::textChanged, this, [this, editor] { ed_GenVolumeChange(editor); });
  });
}

void TFrmVolume::QuoteVolumesEditingDone(int row, const QString& text) {
  guarded([&] {
    if (VolID < 1 || row < 0 || row >= int(QuotesIn.size())) return;
    // The stored volume shows until a new one has been written.
    showVolume(row, QuotesIn[size_t(row)].Volume);
    const auto volume = volumeValue(text.toStdString());
    if (!volume) return;
    Database db(databasePath_);
    // Writes one value starting at the row's position; the cache and the cell change only after
    // the write returns.
    VolumeScenarios(db).setQuoteVolumes(VolID, row, {*volume});
    QuotesIn[size_t(row)].Volume = *volume;
    showVolume(row, *volume);
  });
}

void TFrmVolume::pasteVolumes(const QString& text) {
  guarded([&] {
    if (VolID < 1) return;
    const int row = currentQuote();
    std::vector<std::vector<int>> targets;
    if (row >= 0) {
      std::vector<int>& rows = targets.emplace_back();
      // The paste targets one column, from the current row to the last. With current row 1 of 4,
      // the targets are rows 1, 2 and 3.
      for (int r = row; r < int(QuotesIn.size()); ++r) rows.push_back(r);
    }
    const PastePlan plan = planPaste(text.toStdString(), targets, volumeValue, "volume");
    if (!plan.Refusal.empty()) {
      Dialogs().message(this, QStringLiteral("Paste"), QString::fromStdString(plan.Refusal), DialogIcon::Warning);
      return;
    }
    if (plan.Values.empty()) return;
    std::vector<double> volumes;
    for (const PastedValue& v : plan.Values) volumes.push_back(v.Value);
    Database db(databasePath_);
    // The volumes are written as one block starting at the current row. Each pasted value's Target
    // then updates the cache and its cell.
    VolumeScenarios(db).setQuoteVolumes(VolID, row, volumes);
    for (const PastedValue& v : plan.Values) {
      QuotesIn[size_t(v.Target)].Volume = v.Value;
      showVolume(v.Target, v.Value);
    }
  });
}

void TFrmVolume::storeScenario() {
  guarded([this] {
    // storing_ stops a second store from starting while this one runs, for example while
    // defaultVolume shows its message.
    if (VolID < 1 || storing_) return;
    storing_ = true;
    // The scope guard clears the flag on every exit: an early return, a normal finish or an
    // exception caught by guarded.
    const auto done = qScopeGuard([this] { storing_ = false; });
    const auto volume = defaultVolume();
    if (!volume) return;
    const QString name = ui->ed_VolumeName->text();
    Database db(databasePath_);
    VolumeScenarios(db).updateScenario(VolID, name.toStdString(), *volume);
    // The stored name and the tab caption change only after updateScenario returns.
    storedName_ = name;
    if (Delegate) Delegate->SetTabCaption(name, ScenarioOrder);
  });
}

void TFrmVolume::finishEditing() {
  // Only these two edits hold changes that are not yet written; cell edits and list actions are
  // written at once.
  if (ui->ed_VolumeName->hasFocus() || ui->ed_GenVolume->hasFocus()) storeScenario();
}

bool TFrmVolume::eventFilter(QObject* watched, QEvent* event) {
  bool used = false;
  guarded([&] {
    if (watched == ui->QuoteVolumes) {
      if (event->type() == QEvent::Resize)
        ui->QuoteVolumes->setColumnWidth(kNameColumn, ui->QuoteVolumes->width() / 10 * 7);
      if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->matches(QKeySequence::Paste)) {
        pasteVolumes(QGuiApplication::clipboard()->text());
        // Marking the event as used keeps the table's own handling from seeing the paste.
        used = true;
      }
      // This return leaves only the lambda; the table's other events go on to the base filter.
      return;
    }
    auto* edit = qobject_cast<QLineEdit*>(watched);
    const bool scenarioEdit = edit && (edit == ui->ed_VolumeName || edit == ui->ed_GenVolume);
    if (event->type() == QEvent::KeyPress) {
      const auto& key = *static_cast<QKeyEvent*>(event);
      // The number keys see Return too: it ends the number typed.
      if (edit == ui->ed_GenVolume)
        used = filterNumberKey(*edit, key, [this](QChar c) { return ed_GenVolumeKeyPress(c); });
      // Return on the default volume edit has already been through the number filter; it is then
      // consumed here and stores both fields.
      if (scenarioEdit && (key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter)) {
        storeScenario();
        used = true;
      } else if (edit && edit == cellEditor_) {
        used = filterNumberKey(*edit, key, [this, edit](QChar c) { return InternalKeyPress(*edit, c); });
      }
    } else if (event->type() == QEvent::FocusOut && scenarioEdit) {
      // Leaving the edit for another control ends the edit; another window taking the
      // focus (a message, a menu) does not.
      const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
      if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) storeScenario();
    }
  });
  // Consumed events stop here; all others go on to QWidget's filter.
  return used || QWidget::eventFilter(watched, event);
}

}  // namespace orv
