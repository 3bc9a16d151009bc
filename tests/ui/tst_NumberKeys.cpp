// Number edits typed key by key: either decimal mark types the separator, and a grouped
// number keeps its value, under the worksheet's rule (a minus sign anywhere) and the
// volume cell's rule (no minus sign).

#include <QLineEdit>
#include <QtTest>
#include <functional>

#include "core/NumberText.h"
#include "quoting/WorksheetView.h"
#include "tests/fixtures/TestEnvironment.h"
#include "ui/NumberKeys.h"

using namespace orv;

namespace {

using Rule = std::function<bool(const QLineEdit&, QChar)>;

Rule ruleNamed(const QString& name) {
  if (name == "worksheet") return [](const QLineEdit& e, QChar c) { return WorksheetView::valueKeyPasses(c, e.text()); };
  return [](const QLineEdit& e, QChar c) { return numberKeyPasses(e, c, false); };
}

// Puts a rule on an edit's key presses, as the windows' event filters do.
class KeyRule : public QObject {
 public:
  explicit KeyRule(Rule rule) : rule_(std::move(rule)) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    auto* edit = qobject_cast<QLineEdit*>(watched);
    if (!edit || event->type() != QEvent::KeyPress) return false;
    return filterNumberKey(*edit, *static_cast<QKeyEvent*>(event), [&](QChar c) { return rule_(*edit, c); });
  }

 private:
  Rule rule_;
};

// One table row for each rule.
void bothRules(const char* name, char separator, const QStringList& steps, const QString& text) {
  for (const char* rule : {"worksheet", "volume"}) QTest::addRow("%s, %s", name, rule) << rule << separator << steps << text;
}

}  // namespace

class TestNumberKeys : public QObject {
  Q_OBJECT
 private slots:
  void typedKeyByKey_data() {
    QTest::addColumn<QString>("rule");
    QTest::addColumn<char>("separator");
    QTest::addColumn<QStringList>("steps");  // t:<typed keys>, bs (backspace), p:<pasted text>
    QTest::addColumn<QString>("text");
    bothRules("grouped, point locale", '.', {"t:12,345.6"}, "12345.6");
    bothRules("grouped, comma locale", ',', {"t:12.345,6"}, "12345,6");
    bothRules("two groups, point locale", '.', {"t:1,234,567.8"}, "1234567.8");
    bothRules("two groups, comma locale", ',', {"t:1.234.567,8"}, "1234567,8");
    bothRules("grouped, no decimals, point locale", '.', {"t:1,234,567"}, "1234567");
    bothRules("grouped, no decimals, comma locale", ',', {"t:1.234.567"}, "1234567");
    bothRules("grouping forgotten with the text", '.', {"t:1,2,3", "bs", "bs", "bs", "t:4,5"}, "4.5");
    bothRules("one other mark, comma locale", ',', {"t:1.5"}, "1,5");
    bothRules("one other mark, point locale", '.', {"t:1,5"}, "1.5");
    bothRules("second separator dropped", '.', {"t:1.2.3"}, "1.23");
    bothRules("other mark after a typed separator dropped", ',', {"t:1,2.3"}, "1,23");
    // The mark is forgotten with the separator it typed: a pasted one is no grouping mark.
    bothRules("pasted after a deleted mark", '.', {"t:1,", "bs", "p:.", "t:5,"}, "1.5");
    QTest::newRow("minus, worksheet") << "worksheet" << ',' << QStringList{"t:-12.345,6"} << "-12345,6";
    QTest::newRow("minus, volume") << "volume" << ',' << QStringList{"t:-12.345,6"} << "12345,6";
  }
  void typedKeyByKey() {
    QFETCH(QString, rule);
    QFETCH(char, separator);
    QFETCH(QStringList, steps);
    QFETCH(QString, text);
    test::TestEnvironment env(false);
    setDecimalSeparator(separator);
    QLineEdit edit;
    KeyRule filter(ruleNamed(rule));
    edit.installEventFilter(&filter);
    for (const QString& step : steps) {
      if (step.startsWith("t:")) QTest::keyClicks(&edit, step.mid(2));
      else if (step.startsWith("p:")) edit.insert(step.mid(2));
      else if (step == "bs") QTest::keyClick(&edit, Qt::Key_Backspace);
    }
    QCOMPARE(edit.text(), text);
  }
};

QTEST_MAIN(TestNumberKeys)
#include "tst_NumberKeys.moc"
