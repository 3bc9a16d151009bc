// Every window carries its help keyword, and F1 inside it opens that page.

#include <QtTest>
#include <functional>
#include <memory>

#include "app/CostElementSetup.h"
#include "app/DOptions.h"
#include "app/MainWindow.h"
#include "app/QMSetup.h"
#include "app/QuoteModelForm.h"
#include "app/Wformulas.h"
#include "app/WorkCenters.h"
#include "app/about.h"
#include "app/formulatree.h"
#include "app/ratetables.h"
#include "app/variablelist.h"
#include "quoting/Packages.h"
#include "quoting/QuoteChart.h"
#include "quoting/ScenarioChart.h"
#include "quoting/ScenarioComparison.h"
#include "quoting/VolumeFrame.h"
#include "quoting/copyquote.h"
#include "quoting/editquote.h"
#include "quoting/makequote.h"
#include "quoting/packedit.h"
#include "quoting/packselect.h"
#include "quoting/selectquote.h"
#include "quoting/setupvolumes.h"
#include "quoting/viewpnl.h"
#include "tests/fixtures/FakeDialogs.h"
#include "tests/fixtures/WindowTest.h"
#include "ui/Help.h"

using namespace orv;
using namespace orv::test;

namespace {

using Make = std::function<std::unique_ptr<QWidget>()>;

// Wraps the construction of W in a factory, so each window is built only when its row runs and is
// destroyed with the returned pointer.
template <class W>
Make make() {
  return [] { return std::unique_ptr<QWidget>(new W); };
}

// The map is built once, on the first call. Its keys are the class names used in the window
// column, and at() throws on a name that is not listed.
const std::map<QString, Make>& windows() {
  static const std::map<QString, Make> all{
      {"TWMain", make<TWMain>()},
      {"TAboutForm", make<TAboutForm>()},
      {"TOptions", make<TOptions>()},
      {"TWorkCenterForm", make<TWorkCenterForm>()},
      {"TCostElements", make<TCostElements>()},
      {"TVarsList", make<TVarsList>()},
      {"TRateForm", make<TRateForm>()},
      {"TModelForm", make<TModelForm>()},
      {"TQMSForm", make<TQMSForm>()},
      {"TFormulaWindow", make<TFormulaWindow>()},
      {"TModelTree", make<TModelTree>()},
      {"TNewQuoteForm", make<TNewQuoteForm>()},
      {"TEditQuoteForm", make<TEditQuoteForm>()},
      {"TQuoteSelect", make<TQuoteSelect>()},
      {"TQuoteCopy", make<TQuoteCopy>()},
      {"TPackageForm", make<TPackageForm>()},
      {"Tselectpack", make<Tselectpack>()},
      {"Teditpack", make<Teditpack>()},
      {"TVolumeSetup", make<TVolumeSetup>()},
      {"TFrmVolume", make<TFrmVolume>()},
      {"TViewPnLForm", make<TViewPnLForm>()},
      {"QuoteChart", make<QuoteChart>()},
      {"ScenarioChart", make<ScenarioChart>()},
      {"ScenarioComparison", make<ScenarioComparison>()},
  };
  return all;
}

}  // namespace

class TestHelpKeywords : public WindowTest {
  Q_OBJECT
 private slots:
  // F1 is answered application-wide, as the main window arranges in the program.
  void initTestCase() { qApp->installEventFilter(new HelpKeyFilter(qApp)); }

  // Several windows share a page: the about box uses the main page, and the three volume windows
  // use VolumesAndPnLs. The model tree points at an anchor inside the calculation page.
  void everyWindowCarriesItsKeyword_data() {
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("keyword");
    QTest::newRow("main window") << "TWMain" << "html/MainPage.html";
    QTest::newRow("about") << "TAboutForm" << "html/MainPage.html";
    QTest::newRow("open database") << "TOptions" << "html/OpenDatabase.html";
    QTest::newRow("centers") << "TWorkCenterForm" << "html/CalculationCenters.html";
    QTest::newRow("cost elements") << "TCostElements" << "html/CostElements.html";
    QTest::newRow("variables") << "TVarsList" << "html/Variables.html";
    QTest::newRow("rate table") << "TRateForm" << "html/RateTable.html";
    QTest::newRow("quote models") << "TModelForm" << "html/QuoteModels.html";
    QTest::newRow("model setup") << "TQMSForm" << "html/QuoteModelSetup.html";
    QTest::newRow("formula editor") << "TFormulaWindow" << "html/QuoteCalculation.html";
    QTest::newRow("model tree") << "TModelTree" << "html/QuoteCalculation.html#modeltree";
    QTest::newRow("create quote") << "TNewQuoteForm" << "html/CreateQuote.html";
    QTest::newRow("edit quote") << "TEditQuoteForm" << "html/EditQuote.html";
    QTest::newRow("select quote") << "TQuoteSelect" << "html/SelectQuote.html";
    QTest::newRow("copy quote") << "TQuoteCopy" << "html/CopyQuote.html";
    QTest::newRow("packages") << "TPackageForm" << "html/ManagePackages.html";
    QTest::newRow("select package") << "Tselectpack" << "html/SelectPackage.html";
    QTest::newRow("edit package") << "Teditpack" << "html/EditQuotePackage.html";
    QTest::newRow("setup volumes") << "TVolumeSetup" << "html/VolumesAndPnLs.html";
    QTest::newRow("scenario frame") << "TFrmVolume" << "html/VolumesAndPnLs.html";
    QTest::newRow("scenario view") << "TViewPnLForm" << "html/VolumesAndPnLs.html";
    QTest::newRow("quote chart") << "QuoteChart" << "html/QuoteChart.html";
    QTest::newRow("scenario chart") << "ScenarioChart" << "html/ScenarioChart.html";
    QTest::newRow("scenario comparison") << "ScenarioComparison" << "html/ScenarioComparison.html";
  }
  void everyWindowCarriesItsKeyword() {
    QFETCH(QString, window);
    QFETCH(QString, keyword);
    // Each row builds a fresh window through the factory table.
    std::unique_ptr<QWidget> w = windows().at(window)();
    // The window's own keyword is checked before the window is shown.
    QCOMPARE(helpKeywordFor(w.get()), keyword);
    // F1 anywhere in the window opens that page, unless the control has its own.
    setHelpFolder(QStringLiteral(ORV_HELP_SOURCE_DIR));
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    // F1 goes where a keyboard would send it: to the focused control when the window has one, else
    // to the window itself.
    QWidget* target = w->focusWidget() ? w->focusWidget() : w.get();
    // The expected page is looked up for that target, since a focused control with its own keyword
    // takes precedence over the window's.
    const QString expected = helpKeywordFor(target);
    QTest::keyClick(target, Qt::Key_F1);
    // The fake dialogs record the URLs they are asked to open. One F1 must record exactly one.
    QCOMPARE(dialogs().openedUrls.size(), qsizetype(1));
    QCOMPARE(dialogs().openedUrls[0], helpUrl(expected));
    w->hide();
  }
};

QTEST_MAIN(TestHelpKeywords)
#include "tst_HelpKeywords.moc"
