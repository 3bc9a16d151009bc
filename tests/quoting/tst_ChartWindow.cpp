// What every chart window shares, through "Scenario Chart" and "Quote Chart": "Save
// Picture" writes the chart as a .png of its size or a .svg that parses, chosen by the
// name or the dialog's file type, and a failed write keeps the old file and names the
// reason; one colour per cost element in every chart; value axes labelled through
// NumberText; the window inside the screen and resizable.

#include <QBarSet>
#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHorizontalStackedBarSeries>
#include <QImage>
#include <QPushButton>
#include <QScreen>
#include <QStackedBarSeries>
#include <QSvgRenderer>
#include <QtTest>
#include <optional>
#include <system_error>

#include "quoting/QuoteChart.h"
#include "quoting/ScenarioChart.h"
#include "tests/fixtures/FakeDialogs.h"
#include "tests/fixtures/Locales.h"
#include "tests/fixtures/WindowTest.h"
#include "ui/Dialogs.h"

using namespace orv;
using namespace orv::test;

namespace {

StackedChartData spring() {
  StackedChartData d;
  d.Title = "Scenario Spring";
  d.Currencies = {"EUR"};
  d.Elements = {{11, "Material", 0}, {12, "Labour", 1}};
  d.Bars = {{"A", "EUR", {500, 1500}, 2000, 0, 0.0, {}}, {"Total", "EUR", {500, 1500}, 2000, 0, 0.0, {}}};
  return d;
}

QByteArray contents(const QString& file) {
  QFile f(file);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeFile(const QString& file, const QByteArray& bytes) {
  QFile f(file);
  QVERIFY(f.open(QIODevice::WriteOnly));
  f.write(bytes);
}

}  // namespace

class TestChartWindow : public WindowTest {
  Q_OBJECT
 private slots:
  // The name's own suffix decides; a name without one takes the file type chosen.
  void savePicture_data() {
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("written");
    QTest::newRow("png by name") << "chart.png" << "SVG picture (*.svg)" << "chart.png";
    QTest::newRow("svg by name") << "chart.SVG" << "PNG picture (*.png)" << "chart.SVG";
    QTest::newRow("png by type") << "chart" << "PNG picture (*.png)" << "chart.png";
    QTest::newRow("svg by type") << "chart" << "SVG picture (*.svg)" << "chart.svg";
    QTest::newRow("another suffix") << "chart.v2" << "SVG picture (*.svg)" << "chart.v2.svg";
  }
  void savePicture() {
    QFETCH(QString, chosen);
    QFETCH(QString, type);
    QFETCH(QString, written);
    ScenarioChart w;
    w.Init(spring());
    w.resize(800, 600);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    writeFile(env().qpath(written), "an older file");
    dialogs().files.push_back(env().qpath(chosen));
    dialogs().filters.push_back(type);
    w.findChild<QPushButton*>("btn_SavePicture")->click();

    const auto saves = dialogs().of("save");
    QCOMPARE(saves.size(), std::size_t(1));
    QCOMPARE(saves[0].filter, QString("PNG picture (*.png);;SVG picture (*.svg)"));
    QVERIFY(saves[0].confirmOverwrite);
    QCOMPARE(saves[0].defaultSuffix, QString("png"));
    const auto messages = dialogs().of("message");
    QCOMPARE(messages.size(), std::size_t(1));
    QCOMPARE(messages[0].caption, QString("File Saved"));
    QCOMPARE(messages[0].text, QString("Your file saved!"));
    QCOMPARE(lastExportFolder(), QFileInfo(env().qpath(written)).absolutePath());

    const QByteArray bytes = contents(env().qpath(written));
    const QSize size = w.chartView()->size();
    if (written.endsWith(".png")) {
      const QImage picture = QImage::fromData(bytes, "PNG");
      QCOMPARE(picture.size(), size * w.chartView()->devicePixelRatio());
    } else {
      QSvgRenderer svg(bytes);
      QVERIFY(svg.isValid());
      QCOMPARE(svg.viewBox().size(), size);
      QVERIFY(bytes.contains("Scenario Spring"));
    }
  }

  // A picture that cannot be written is reported with the file and the reason, never as
  // saved, and an existing file keeps its content; a cancelled dialog does nothing.
  void saveFails_data() {
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QString>("reason");
    // The system's reasons come in the user's language.
    const auto reason = [](std::errc e) { return QString::fromStdString(std::make_error_code(e).message()); };
    QTest::newRow("missing folder") << "no such folder/chart.png" << "does not exist";
    QTest::newRow("read-only file") << "locked.png" << reason(std::errc::permission_denied);
    QTest::newRow("a folder") << "folder.svg" << reason(std::errc::is_a_directory);
    QTest::newRow("cancelled") << "" << "";
  }
  void saveFails() {
    QFETCH(QString, chosen);
    QFETCH(QString, reason);
    ScenarioChart w;
    w.Init(spring());
    w.show();
    QVERIFY(QDir(env().qpath("")).mkpath("pictures/folder.svg"));
    const QDir pictures(env().qpath("pictures"));
    writeFile(pictures.filePath("locked.png"), "an older file");
    const QString file = chosen.isEmpty() ? QString() : pictures.filePath(chosen);
    dialogs().files.push_back(file);
    {
      std::optional<ReadOnlyFile> locked;
      if (chosen == "locked.png") locked.emplace(pictures.filePath(chosen).toStdString());
      w.btn_SavePictureClick();
    }
    const auto messages = dialogs().of("message");
    if (chosen.isEmpty()) {
      QVERIFY(messages.empty());
      return;
    }
    QCOMPARE(messages.size(), std::size_t(1));
    QCOMPARE(messages[0].caption, QString("Error"));
    QVERIFY2(messages[0].text.contains(file) && messages[0].text.contains(reason), qPrintable(messages[0].text));
    QCOMPARE(contents(pictures.filePath("locked.png")), QByteArray("an older file"));
    QCOMPARE(pictures.entryList(QDir::Files | QDir::Hidden), QStringList{"locked.png"});
    QVERIFY(w.isVisible());
  }

  // A cost element has its colour by its place in the global order, the same in every chart.
  void oneColourPerCostElement() {
    QuoteChart quote;
    quote.Init({{"A", "2024-03-01", "EUR", 20,
                 {{{12, "Labour", 1}, 15, 0.75, PriceInclusion::Included},
                  {{15, "Tooling", 12}, 5, 0.25, PriceInclusion::NotIncluded}},
                 {}}},
               0);
    ScenarioChart scenario;
    StackedChartData d = spring();
    d.Elements.push_back({15, "Tooling", 12});
    for (StackedBar& bar : d.Bars) bar.Amounts.push_back(1);
    scenario.Init(d);

    QMap<QString, QColor> inQuote, inScenario;
    for (QAbstractSeries* s : quote.chart()->series())
      if (auto* bars = qobject_cast<QHorizontalStackedBarSeries*>(s))
        for (QBarSet* set : bars->barSets()) inQuote[set->label().section(' ', 0, 0)] = set->brush().color();
    for (QAbstractSeries* s : scenario.chart()->series())
      if (auto* bars = qobject_cast<QStackedBarSeries*>(s))
        for (QBarSet* set : bars->barSets()) inScenario[set->label()] = set->color();
    QCOMPARE(inQuote["Labour"], QColor(0xF28E2B));
    QCOMPARE(inScenario["Labour"], QColor(0xF28E2B));
    QCOMPARE(inScenario["Material"], QColor(0x4E79A7));
    QCOMPARE(inQuote["Tooling"], inScenario["Tooling"]);
    QVERIFY(inScenario["Tooling"] != inScenario["Labour"] && inScenario["Tooling"] != inScenario["Material"]);
  }

  // Axis labels are NumberText's, with the locale's separator; 0 is always on the axis.
  void axisLabels_data() {
    QTest::addColumn<char>("separator");
    QTest::addColumn<QStringList>("labels");
    bothLocales("labels", QStringList{"0", "0.5", "1", "1.5", "2", "2.5"});
  }
  void axisLabels() {
    QFETCH(char, separator);
    QFETCH(QStringList, labels);
    setDecimalSeparator(separator);
    QuoteChart w;
    w.Init({{"A", "2024-03-01", "EUR", 1.5, {{{11, "Material", 0}, 1.5, 1.0, PriceInclusion::Included}}, {}}}, 0);
    auto* axis = qobject_cast<QCategoryAxis*>(w.chart()->axes(Qt::Horizontal).first());
    QVERIFY(axis);
    for (QString& l : labels) l = QString::fromStdString(inLocale(l, separator));
    QCOMPARE(axis->categoriesLabels(), labels);
  }

  // The window fits inside the screen with its frame, and can be resized.
  void fitsTheScreen() {
    ScenarioChart w;
    w.Init(spring());
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QVERIFY(w.screen()->availableGeometry().contains(w.frameGeometry()));
    QVERIFY(w.minimumSize() != w.maximumSize());
    const QSize before = w.size();
    w.resize(before - QSize(100, 100));
    QCOMPARE(w.size(), before - QSize(100, 100));
  }
};

QTEST_MAIN(TestChartWindow)
#include "tst_ChartWindow.moc"
