// The formula engine: tokens, classifiers, postfix conversion, shape check, evaluation,
// trace lines and the variable lookup. Locale-dependent tables run with a point and
// with a comma as the decimal separator.

#include <QRandomGenerator>
#include <QtTest>
#include <cmath>

#include "core/Database.h"
#include "core/DebugTrace.h"
#include "core/Errors.h"
#include "core/FormulaDecoder.h"
#include "core/NumberText.h"
#include "tests/fixtures/Locales.h"
#include "tests/fixtures/TestEnvironment.h"

using namespace orv;
using test::bothLocales;
using test::inLocale;
using test::kInf;
using test::kNaN;
using test::sameValue;

namespace {

// Collects the trace lines written while it lives.
struct TraceCapture {
  // The captured lines, in the order they were traced.
  std::vector<std::string> lines;
  // The sink in place before this capture. The destructor restores it, so captures can nest and
  // the outer one resumes collecting.
  TraceSink previous;
  TraceCapture() {
    // The sink captures this, so a TraceCapture must stay at the same address while it lives.
    previous = setTraceSink([this](std::string_view line) { lines.emplace_back(line); });
  }
  ~TraceCapture() { setTraceSink(std::move(previous)); }
};

// Tokens joined with " | ", so that a blank inside a token stays visible.
QString shown(const TStringArray& tokens) {
  QStringList parts;
  for (const std::string& t : tokens) parts << QString::fromStdString(t);
  // The " | " separator makes a token with trailing blanks, such as "1 ", visible in the expected
  // strings.
  return parts.join(" | ");
}

// What evaluating a text gives, besides its value: the error flag or the exception's kind,
// and the trace lines.
struct Outcome {
  double value = 0;
  std::int32_t flag = 0;
  QString thrown;
  std::vector<std::string> trace;
  // The value is compared with sameValue, the same check the evaluate test uses for expected
  // results such as kNaN and kInf.
  bool operator==(const Outcome& o) const {
    return thrown == o.thrown && flag == o.flag && trace == o.trace && sameValue(value, o.value);
  }
};

// The evaluation takes the error flag by reference and returns the value; the outcome records
// value, flag, exception kind and trace together.
template <class Evaluation>
Outcome outcomeOf(Evaluation&& evaluation) {
  Outcome o;
  TraceCapture capture;
  // Only the two formula exceptions are recorded. Any other exception leaves outcomeOf and fails
  // the test.
  try {
    o.value = evaluation(o.flag);
  } catch (const FormulaError&) {
    o.thrown = "FormulaError";
  } catch (const ConvertError&) {
    o.thrown = "ConvertError";
  }
  // The lines are copied out before the capture is destroyed and the previous sink is restored.
  o.trace = capture.lines;
  return o;
}

// The text of a template with `numbers` in place of its variable tokens, in order.
std::string filledIn(const TStringArray& tokens, const std::vector<TFormulaTemplate::Number>& numbers) {
  std::string text;
  std::size_t next = 0;
  for (const std::string& t : tokens) {
    // A token starting with a bracket or brace takes the next number, in order. at throws when
    // numbers run short. front relies on no token being empty, which tokensJoinBackToText checks.
    if (t.front() == '[' || t.front() == '{') text.append(numbers.at(next++).Text);
    else text.append(t);
  }
  return text;
}

// A number filled in, its digits read as the engine reads them (unless `read` is false).
TFormulaTemplate::Number numberOf(std::string_view text, bool read = true) {
  // With read false the Number carries no parsed value. The template's result must still match the
  // filled-in text's.
  return {text, read ? tryParseNumber(TFormulaTemplate::DigitsOf(text)) : std::nullopt};
}

TStringArray tokensOf(const std::string& formula) {
  // Keeps the trace lines written while tokenizing out of any capture that is active around the
  // call.
  TraceCapture quiet;
  TFormulaDecode decoder;
  decoder.Tokenize(formula);
  return decoder.Tokens;
}

}  // namespace

class TestFormulaDecoder : public QObject {
  Q_OBJECT
 private slots:
  // bothLocales adds each row once for each decimal separator.
  void tokenize_data() {
    QTest::addColumn<char>("separator");
    QTest::addColumn<QString>("formula");
    QTest::addColumn<QString>("tokens");
    bothLocales("variables and operators", QString("[Length]*[Rate]+2"), QString("[Length] | * | [Rate] | + | 2"));
    bothLocales("calculated variable", QString("(1+2)*{Sum 1}"), QString("( | 1 | + | 2 | ) | * | {Sum 1}"));
    bothLocales("function", QString("SIN(1)"), QString("SIN | ( | 1 | )"));
    bothLocales("comma inside a number", QString("12,5*[x]"), QString("12,5 | * | [x]"));
    // A blank sticks to the token before it, giving "1 ", "+ " and "2". A lone blank after a
    // variable, in the next row, becomes a token of its own.
    bothLocales("blanks glue", QString("1 + 2"), QString("1  | +  | 2"));
    bothLocales("lone blank after a variable", QString("[a] * [b]"), QString("[a] |   | *  | [b]"));
    bothLocales("trailing blank", QString("1+2 "), QString("1 | + | 2 "));
    // A name followed by a blank and a digit stays one token.
    bothLocales("function and blank", QString("sin 1"), QString("sin 1"));
    bothLocales("word before variable", QString("2[x]"), QString("2 | [x]"));
    bothLocales("word after variable", QString("[x]2"), QString("[x] | 2"));
    // An unclosed bracket makes the rest of the text a single token.
    bothLocales("unclosed bracket", QString("[abc"), QString("[abc"));
    bothLocales("surplus closing bracket", QString(("[a]]")), QString("[a] | ]"));
    // A comma with no digit before it is a token of its own.
    bothLocales("leading comma", QString(",5"), QString(", | 5"));
    bothLocales("parentheses inside a name", QString("[my var (old)]*2"), QString("[my var (old)] | * | 2"));
    bothLocales("mixed bracket kinds", QString("{a]+1"), QString("{a] | + | 1"));
    bothLocales("empty", QString(""), QString(""));
  }
  void tokenize() {
    QFETCH(char, separator);
    QFETCH(QString, formula);
    QFETCH(QString, tokens);
    test::TestEnvironment scope(false);
    setDecimalSeparator(separator);
    TraceCapture trace;
    TFormulaDecode decoder(formula.toStdString());
    const TStringArray list = decoder.GetTokens();
    QCOMPARE(shown(list), tokens);
    QCOMPARE(shown(decoder.Tokens), tokens);
    QCOMPARE(decoder.Formula, formula.toStdString());
    // Construction alone writes exactly one trace line, the start-of-calculation marker.
    QCOMPARE(trace.lines, std::vector<std::string>{"******** NEW CALC *******"});
  }

  // No byte is dropped and no token is empty, whatever the text.
  void tokensJoinBackToText() {
    // The fixed texts cover NUL bytes, non-ASCII bytes, lone and unclosed brackets, a newline and
    // nested calls.
    std::vector<std::string> texts = {"", " ", "[", "]", "((", "a b c", "[a] * [b]", "{x}{y}[z", "\xe4[\xe4]\xe4",
                                      std::string("1\0+2", 4), "1 + 2\n", "sin(neg(1,5))^2"};
    // A fixed seed makes every run draw the same texts.
    QRandomGenerator random(20240611);
    const std::string alphabet = "0123456789.,abcSIN()*+-/^[]{} _%\t\n\xe4\xff";
    for (int i = 0; i < 500; ++i) {
      std::string text;
      const int length = random.bounded(0, 24);
      for (int k = 0; k < length; ++k)
        text += random.bounded(4) == 0 ? static_cast<char>(random.bounded(256))
                                       : alphabet[random.bounded(static_cast<int>(alphabet.size()))];
      texts.push_back(text);
    }
    TraceCapture trace;
    // One decoder is reused. A Tokenize that kept earlier tokens would make the joined text longer
    // and fail the comparison.
    TFormulaDecode decoder;
    for (const std::string& text : texts) {
      decoder.Tokenize(text);
      std::string joined;
      for (const std::string& t : decoder.Tokens) {
        QVERIFY(!t.empty());
        joined += t;
      }
      QCOMPARE(joined, text);
    }
  }

  void isVariable_data() {
    QTest::addColumn<QString>("token");
    QTest::addColumn<bool>("expected");
    QTest::newRow("name with digit and parentheses") << "[Rate 2 (old)]" << true;
    // The underscore is allowed inside a name, although IsLetter below rejects it, so a name must
    // only start with a letter.
    QTest::newRow("underscore in braces") << "{Sum_1}" << true;
    QTest::newRow("one letter") << "[x]" << true;
    QTest::newRow("digit first") << "[1x]" << false;
    QTest::newRow("operator inside") << "[a-b]" << false;
    QTest::newRow("empty brackets") << "[]" << false;
    QTest::newRow("mixed kinds") << "{a]" << false;
    QTest::newRow("unclosed") << "[abc" << false;
    QTest::newRow("no brackets") << "abc" << false;
  }
  void isVariable() {
    QFETCH(QString, token);
    QFETCH(bool, expected);
    QCOMPARE(TFormulaDecode::IsVariable(token.toStdString()), expected);
  }

  // Only ASCII letters are letters: a Latin-1 or UTF-8 umlaut is neither.
  void nonAsciiIsNoLetter() {
    QVERIFY(!TFormulaDecode::IsLetter('\xe4'));
    QVERIFY(!TFormulaDecode::IsVariable("[\xe4]"));
    QVERIFY(!TFormulaDecode::IsVariable("[\xc3\xa4]"));
    QVERIFY(TFormulaDecode::IsLetter('Z') && TFormulaDecode::IsLetter('a') && !TFormulaDecode::IsLetter('_'));
    QVERIFY(TFormulaDecode::IsDigit('0') && TFormulaDecode::IsDigit('9') && !TFormulaDecode::IsDigit('.'));
  }

  // An operator is exactly one of the five characters; a trailing blank disqualifies it. Function
  // names match in any case, exp is not among them, and only ^ groups to the right.
  void operatorsAndFunctions_data() {
    QTest::addColumn<QString>("token");
    QTest::addColumn<bool>("isOperator");
    QTest::addColumn<bool>("isFunction");
    QTest::addColumn<bool>("rightAssociative");
    QTest::newRow("+") << "+" << true << false << false;
    QTest::newRow("-") << "-" << true << false << false;
    QTest::newRow("*") << "*" << true << false << false;
    QTest::newRow("/") << "/" << true << false << false;
    QTest::newRow("^") << "^" << true << false << true;
    QTest::newRow("plus and blank") << "+ " << false << false << false;
    QTest::newRow("parenthesis") << "(" << false << false << false;
    QTest::newRow("sin") << "sin" << false << true << false;
    QTest::newRow("COS") << "COS" << false << true << false;
    QTest::newRow("Tan") << "Tan" << false << true << false;
    QTest::newRow("lOg") << "lOg" << false << true << false;
    QTest::newRow("neg") << "neg" << false << true << false;
    QTest::newRow("sin and blank") << "sin " << false << false << false;
    QTest::newRow("exp") << "exp" << false << false << false;
  }
  void operatorsAndFunctions() {
    QFETCH(QString, token);
    QFETCH(bool, isOperator);
    QFETCH(bool, isFunction);
    QFETCH(bool, rightAssociative);
    const std::string t = token.toStdString();
    QCOMPARE(TFormulaDecode::IsOperator(t), isOperator);
    QCOMPARE(TFormulaDecode::IsFunction(t), isFunction);
    QCOMPARE(TFormulaDecode::IsRightAssociative(t), rightAssociative);
  }

  // One outer pair is removed only when both brackets match and something lies between them; what
  // is inside is not examined.
  void stripBrackets_data() {
    QTest::addColumn<QString>("token");
    QTest::addColumn<QString>("expected");
    QTest::newRow("square") << "[x]" << "x";
    QTest::newRow("braces") << "{Sum 1}" << "Sum 1";
    QTest::newRow("plain") << "x" << "x";
    QTest::newRow("empty square") << "[]" << "[]";
    QTest::newRow("empty braces") << "{}" << "{}";
    QTest::newRow("mixed") << "[a}" << "[a}";
    QTest::newRow("outer pair only") << "[[a]]" << "[a]";
    QTest::newRow("inside not examined") << "[1-x]" << "1-x";
    QTest::newRow("unclosed") << "[abc" << "[abc";
  }
  void stripBrackets() {
    QFETCH(QString, token);
    QFETCH(QString, expected);
    TFormulaDecode decoder;  // needs no formula
    QCOMPARE(decoder.StripBrackets(token.toStdString()), expected.toStdString());
  }

  void toRPN_data() {
    QTest::addColumn<char>("separator");
    QTest::addColumn<QString>("formula");
    QTest::addColumn<QString>("postfix");
    bothLocales("precedence", QString("[Length]*[Rate]+2"), QString("[Length] [Rate] * 2 +"));
    bothLocales("minus groups left", QString("1-2-3"), QString("1 2 - 3 -"));
    bothLocales("power groups right", QString("2^3^2"), QString("2 3 2 ^ ^"));
    bothLocales("function operand", QString("2*sin(x)"), QString("2 x sin *"));
    bothLocales("function then power", QString("sin(x)^2"), QString("x sin 2 ^"));
    bothLocales("neg", QString("neg(2)*12.5"), QString("2 neg 12.5 *"));
    // An unmatched open parenthesis stays on the stack and ends up in the output. A surplus close,
    // in the next row, is dropped.
    bothLocales("unmatched open", QString("((1)"), QString("1 ("));
    bothLocales("surplus close", QString("1)"), QString("1"));
    // A function with no parentheses goes to the output before the operand that follows it, which
    // is why the shape check rejects it.
    bothLocales("function without parentheses", QString("sin+1"), QString("sin 1 +"));
    bothLocales("parentheses", QString("(1+2)*3"), QString("1 2 + 3 *"));
    bothLocales("empty", QString(""), QString(""));
  }
  void toRPN() {
    QFETCH(char, separator);
    QFETCH(QString, formula);
    QFETCH(QString, postfix);
    test::TestEnvironment scope(false);
    setDecimalSeparator(separator);
    // inLocale gives the point-written formula with the row's decimal separator.
    const std::string text = inLocale(formula, separator);
    TraceCapture trace;
    TFormulaDecode decoder(text);
    const TStringArray list = decoder.ToRPN();
    const std::string expected = inLocale(postfix, separator);
    QCOMPARE(shown(list).replace(" | ", " ").toStdString(), expected);
    // ToRPN adds the original formula and the postfix text to the trace, after the start marker.
    const std::vector<std::string> lines{"******** NEW CALC *******", "Original formula: " + text,
                                         "RPN formula: " + expected};
    QCOMPARE(trace.lines, lines);
    // Tokens holds the infix tokens afterwards.
    QCOMPARE(decoder.Tokens, TFormulaDecode(text).GetTokens());
  }

  void checkFormula_data() {
    QTest::addColumn<char>("separator");
    QTest::addColumn<QString>("formula");
    QTest::addColumn<bool>("valid");
    // Validity is only the shape of the postfix form. Unknown variables and bare words pass here
    // and fail only when evaluated.
    bothLocales("variables", QString("[Length]*[Rate]+2"), true);
    bothLocales("bare word", QString("abc+1"), true);
    bothLocales("comma number", QString("12,5*[x]"), true);
    bothLocales("unknown variable", QString("[Nowhere]*2"), true);
    bothLocales("surplus close", QString("1)"), true);
    // "1 2" is a single glued token and so a single operand, while "1 + 2" is three operand tokens
    // because "+ " is no operator.
    bothLocales("glued blanks", QString("1 2"), true);
    bothLocales("trailing blank", QString("1+2 "), true);
    bothLocales("functions", QString("SIN(0)+NEG(1)"), true);
    bothLocales("empty", QString(""), false);
    bothLocales("blanks around operator", QString("1 + 2"), false);
    bothLocales("word then variable", QString("[x]2"), false);
    bothLocales("unmatched open", QString("((1)"), false);
    bothLocales("function without operand", QString("sin+1"), false);
    bothLocales("operator alone", QString("+"), false);
    bothLocales("function alone", QString("sin"), false);
    bothLocales("missing operand", QString("1+"), false);
    bothLocales("two values", QString("2(3)"), false);
  }
  void checkFormula() {
    QFETCH(char, separator);
    QFETCH(QString, formula);
    QFETCH(bool, valid);
    test::TestEnvironment scope(false);
    setDecimalSeparator(separator);
    TraceCapture trace;
    TFormulaDecode decoder(formula.toStdString());
    QCOMPARE(decoder.CheckFormula(), valid);
    // Three trace lines are written whether or not the formula is valid.
    QCOMPARE(trace.lines.size(), size_t(3));
  }

  void evaluate_data() {
    QTest::addColumn<char>("separator");
    QTest::addColumn<QString>("formula");  // written with a point
    QTest::addColumn<double>("expected");
    QTest::addColumn<int>("errorFlag");
    bothLocales("power groups right", QString("2^3^2"), 512.0, 0);
    bothLocales("minus groups left", QString("1-2-3"), -4.0, 0);
    bothLocales("division groups left", QString("8/2/2"), 2.0, 0);
    // The result keeps 15 significant digits: the square root of 2, 1.41421356237309..., rounds to
    // 1.41421356237310, shown as 1.4142135623731.
    bothLocales("15 significant digits", QString("2^0.5"), 1.4142135623731, 0);
    // Each intermediate result is rounded: 1/3 becomes 0.333333333333333, and times 3 that gives
    // 0.999999999999999 rather than 1.
    bothLocales("every step rounds", QString("1/3*3"), 0.999999999999999, 0);
    // An infinite result sets the flag to 1. NaN from 0/0 or from the log of a negative leaves it
    // at 0.
    bothLocales("division by zero", QString("1/0"), kInf, 1);
    bothLocales("zero by zero", QString("0/0"), kNaN, 0);
    bothLocales("log of zero", QString("log(0)"), -kInf, 1);
    bothLocales("log of negative", QString("log(neg(1))"), kNaN, 0);
    // Once set, the flag stays set, even when the final result is NaN or finite, as in the next
    // row.
    bothLocales("flag stays after infinity", QString("1/0-1/0"), kNaN, 1);
    bothLocales("flag stays for a finite result", QString("1/(1/0)"), 0.0, 1);
    bothLocales("overflow", QString("10^308*10"), kInf, 1);
    bothLocales("function names in any case", QString("SIN(0)+NEG(1)"), -1.0, 0);
    bothLocales("surplus close", QString("1)"), 1.0, 0);
    bothLocales("trailing blank", QString("1+2 "), 3.0, 0);
    bothLocales("negative intermediate", QString("neg(2)*12.5"), -25.0, 0);
    bothLocales("mixed", QString("(1+2)*3^2/neg(4)"), -6.75, 0);
    // log is the natural logarithm: log(1) is 0 and log(0) is negative infinity.
    bothLocales("natural log", QString("log(1)"), 0.0, 0);
    bothLocales("long operands", QString("12.5000000000000000*40.0000000000000000+3"), 503.0, 0);
  }
  void evaluate() {
    QFETCH(char, separator);
    QFETCH(QString, formula);
    QFETCH(double, expected);
    QFETCH(int, errorFlag);
    test::TestEnvironment scope(false);
    setDecimalSeparator(separator);
    const std::string text = inLocale(formula, separator);
    TraceCapture trace;
    TFormulaDecode decoder(text);
    // The flag starts at -1, so a result of 0 shows that Evaluate writes it in every case.
    std::int32_t flag = -1;
    const double value = decoder.Evaluate(flag);
    // On failure the message shows the value as formatNumber writes it.
    QVERIFY2(sameValue(value, expected), formatNumber(value).c_str());
    QCOMPARE(flag, errorFlag);
    QCOMPARE(trace.lines.size(), size_t(3));
    QCOMPARE(trace.lines[1], "Original formula: " + text);
  }

  // An operand that is no number raises the conversion error naming it; the walk takes
  // operands in postfix order, so the first one an operation consumes is named.
  void evaluateConversionErrors_data() {
    QTest::addColumn<char>("separator");
    QTest::addColumn<QString>("formula");
    QTest::addColumn<QString>("named");
    QTest::newRow("glued blanks") << '.' << "1 2" << "1 2";
    QTest::newRow("bare word") << '.' << "abc+1" << "abc";
    QTest::newRow("variable left in") << '.' << "[x]*2" << "[x]";
    // The postfix form is "abc xyz 2 * +". The multiplication consumes xyz before the addition
    // reaches abc, so xyz is named.
    QTest::newRow("walk order") << '.' << "abc+xyz*2" << "xyz";
    QTest::newRow("point in comma locale") << ',' << "12.5*2" << "12.5";
    // The number reader accepts only the current decimal separator, so a point under a comma
    // separator fails, and the other way round.
    QTest::newRow("comma in point locale") << '.' << "12,5*2" << "12,5";
  }
  void evaluateConversionErrors() {
    QFETCH(char, separator);
    QFETCH(QString, formula);
    QFETCH(QString, named);
    test::TestEnvironment scope(false);
    setDecimalSeparator(separator);
    TraceCapture trace;
    TFormulaDecode decoder(formula.toStdString());
    std::int32_t flag = 0;
    try {
      decoder.Evaluate(flag);
      QFAIL("no ConvertError");
    } catch (const ConvertError& e) {
      // The offending token must appear in the message between double quotes.
      QVERIFY2(std::string(e.what()).find("\"" + named.toStdString() + "\"") != std::string::npos, e.what());
    }
  }

  // A formula that fails the shape check never reads outside its token list: the
  // evaluation raises a FormulaError naming the formula.
  void evaluateInvalidShape_data() {
    QTest::addColumn<QString>("formula");
    QTest::newRow("empty") << "";
    QTest::newRow("operator alone") << "+";
    QTest::newRow("function alone") << "sin";
    QTest::newRow("operator without second operand") << "1+";
    QTest::newRow("function without operand") << "sin+1";
    QTest::newRow("empty function call") << "neg()";
    // "1 + 2" splits into three operands with nothing to join them.
    QTest::newRow("three values") << "1 + 2";
    QTest::newRow("two values") << "2(3)";
    QTest::newRow("unmatched open") << "((1)";
    QTest::newRow("operators only") << "*/^";
  }
  void evaluateInvalidShape() {
    QFETCH(QString, formula);
    TraceCapture trace;
    TFormulaDecode decoder(formula.toStdString());
    // Shape is checked on a separate decoder, so the decoder under test meets this formula first
    // in Evaluate.
    QVERIFY(!TFormulaDecode(formula.toStdString()).CheckFormula());
    std::int32_t flag = -1;
    try {
      decoder.Evaluate(flag);
      QFAIL("no FormulaError");
    } catch (const FormulaError& e) {
      QVERIFY2(std::string(e.what()).find("\"" + formula.toStdString() + "\"") != std::string::npos, e.what());
    }
  }

  // A NUL byte in a formula must not cut the message short: it is shown as \0.
  void errorTextShowsNul_data() {
    QTest::addColumn<QByteArray>("formula");
    QTest::addColumn<QByteArray>("message");
    // The messages are compared whole; each NUL in the formula must appear as backslash-zero.
    QTest::newRow("invalid shape") << QByteArray("1+\0", 3) << QByteArray("Formula \"1+\\0\" is not valid");
    QTest::newRow("no number") << QByteArray("a\0b+1", 6) << QByteArray("\"a\\0b\" is an invalid float");
    QTest::newRow("two NULs") << QByteArray("1\0\0", 3) << QByteArray("\"1\\0\\0\" is an invalid float");
  }
  void errorTextShowsNul() {
    QFETCH(QByteArray, formula);
    QFETCH(QByteArray, message);
    TraceCapture trace;
    TFormulaDecode decoder(formula.toStdString());
    std::int32_t flag = 0;
    try {
      decoder.Evaluate(flag);
      QFAIL("no error");
    } catch (const std::runtime_error& e) {
      // Both error kinds are caught as std::runtime_error, since only the exact text matters here.
      QCOMPARE(QByteArray(e.what()), message);
    }
  }

  // A template filled in with numbers evaluates as the filled-in text does, trace and all,
  // wherever the numbers keep its tokens apart.
  void templateEvaluatesAsTheText_data() {
    QTest::addColumn<QString>("formula");
    QTest::addColumn<QStringList>("numbers");
    // keeps says whether a number put in place of each variable still tokenizes apart from its
    // neighbours.
    QTest::addColumn<bool>("keeps");
    QTest::newRow("sum of products") << "[a]*[b]+2" << QStringList{"12.5000000000000000", "neg(2.5)"} << true;
    QTest::newRow("function of a negative") << "sin([a])^2" << QStringList{"neg(0.5)"} << true;
    QTest::newRow("power of a negative") << "2^[a]" << QStringList{"neg(3)"} << true;
    QTest::newRow("neg of a negative") << "neg([a])*{Sum 1}" << QStringList{"neg(1.5)", "4.0000000000000000"} << true;
    QTest::newRow("a lone variable") << "{Total}" << QStringList{"neg(7)"} << true;
    QTest::newRow("division by zero") << "[a]/[b]" << QStringList{"1.0000000000000000", "0.0000000000000000"} << true;
    QTest::newRow("comma numbers") << "[a]-[b]" << QStringList{"12,5000000000000000", "neg(0,25)"} << true;
    // A number that does not read must raise the same ConvertError through the template as through
    // the text.
    QTest::newRow("no number") << "[a]+1" << QStringList{"abc"} << true;
    QTest::newRow("a word that is no number") << "abc+[a]" << QStringList{"1.0000000000000000"} << true;
    QTest::newRow("invalid shape") << "([a]+1" << QStringList{"1.0000000000000000"} << true;
    // A digit, blank, neighbouring variable or function name glued to a variable would merge with
    // the number's text, so KeepsTokens is false and the row stops there.
    QTest::newRow("a digit before") << "2[a]" << QStringList{"1.5"} << false;
    QTest::newRow("a blank after") << "[a] *[b]" << QStringList{"1", "2"} << false;
    QTest::newRow("two variables side by side") << "[a][b]" << QStringList{"1", "2"} << false;
    QTest::newRow("a function name before") << "sin[a]" << QStringList{"1"} << false;
  }
  void templateEvaluatesAsTheText() {
    QFETCH(QString, formula);
    QFETCH(QStringList, numbers);
    QFETCH(bool, keeps);
    test::TestEnvironment env(false);
    // Only this row's numbers use a comma, so the separator is set before they are read.
    if (QString(QTest::currentDataTag()) == "comma numbers") setDecimalSeparator(',');
    const TStringArray tokens = tokensOf(formula.toStdString());
    const TFormulaTemplate filled(tokens);
    QCOMPARE(filled.KeepsTokens(), keeps);
    if (!keeps) return;
    // held owns the strings, so they outlive the Numbers built from them.
    std::vector<std::string> held;
    for (const QString& n : numbers) held.push_back(n.toStdString());
    std::vector<TFormulaTemplate::Number> views;
    for (const std::string& n : held) views.push_back(numberOf(n));
    const std::string text = filledIn(tokens, views);
    const Outcome fromText = outcomeOf([&](std::int32_t& flag) { return TFormulaDecode(text).Evaluate(flag); });
    const Outcome fromTemplate = outcomeOf([&](std::int32_t& flag) { return filled.Evaluate(text, views, flag); });
    // Trace, exception kind, flag and value must all match, not just the value.
    QCOMPARE(fromTemplate.trace, fromText.trace);
    QCOMPARE(fromTemplate.thrown, fromText.thrown);
    QCOMPARE(fromTemplate.flag, fromText.flag);
    QVERIFY(sameValue(fromTemplate.value, fromText.value));
  }

  // The same over many made-up formulas and numbers.
  void templateEvaluatesAsTheTextAtRandom() {
    test::TestEnvironment env(false);
    // The blank piece produces glued tokens, and the parentheses and operators produce invalid
    // shapes, so the template's error paths are exercised too.
    const std::vector<std::string> pieces{"[a]", "{Sum 1}", "[b]", "2", "0.5", "(", ")", "+", "-", "*", "/", "^",
                                          "sin", "neg", "log", " ", "[c]"};
    // The numbers include a huge integer, exponent forms and "1.5x", which cannot be read.
    const std::vector<std::string> numbers{"12.5000000000000000", "0.0000000000000000", "neg(2.5)", "neg(0.001)",
                                           "100000000000000000000", "3", "neg(1e-05)", "7.", "1.5x"};
    QRandomGenerator random(2024);
    int kept = 0;
    for (int i = 0; i < 20000; ++i) {
      std::string formula;
      // Each formula joins one to nine random pieces.
      for (int n = 1 + random.bounded(9); n > 0; --n) formula += pieces[random.bounded(int(pieces.size()))];
      const TStringArray tokens = tokensOf(formula);
      const TFormulaTemplate filled(tokens);
      if (!filled.KeepsTokens()) continue;
      ++kept;
      std::vector<TFormulaTemplate::Number> views;
      for (const std::string& t : tokens)
        if (t.front() == '[' || t.front() == '{')
          views.push_back(numberOf(numbers[random.bounded(int(numbers.size()))], random.bounded(2) == 1));
      const std::string text = filledIn(tokens, views);
      const Outcome fromText = outcomeOf([&](std::int32_t& flag) { return TFormulaDecode(text).Evaluate(flag); });
      const Outcome fromTemplate = outcomeOf([&](std::int32_t& flag) { return filled.Evaluate(text, views, flag); });
      // The failure message shows the filled-in text that differed.
      if (!(fromTemplate == fromText)) QFAIL(("differs for «" + text + "»").c_str());
    }
    // At least a quarter of the drawn formulas must pass KeepsTokens, so the comparison covers
    // enough cases.
    QVERIFY(kept > 5000);
  }

  void deleteTokens_data() {
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("left");
    QTest::newRow("middle") << 1 << 2 << "a | d | e";
    QTest::newRow("front") << 0 << 1 << "b | c | d | e";
    QTest::newRow("up to the end") << 3 << 2 << "a | b | c";
    QTest::newRow("none") << 2 << 0 << "a | b | c | d | e";
    // The count is clamped at the end of the list, and an index past the end removes nothing.
    QTest::newRow("count beyond the end") << 3 << 9 << "a | b | c";
    QTest::newRow("index beyond the end") << 7 << 1 << "a | b | c | d | e";
  }
  void deleteTokens() {
    QFETCH(int, index);
    QFETCH(int, count);
    QFETCH(QString, left);
    TStringArray list{"a", "b", "c", "d", "e"};
    TFormulaDecode::DeleteTokens(list, static_cast<std::size_t>(index), static_cast<std::size_t>(count));
    QCOMPARE(shown(list), left);
  }

  void varInfoByName_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("id");  // index into the seeded rows, -1 for missing
    QTest::newRow("bracketed") << "[Rate]" << 0;
    QTest::newRow("plain") << "Rate" << 0;
    // Lookup is case-sensitive: "rate" does not find "Rate".
    QTest::newRow("other case") << "rate" << -1;
    // The quote in the name is bound as a value and matched as it stands.
    QTest::newRow("single quote") << "[O'Brien]" << 1;
    QTest::newRow("calculated in braces") << "{Material sum}" << 2;
    QTest::newRow("type outside the list, kept whole") << "[Odd]" << 3;
    QTest::newRow("missing") << "[Nowhere]" << -1;
    // Only one bracket pair is removed, so "[Rate]" is looked up and not found.
    QTest::newRow("outer pair only") << "[[Rate]]" << -1;
  }
  void varInfoByName() {
    QFETCH(QString, name);
    QFETCH(int, id);
    test::TestEnvironment env;
    Database db(env.database());
    struct Seed {
      const char* name;
      const char* description;
      std::int64_t type;
    };
    const Seed seeds[] = {{"Rate", "Hourly rate", 0},
                          {"O'Brien", "Manual value", 1},
                          {"Material sum", "Result", 2},
                          {"Odd", "", 4294967298}};  // 2^32 + 2: its low 32 bits are 2
    std::vector<std::int64_t> ids;
    for (const Seed& s : seeds) {
      db.exec("INSERT INTO Variables (VariableName, VariableDescription, VariableType) VALUES (:N, :D, :T)",
              {{":N", s.name}, {":D", s.description}, {":T", s.type}});
      // Each row's ID is kept so the lookup can be checked against the row it should find.
      ids.push_back(db.lastInsertId());
    }
    const TVarInfo info = TFormulaDecode::VarInfoByName(db, name.toStdString());
    // A missing name gives ID -1, the marker text "Missing variable" as both name and description,
    // and the Missing type.
    if (id < 0) {
      QCOMPARE(info.VariableID, std::int64_t(-1));
      QCOMPARE(info.VariableName, std::string("Missing variable"));
      QCOMPARE(info.VariableDescription, std::string("Missing variable"));
      QCOMPARE(info.VariableType, VariableType::Missing);
    } else {
      QCOMPARE(info.VariableID, ids[static_cast<std::size_t>(id)]);
      QCOMPARE(info.VariableName, std::string(seeds[id].name));
      QCOMPARE(info.VariableDescription, std::string(seeds[id].description));
      // stored gives back the whole integer kept in VariableType, so a type outside the known list
      // comes back unchanged.
      QCOMPARE(stored(info.VariableType), seeds[id].type);
    }
  }
};

// Creates a QCoreApplication without a GUI and runs every private slot as a test.
QTEST_GUILESS_MAIN(TestFormulaDecoder)
#include "tst_FormulaDecoder.moc"
