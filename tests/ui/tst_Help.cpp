// Help: a keyword becomes the address of a page in the help folder, the page opens in
// the browser (or a message says why not), F1 asks for the keyword of the focused
// control or else of its window, and the help folder holds a sound page for every
// keyword the windows use.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QHash>
#include <QLineEdit>
#include <QSet>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <QXmlStreamReader>
#include <QtTest>

#include "app/DOptions.h"
#include "app/WorkCenters.h"
#include "tests/fixtures/FakeDialogs.h"
#include "tests/fixtures/WindowTest.h"
#include "ui/Help.h"

using namespace orv;
using namespace orv::test;

namespace {

// The help pages as they stand in the source tree.
const QString kHelpSource = QStringLiteral(ORV_HELP_SOURCE_DIR);

QUrl pageUrl(const QString& file, const QString& anchor = {}) {
  QUrl url = QUrl::fromLocalFile(QDir(kHelpSource).filePath(file));
  if (!anchor.isEmpty()) url.setFragment(anchor);
  return url;
}

// What the checks need to know of a page. Pages are written as well-formed XML (closed
// tags, no named entities besides the XML ones), so a strict XML reader reads them and
// reports any markup error.
struct Page {
  QString error;  // empty when the page is well formed
  QSet<QString> ids;
  QStringList links;  // every href and src, in page order
  bool hasScript = false;
};

Page readPage(const QString& path) {
  Page page;
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    page.error = QStringLiteral("cannot be read");
    return page;
  }
  QXmlStreamReader xml(&file);
  while (!xml.atEnd()) {
    if (xml.readNext() != QXmlStreamReader::StartElement) continue;
    if (xml.name() == QLatin1String("script")) page.hasScript = true;
    for (const QXmlStreamAttribute& a : xml.attributes()) {
      const QString name = a.name().toString();
      if (name == QLatin1String("id")) page.ids.insert(a.value().toString());
      if (name == QLatin1String("href") || name == QLatin1String("src")) page.links << a.value().toString();
      if (name.startsWith(QLatin1String("on"))) page.hasScript = true;  // onclick and the like
    }
  }
  if (xml.hasError()) page.error = QStringLiteral("line %1: %2").arg(xml.lineNumber()).arg(xml.errorString());
  return page;
}

// The application-wide F1 handling, installed for one test as the main window installs it.
class F1Handling {
 public:
  F1Handling() { qApp->installEventFilter(&filter_); }
  ~F1Handling() { qApp->removeEventFilter(&filter_); }

 private:
  HelpKeyFilter filter_;
};

// F1 as the user presses it: on whatever has the focus.
void pressF1() { QTest::keyClick(QApplication::focusWidget(), Qt::Key_F1); }

}  // namespace

class TestHelp : public QObject {
  Q_OBJECT

 private slots:
  // ---- keywords and addresses

  void keywordBecomesAddress_data() {
    QTest::addColumn<QString>("keyword");
    QTest::addColumn<QString>("url");
    QTest::newRow("page") << "html/MainPage.html" << "file:///usr/share/orvalstrand/Help/MainPage.html";
    QTest::newRow("page and anchor") << "html/CalculationCenters.html#calcname"
                                     << "file:///usr/share/orvalstrand/Help/CalculationCenters.html#calcname";
    QTest::newRow("without the prefix") << "MainPage.html" << "";
    QTest::newRow("prefix alone") << "html/" << "";
    QTest::newRow("anchor alone") << "html/#calcname" << "";
  }
  void keywordBecomesAddress() {
    QFETCH(QString, keyword);
    QFETCH(QString, url);
    WindowEnvironment env(false);
    setHelpFolder("/usr/share/orvalstrand/Help");
    QCOMPARE(helpUrl(keyword).toString(), url);
  }

  void showHelp_data() {
    QTest::addColumn<QString>("keyword");
    QTest::addColumn<bool>("browserWorks");
    QTest::addColumn<bool>("shown");
    QTest::addColumn<QList<QUrl>>("opened");
    QTest::addColumn<QString>("message");  // part of the message shown; empty: none
    QTest::newRow("page") << "html/MainPage.html" << true << true << QList<QUrl>{pageUrl("MainPage.html")} << "";
    QTest::newRow("page and anchor") << "html/QuoteCalculation.html#modeltree" << true << true
                                     << QList<QUrl>{pageUrl("QuoteCalculation.html", "modeltree")} << "";
    QTest::newRow("missing page") << "html/NoSuchPage.html" << true << false << QList<QUrl>{}
                                  << "Help page \"" + kHelpSource + "/NoSuchPage.html\" not found.";
    QTest::newRow("without the prefix") << "MainPage.html" << true << false << QList<QUrl>{}
                                        << "No help found for \"MainPage.html\".";
    QTest::newRow("a folder, not a page") << "html/." << true << false << QList<QUrl>{} << "not found.";
    QTest::newRow("no browser") << "html/MainPage.html" << false << false << QList<QUrl>{pageUrl("MainPage.html")}
                                << "No web browser could be started";
  }
  void showHelp() {
    QFETCH(QString, keyword);
    QFETCH(bool, browserWorks);
    QFETCH(bool, shown);
    QFETCH(QList<QUrl>, opened);
    QFETCH(QString, message);
    WindowEnvironment env(false);
    setHelpFolder(kHelpSource);
    env.dialogs().browserWorks = browserWorks;
    QCOMPARE(orv::showHelp(keyword), shown);
    QCOMPARE(env.dialogs().openedUrls, opened);
    const auto messages = env.dialogs().of("message");
    QCOMPARE(messages.size(), size_t(message.isEmpty() ? 0 : 1));
    if (!message.isEmpty()) {
      QCOMPARE(messages[0].caption, QString("Help"));
      QVERIFY2(messages[0].text.contains(message), qPrintable(messages[0].text));
    }
  }

  void keywordOfControlOrItsWindow() {
    QWidget window;
    setHelpKeyword(&window, "html/CalculationCenters.html");
    auto* named = new QWidget(&window);
    setHelpKeyword(named, "html/CalculationCenters.html#calcname");
    auto* inside = new QWidget(named);
    auto* other = new QWidget(&window);
    QCOMPARE(helpKeywordFor(named), QString("html/CalculationCenters.html#calcname"));
    QCOMPARE(helpKeywordFor(inside), QString("html/CalculationCenters.html#calcname"));
    QCOMPARE(helpKeywordFor(other), QString("html/CalculationCenters.html"));
    QCOMPARE(helpKeywordFor(nullptr), QString());
  }

  // ---- the help folder

  // The keyword of every window and of the help menu, and the page it must find.
  void everyKeywordHasItsPage_data() {
    QTest::addColumn<QString>("keyword");
    QTest::newRow("main window") << "html/MainPage.html";
    QTest::newRow("About") << "html/MainPage.html";
    QTest::newRow("Open database") << "html/OpenDatabase.html";
    QTest::newRow("Calculation Centers") << "html/CalculationCenters.html";
    QTest::newRow("Calculation Centers, name") << "html/CalculationCenters.html#calcname";
    QTest::newRow("Cost Elements") << "html/CostElements.html";
    QTest::newRow("Variables") << "html/Variables.html";
    QTest::newRow("Rate Table Data") << "html/RateTable.html";
    QTest::newRow("Quote Models") << "html/QuoteModels.html";
    QTest::newRow("Quote Model Setup") << "html/QuoteModelSetup.html";
    QTest::newRow("Quote Calculation") << "html/QuoteCalculation.html";
    QTest::newRow("Model Tree") << "html/QuoteCalculation.html#modeltree";
    QTest::newRow("Create New Quote") << "html/CreateQuote.html";
    QTest::newRow("Edit Quote") << "html/EditQuote.html";
    QTest::newRow("Select Quote") << "html/SelectQuote.html";
    QTest::newRow("Copy Quote") << "html/CopyQuote.html";
    QTest::newRow("Packages") << "html/ManagePackages.html";
    QTest::newRow("Select Package") << "html/SelectPackage.html";
    QTest::newRow("Edit Package") << "html/EditQuotePackage.html";
    QTest::newRow("Setup Volumes") << "html/VolumesAndPnLs.html";
    QTest::newRow("scenario tab") << "html/VolumesAndPnLs.html";
    QTest::newRow("Volume Scenarios") << "html/VolumesAndPnLs.html";
    QTest::newRow("Open Help") << "html/MainPage.html";
    QTest::newRow("Open Settings Help") << "html/Options.html";
    QTest::newRow("Open Quotes Help") << "html/CreateQuote.html";
  }
  void everyKeywordHasItsPage() {
    QFETCH(QString, keyword);
    WindowEnvironment env(false);
    setHelpFolder(kHelpSource);
    const QUrl url = helpUrl(keyword);
    QVERIFY(QFileInfo::exists(url.toLocalFile()));
    if (url.hasFragment()) QVERIFY2(readPage(url.toLocalFile()).ids.contains(url.fragment()), qPrintable(keyword));
  }

  // Every page is well formed, runs no script, uses the one stylesheet and links only
  // to pages and anchors of the help folder.
  void pagesAreSound_data() {
    QTest::addColumn<QString>("file");
    const QStringList files = QDir(kHelpSource).entryList({"*.html"}, QDir::Files, QDir::Name);
    QVERIFY(!files.isEmpty());
    for (const QString& f : files) QTest::newRow(qPrintable(f)) << f;
  }
  void pagesAreSound() {
    QFETCH(QString, file);
    const QDir folder(kHelpSource);
    const Page page = readPage(folder.filePath(file));
    QVERIFY2(page.error.isEmpty(), qPrintable(page.error));
    QVERIFY(!page.hasScript);
    QVERIFY(page.links.contains("help.css"));
    QHash<QString, Page> targets;
    for (const QString& link : page.links) {
      const QUrl url(link);
      QVERIFY2(url.isRelative() && !link.startsWith("//"), qPrintable("not in the help folder: " + link));
      const QString target = url.path().isEmpty() ? file : url.path();
      const QFileInfo info(folder.filePath(target));
      QVERIFY2(info.exists() && info.canonicalPath() == QFileInfo(kHelpSource).canonicalFilePath(),
               qPrintable("no such file: " + link));
      if (!url.hasFragment()) continue;
      if (!targets.contains(target)) targets.insert(target, readPage(info.filePath()));
      QVERIFY2(targets[target].ids.contains(url.fragment()), qPrintable("no such anchor: " + link));
    }
  }

  void stylesheetNeedsNothingFromOutside() {
    QFile css(QDir(kHelpSource).filePath("help.css"));
    QVERIFY(css.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(css.readAll());
    QVERIFY(!text.contains("url(", Qt::CaseInsensitive));
    QVERIFY(!text.contains("@import", Qt::CaseInsensitive));
  }

  // ---- F1

  void f1InAModalDialog() {
    WindowEnvironment env;
    setHelpFolder(kHelpSource);
    F1Handling f1;
    TOptions d;
    QTimer::singleShot(0, &d, [&] {
      if (QTest::qWaitForWindowActive(&d)) pressF1();
      d.reject();
    });
    d.exec();
    QCOMPARE(env.dialogs().openedUrls, QList<QUrl>{pageUrl("OpenDatabase.html")});
    QVERIFY(env.dialogs().of("message").empty());
  }

  void f1InAControlWithItsOwnKeyword() {
    WindowEnvironment env;
    setHelpFolder(kHelpSource);
    F1Handling f1;
    TWorkCenterForm w;
    w.show();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    QLineEdit* name = edit(w, "ed_name");
    QLineEdit* description = edit(w, "ed_description");
    name->setFocus();
    pressF1();
    description->setFocus();
    pressF1();
    QCOMPARE(env.dialogs().openedUrls,
             QList<QUrl>({pageUrl("CalculationCenters.html", "calcname"), pageUrl("CalculationCenters.html")}));
    QVERIFY(name->text().isEmpty() && description->text().isEmpty());  // the key reached no control
  }

  // A frame on a tab carries its own keyword; a tab without one falls back to the window's.
  void f1InAFrameOnATab() {
    WindowEnvironment env(false);
    setHelpFolder(kHelpSource);
    F1Handling f1;
    QWidget window;
    setHelpKeyword(&window, "html/MainPage.html");
    auto* tabs = new QTabWidget(&window);
    (new QVBoxLayout(&window))->addWidget(tabs);
    auto* frame = new QFrame;
    setHelpKeyword(frame, "html/VolumesAndPnLs.html");
    auto* inFrame = new QLineEdit(frame);
    tabs->addTab(frame, "Expected");
    auto* plainTab = new QWidget;
    auto* onPlainTab = new QLineEdit(plainTab);
    tabs->addTab(plainTab, "Notes");
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    inFrame->setFocus();
    pressF1();
    tabs->setCurrentIndex(1);
    onPlainTab->setFocus();
    pressF1();
    QCOMPARE(env.dialogs().openedUrls, QList<QUrl>({pageUrl("VolumesAndPnLs.html"), pageUrl("MainPage.html")}));
  }
};

QTEST_MAIN(TestHelp)
#include "tst_Help.moc"
