// The question window, and the error report that handlers run in.

#include <QtTest>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include "tests/fixtures/FakeDialogs.h"
#include "tests/fixtures/WindowTest.h"
#include "ui/ErrorReport.h"
#include "ui/ModalResult.h"
#include "ui/QuestionDialog.h"

using namespace orv;

namespace {

// Answers the question window that is about to open by running `act` on it.
void whenShown(std::function<void(QuestionDialog*)> act) {
  // The zero-delay timer fires only once an event loop runs, so queued just before ask() it acts
  // inside the dialog's modal loop; if no QuestionDialog is visible by then, `act` never runs.
  QTimer::singleShot(0, [act] {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* d = qobject_cast<QuestionDialog*>(w); d && d->isVisible()) return act(d);
  });
}

// The three-field entry's true flag marks "Create New" as the default button. Each button's result
// differs, so every test row can tell which button answered.
const std::vector<DialogButton> kButtons = {{mrNo, "No"}, {mrYes, "Select"}, {mrOK, "Create New", true}};

}  // namespace

class TestQuestionDialog : public QObject {
  Q_OBJECT
 private slots:
  void buttonsKeepOrderAndDefault() {
    QuestionDialog d(nullptr, "File not selected!", "text", DialogIcon::None, kButtons);
    QStringList captions;
    // The captions are collected in the order findChildren returns the buttons, and they are
    // compared with the order of kButtons.
    for (auto* b : d.findChildren<QPushButton*>()) {
      captions << b->text();
      QCOMPARE(b->isDefault(), b->text() == "Create New");
      // With autoDefault off on every button, moving the focus to another button does not let it
      // take Enter from the default.
      QVERIFY(!b->autoDefault());
    }
    QCOMPARE(captions, QStringList({"No", "Select", "Create New"}));
    QCOMPARE(d.windowTitle(), QString("File not selected!"));
    // A fixed window: its title bar has the close button only.
    QVERIFY(d.windowFlags() & Qt::WindowCloseButtonHint);
    QVERIFY(!(d.windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
  }

  void textIsShownAsWritten() {
    // The quotes and the <b> tags must come out as literal characters; a rich-text label would
    // render the tags as bold.
    QuestionDialog d(nullptr, "Error", "Cannot open \"/data/<b>old</b>.db\"", DialogIcon::Error, kButtons);
    auto* label = d.findChild<QLabel*>("text");
    QCOMPARE(label->text(), QString("Cannot open \"/data/<b>old</b>.db\""));
    QCOMPARE(label->textFormat(), Qt::PlainText);
  }

  void answers_data() {
    QTest::addColumn<QString>("action");
    QTest::addColumn<int>("expected");
    // Esc and the close button both give kDismissed, which is compared against the button results
    // mrNo, mrYes and mrOK.
    QTest::newRow("Esc") << "esc" << kDismissed;
    QTest::newRow("close button") << "close" << kDismissed;
    // Enter takes the default button, "Create New", which answers mrOK.
    QTest::newRow("Enter takes the default") << "enter" << int(mrOK);
    QTest::newRow("No") << "No" << int(mrNo);
    QTest::newRow("Select") << "Select" << int(mrYes);
  }
  void answers() {
    QFETCH(QString, action);
    QFETCH(int, expected);
    QuestionDialog d(nullptr, "c", "t", DialogIcon::Information, kButtons);
    // The click is queued before ask() blocks; otherwise nothing could answer the modal loop.
    whenShown([action](QuestionDialog* shown) {
      if (action == "esc") QTest::keyClick(shown, Qt::Key_Escape);
      else if (action == "close") shown->close();
      else if (action == "enter") QTest::keyClick(shown, Qt::Key_Return);
      else
        for (auto* b : shown->findChildren<QPushButton*>())
          if (b->text() == action) b->click();
    });
    QCOMPARE(d.ask(), expected);
  }

  void guardedReportsAndGoesOn() {
    test::WindowEnvironment env(false);  // the scripted dialogs, until the test ends, failed or not
    // guarded catches the exception and returns false instead of letting it through. Its text goes
    // to exactly one scripted "message" dialog.
    const bool ok = guarded([] { throw std::runtime_error("disk full"); });
    QVERIFY(!ok);
    QCOMPARE(env.dialogs().of("message").size(), size_t(1));
    QCOMPARE(env.dialogs().of("message")[0].text, QString("disk full"));
  }
};

QTEST_MAIN(TestQuestionDialog)
#include "tst_QuestionDialog.moc"
