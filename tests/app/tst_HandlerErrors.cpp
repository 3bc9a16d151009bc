// A handler guards its own body: called directly, as a test calls it, an error goes to
// the error report rather than up to the caller, just as after a click.

#include <QtTest>
#include <filesystem>
#include <fstream>
#include <functional>

#include "app/DOptions.h"
#include "app/Wformulas.h"
#include "app/ratetables.h"
#include "core/Globals.h"
#include "quoting/copyquote.h"
#include "quoting/selectquote.h"
#include "tests/fixtures/FakeDialogs.h"
#include "tests/fixtures/ModelBuilder.h"
#include "tests/fixtures/WindowTest.h"

using namespace orv;

namespace {

// Builds a window, calls `breakFiles` (the database file goes, the settings can no longer
// be written), then calls one handler.
using Scenario = std::function<void(const std::function<void()>& breakFiles)>;

}  // namespace

Q_DECLARE_METATYPE(Scenario)

class TestHandlerErrors : public test::WindowTest {
  Q_OBJECT
 private slots:
  void aHandlerCalledDirectlyReportsItsError_data() {
    QTest::addColumn<Scenario>("scenario");
    QTest::newRow("Rate Table Data: a date change") << Scenario([](const auto& breakFiles) {
      TRateForm w;
      breakFiles();
      w.RateDateChange();
    });
    QTest::newRow("Quote Calculation: a model choice") << Scenario([](const auto& breakFiles) {
      TFormulaWindow w;
      breakFiles();
      QVERIFY(!w.Modelschange());
    });
    QTest::newRow("Open database: Save Changes") << Scenario([](const auto& breakFiles) {
      TOptions w;
      breakFiles();
      w.SaveChangesClick();
    });
    QTest::newRow("Select Quote: Edit Quote") << Scenario([](const auto& breakFiles) {
      test::ModelBuilder b;
      b.quote(b.model("Bracket"));
      TQuoteSelect w;
      breakFiles();
      w.ListSelected();
    });
    QTest::newRow("Select Quote (copy): Copy") << Scenario([](const auto& breakFiles) {
      TQuoteCopy w;
      breakFiles();
      w.btn_copyClick();
    });
  }
  void aHandlerCalledDirectlyReportsItsError() {
    QFETCH(Scenario, scenario);
    bool thrown = false;
    try {
      scenario([this] {
        std::filesystem::remove(env().database());
        std::ofstream(env().path("blocker")) << "x";
        GlobalSettings.ConfigDir = env().path("blocker/Orvalstrand") + "/";
      });
    } catch (...) {
      thrown = true;
    }
    QVERIFY(!thrown);
    const auto messages = dialogs().of("message");
    QCOMPARE(messages.size(), size_t(1));
    QCOMPARE(messages[0].caption, QString("Error"));
  }
};

QTEST_MAIN(TestHandlerErrors)
#include "tst_HandlerErrors.moc"
