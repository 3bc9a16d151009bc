// Number <-> text: the general 15-digit form of formulas, reading numbers back, and the
// worksheet display formats, in a point locale and in a comma locale.

#include <QtTest>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <random>

#include "core/Errors.h"
#include "core/NumberText.h"
#include "tests/fixtures/Locales.h"
#include "tests/fixtures/TestEnvironment.h"

using namespace orv;

using test::bothLocales;
using test::inLocale;
using test::kInf;
using test::kNaN;
using test::sameValue;

// Each data-driven slot pairs a _data method, which adds its rows through bothLocales, with a test
// method that fetches the row's decimal separator and sets it through setDecimalSeparator before
// converting, so every expectation is checked with a point and with a comma.
class TestNumberText : public QObject {
  Q_OBJECT
 private slots:
  // The expected texts show the general form with at most 15 significant digits: sqrt 2 gives
  // "1.4142135623731" because its 15th digit rounds to 0 and trailing zeros drop, and 1e-05 or
  // 1e20 switch to exponent form while 0.0001 and a 15-digit integer stay fixed.
  void formatNumber_data() {
    QTest::addColumn<char>("separator");
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("expected");  // written with a point
    bothLocales("zero", 0.0, QString("0"));
    bothLocales("integer", 42.0, QString("42"));
    bothLocales("no group separator", 1234567.0, QString("1234567"));
    bothLocales("fraction", 12.5, QString("12.5"));
    bothLocales("negative", -0.25, QString("-0.25"));
    bothLocales("15 digits of 1/3", 1.0 / 3.0, QString("0.333333333333333"));
    bothLocales("15 digits of sqrt 2", std::sqrt(2.0), QString("1.4142135623731"));
    bothLocales("15 digit integer", 999999999999999.0, QString("999999999999999"));
    bothLocales("large in exponent form", 1e20, QString("1e+20"));
    bothLocales("rounded in exponent form", 123456789012345678.0, QString("1.23456789012346e+17"));
    bothLocales("small in exponent form", 0.00001, QString("1e-05"));
    bothLocales("smallest fixed", 0.0001, QString("0.0001"));
    bothLocales("positive infinity", kInf, QString("+Inf"));
    bothLocales("negative infinity", -kInf, QString("-Inf"));
    bothLocales("not a number", kNaN, QString("Nan"));
  }
  void formatNumber() {
    QFETCH(char, separator);
    QFETCH(double, value);
    QFETCH(QString, expected);
    test::TestEnvironment scope(false);
    setDecimalSeparator(separator);
    // Expected texts are stored with a point, so inLocale is given the row's separator to build
    // the form formatNumber writes in that locale.
    QCOMPARE(orv::formatNumber(value), inLocale(expected, separator));
  }

  // Every text the formula engine writes between steps reads back as the same value.
  void formattedTextReadsBack_data() {
    QTest::addColumn<char>("separator");
    QTest::addColumn<double>("value");
    // The values include signed zero, the smallest subnormal, a value near the largest double,
    // both infinities and NaN, so the round trip covers every special case the formatter writes.
    for (double v : {0.0, -0.0, 12.5, -3.75, 1e20, -1.5e-7, 0.333333333333333, 1.23456789012346e+17,
                     4.94065645841247e-324, 1.7976931348623e308, kInf, -kInf, kNaN}) {
      const std::string name = std::to_string(v);
      bothLocales(name.c_str(), v);
    }
  }
  void formattedTextReadsBack() {
    QFETCH(char, separator);
    QFETCH(double, value);
    test::TestEnvironment scope(false);
    setDecimalSeparator(separator);
    const std::string text = orv::formatNumber(value);
    // NaN never equals itself, so the check goes through sameValue rather than QCOMPARE; the
    // written text is the failure message so a failing row shows it.
    QVERIFY2(sameValue(parseNumber(text), value), text.c_str());
  }

  // The largest double has no 15-digit text below the overflow limit: its text reads as
  // infinity, as IEEE rounding of that decimal gives, instead of failing.
  void largestDoubleReadsAsInfinity() {
    // DBL_MAX rounded to 15 digits is 1.79769313486232e+308, above DBL_MAX itself, so reading that
    // decimal under round-to-nearest overflows to infinity.
    QCOMPARE(orv::formatNumber(DBL_MAX), std::string("1.79769313486232e+308"));
    QCOMPARE(parseNumber(orv::formatNumber(DBL_MAX)), kInf);
    // Out-of-range exponents yield a signed infinity or a signed zero instead of an error;
    // sameValue is needed for -0.0 because it equals 0.0 under ==.
    QCOMPARE(parseNumber("-1e400"), -kInf);
    QVERIFY(sameValue(parseNumber("-1e-400"), -0.0));
  }

  void parseAccepted_data() {
    QTest::addColumn<char>("separator");
    QTest::addColumn<QString>("text");  // with a point; the comma row writes a comma
    QTest::addColumn<double>("expected");
    // Blanks, tabs and line breaks around the number are trimmed, a separator may stand first or
    // last, the exponent letter may be either case, and "inf" is read in any case.
    bothLocales("plain", QString("12.5"), 12.5);
    bothLocales("surrounding blanks", QString(" \t12.5  "), 12.5);
    bothLocales("line breaks", QString("\n3\r\n"), 3.0);
    bothLocales("leading plus", QString("+2"), 2.0);
    bothLocales("negative", QString("-0.5"), -0.5);
    bothLocales("separator first", QString(".5"), 0.5);
    bothLocales("separator last", QString("5."), 5.0);
    bothLocales("exponent", QString("1.5e3"), 1500.0);
    bothLocales("negative exponent", QString("1E-05"), 0.00001);
    bothLocales("infinity text", QString("-Inf"), -kInf);
    bothLocales("infinity any case", QString("inf"), kInf);
  }
  void parseAccepted() {
    QFETCH(char, separator);
    QFETCH(QString, text);
    QFETCH(double, expected);
    test::TestEnvironment scope(false);
    setDecimalSeparator(separator);
    QCOMPARE(parseNumber(inLocale(text, separator)), expected);
  }

  // These texts skip inLocale, so the comma-locale rows hold a point and the point-locale rows a
  // comma: the other locale's separator counts as a foreign character, never as a group separator.
  void parseRefused_data() {
    QTest::addColumn<char>("separator");
    QTest::addColumn<QString>("text");  // exactly as given
    QTest::newRow("empty") << '.' << "";
    QTest::newRow("blanks only") << '.' << "   ";
    QTest::newRow("comma in point locale") << '.' << "12,5";
    QTest::newRow("group separator, point locale") << '.' << "1,234.5";
    QTest::newRow("point in comma locale") << ',' << "12.5";
    QTest::newRow("group separator, comma locale") << ',' << "1.234,5";
    QTest::newRow("two separators") << '.' << "1.2.3";
    QTest::newRow("inner blank") << '.' << "1 2";
    QTest::newRow("trailing word") << '.' << "12abc";
    QTest::newRow("bare word") << '.' << "abc";
    QTest::newRow("separator alone") << ',' << ",";
    QTest::newRow("sign alone") << '.' << "-";
    QTest::newRow("two signs") << '.' << "+-2";
    QTest::newRow("hexadecimal") << '.' << "0x10";
    QTest::newRow("exponent without digits") << '.' << "1e";
    QTest::newRow("exponent sign only") << '.' << "1e+";
    QTest::newRow("long infinity name") << '.' << "infinity";
    QTest::newRow("nan with payload") << '.' << "nan(1)";
    QTest::newRow("variable token") << '.' << "[Rate]";
  }
  void parseRefused() {
    QFETCH(char, separator);
    QFETCH(QString, text);
    test::TestEnvironment scope(false);
    setDecimalSeparator(separator);
    const std::string t = text.toStdString();
    // Both entry points must refuse: tryParseNumber by an empty optional, and parseNumber by
    // throwing ConvertError whose message holds the text in double quotes.
    QVERIFY(!tryParseNumber(t).has_value());
    try {
      parseNumber(t);
      // Reached only when parseNumber returned instead of throwing; QFAIL ends the test there.
      QFAIL("no ConvertError");
    } catch (const ConvertError& e) {
      QVERIFY2(std::string(e.what()).find("\"" + t + "\"") != std::string::npos, e.what());
    }
  }

  // What a user types or pastes is a value only when it is finite.
  void parseFinite_data() {
    QTest::addColumn<char>("separator");
    QTest::addColumn<QString>("text");  // with a point; the comma row writes a comma
    // An invalid QVariant marks a refused row; comparing isValid with has_value checks refusals
    // and acceptances alike.
    QTest::addColumn<QVariant>("expected");  // invalid: refused
    bothLocales("plain", QString("12.5"), QVariant(12.5));
    // 1.79769313486231e308 lies just below DBL_MAX and stays finite, whereas the largest double's
    // own 15-digit text rounds past it to infinity and is refused like 1e400.
    bothLocales("largest 15-digit text below the range", QString("1.79769313486231e308"),
                QVariant(1.79769313486231e308));
    // Underflow is accepted as 0 while overflow is refused, so only results that would be infinite
    // or NaN fail.
    bothLocales("below the smallest reads as 0", QString("1e-400"), QVariant(0.0));
    bothLocales("not a number", QString("nan"), QVariant());
    bothLocales("infinity", QString("inf"), QVariant());
    bothLocales("negative infinity", QString("-Inf"), QVariant());
    bothLocales("exponent beyond the range", QString("1e400"), QVariant());
    bothLocales("negative beyond the range", QString("-1e400"), QVariant());
    bothLocales("the largest double's 15-digit text", QString("1.79769313486232e+308"), QVariant());
    // 100000 nines before the separator overflow and are refused, but the same digits after "0."
    // round to 1.0, so length alone never causes a refusal.
    bothLocales("100000 digits", QString(100000, '9'), QVariant());
    bothLocales("100000 digits after the separator", "0." + QString(100000, '9'), QVariant(1.0));
    bothLocales("no number", QString("1-2"), QVariant());
  }
  void parseFinite() {
    QFETCH(char, separator);
    QFETCH(QString, text);
    QFETCH(QVariant, expected);
    test::TestEnvironment scope(false);
    setDecimalSeparator(separator);
    const std::optional<double> v = tryParseFiniteNumber(inLocale(text, separator));
    QCOMPARE(v.has_value(), expected.isValid());
    if (v) QCOMPARE(*v, expected.toDouble());
  }

  // formatAmount's default rounds to four decimals half away from zero, drops trailing zeros,
  // writes no group separator and never writes a minus before zero: -0.00001 rounds to -0.0000 and
  // shows "0", and 9.99995 carries to "10".
  void formatAmount_data() {
    QTest::addColumn<char>("separator");
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("expected");  // written with a point
    bothLocales("zero", 0.0, QString("0"));
    bothLocales("negative zero", -0.0, QString("0"));
    bothLocales("rounds to negative zero", -0.00001, QString("0"));
    bothLocales("no trailing zeros", 2.5, QString("2.5"));
    bothLocales("integer", 100.0, QString("100"));
    bothLocales("four decimals", 1.23456, QString("1.2346"));
    bothLocales("no group separator", 1234567.891, QString("1234567.891"));
    bothLocales("half away from zero", 1.00005, QString("1.0001"));
    bothLocales("half away from zero, negative", -1.00005, QString("-1.0001"));
    bothLocales("carry into integer", 9.99995, QString("10"));
    bothLocales("carry from nothing", 0.00005, QString("0.0001"));
    bothLocales("below the last place", 0.00004999, QString("0"));
    bothLocales("large", 1e20, QString("100000000000000000000"));
    // A 15-digit formula result just under 1 rounds at the fourth decimal to 1.0000, shown as "1".
    bothLocales("15-digit step result", 0.999999999999999, QString("1"));
    bothLocales("infinity", kInf, QString("+Inf"));
  }
  void formatAmount() {
    QFETCH(char, separator);
    QFETCH(double, value);
    QFETCH(QString, expected);
    test::TestEnvironment scope(false);
    setDecimalSeparator(separator);
    QCOMPARE(orv::formatAmount(value), inLocale(expected, separator));
  }

  // With two places the same rules hold: 2000.0 drops its zero decimals and -0.004 rounds to zero
  // without a minus.
  void formatAmountTwoDecimals() {
    test::TestEnvironment scope(false);
    QCOMPARE(orv::formatAmount(2.345, 2), std::string("2.35"));
    QCOMPARE(orv::formatAmount(2000.0, 2), std::string("2000"));
    QCOMPARE(orv::formatAmount(-0.004, 2), std::string("0"));
  }

  // Texts a formula engine reads back: no exponent, whatever the magnitude.
  void formulaNumbers_data() {
    QTest::addColumn<char>("separator");
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("fixed16");  // written with a point
    QTest::addColumn<QString>("plain");
    bothLocales("ordinary", 12.5, QString("12.5000000000000000"), QString("12.5"));
    bothLocales("zero", 0.0, QString("0.0000000000000000"), QString("0"));
    bothLocales("tiny", 1e-20, QString("0.0000000000000000"), QString("0.00000000000000000001"));
    bothLocales("huge", 1e20, QString("100000000000000000000.0000000000000000"), QString("100000000000000000000"));
    bothLocales("negative", -2.5, QString("-2.5000000000000000"), QString("-2.5"));
    bothLocales("not exact in binary", 0.1, QString("0.1000000000000000"), QString("0.1"));
    bothLocales("short binary fraction", 1.875, QString("1.8750000000000000"), QString("1.875"));
    bothLocales("sixteen binary places", 40.0000152587890625, QString("40.0000152587890625"),
                QString("40.00001525878906"));
    // This value is 2^-17, exact in binary, so its 17th decimal is an exact 5; "...312" shows
    // fixed16 rounding that tie to the even digit, unlike formatAmount's ties away from zero.
    bothLocales("tie at the last place", 0.00000762939453125, QString("0.0000076293945312"),
                QString("0.00000762939453125"));
    // Just below 2^52 doubles are spaced 0.5 apart, so the .5 is exact here and both forms must
    // keep it without an exponent.
    bothLocales("a whole part near the short way's end", 4503599627370495.5, QString("4503599627370495.5000000000000000"),
                QString("4503599627370495.5"));
  }
  void formulaNumbers() {
    QFETCH(char, separator);
    QFETCH(double, value);
    QFETCH(QString, fixed16);
    QFETCH(QString, plain);
    test::TestEnvironment scope(false);
    setDecimalSeparator(separator);
    QCOMPARE(orv::formatFixed(value, 16), inLocale(fixed16, separator));
    QCOMPARE(orv::formatPlain(value), inLocale(plain, separator));
    QCOMPARE(orv::parseNumber(orv::formatPlain(value)), value);
  }

  // A step of the formula engine keeps the value its 15-digit text reads back as; values
  // whose text is exact come back unchanged, the others rounded.
  void readBack_data() {
    QTest::addColumn<char>("separator");
    QTest::addColumn<double>("value");
    QTest::addColumn<double>("readBack");
    bothLocales("short binary fraction", 1.875, 1.875);
    bothLocales("negative whole", -105.0, -105.0);
    bothLocales("zero", 0.0, 0.0);
    bothLocales("fifteen digits exactly", 123456789.015625, 123456789.015625);
    bothLocales("sixteen digits of a short fraction", 1234567890.015625, 1234567890.01563);
    bothLocales("sixteen whole digits", 1234567890123456.0, 1234567890123460.0);
    bothLocales("not exact in binary", 1.0 / 3.0, 0.333333333333333);
    bothLocales("large", 1e300 / 7.0, 1.42857142857143e299);
  }
  void readBack() {
    QFETCH(char, separator);
    QFETCH(double, value);
    QFETCH(double, readBack);
    test::TestEnvironment scope(false);
    setDecimalSeparator(separator);
    QCOMPARE(orv::readBackNumber(value), readBack);
    QCOMPARE(orv::readBackNumber(value), orv::parseNumber(orv::formatNumber(value)));
    // Non-finite values pass through: NaN stays NaN, checked with isnan because NaN never equals
    // itself, and -Inf stays -Inf.
    QVERIFY(std::isnan(orv::readBackNumber(kNaN)));
    QCOMPARE(orv::readBackNumber(-kInf), -kInf);
  }

  // The short ways give what the general conversions give, over many kinds of value.
  void shortWaysAgreeWithTheGeneralOnes() {
    test::TestEnvironment scope(false);
    // A fixed seed makes the 200000 values the same on every run, so a failing value can be
    // reproduced.
    std::mt19937_64 random(20240315);
    std::uniform_int_distribution<int> scale(-30, 60), bits(0, 20);
    for (int i = 0; i < 200000; ++i) {
      // Whole numbers, short binary fractions, and values of every magnitude.
      const double whole = std::floor(std::ldexp(static_cast<double>(random() >> 11), scale(random) - 53));
      const double value = (i % 3 == 0)   ? whole
                           : (i % 3 == 1) ? whole + std::ldexp(static_cast<double>(random() % 4096), -bits(random))
                                          : std::ldexp(static_cast<double>(random() >> 11), scale(random) - 53);
      // Odd iterations negate, so each kind is tried with both signs.
      const double v = (i % 2) ? -value : value;
      char fixed[400];
      // std::to_chars with fixed format and precision 16 is the reference: the correctly rounded
      // decimal with exactly 16 places, which formatFixed must match character for character.
      const auto end = std::to_chars(fixed, fixed + sizeof fixed, v, std::chars_format::fixed, 16).ptr;
      QCOMPARE(orv::formatFixed(v, 16), std::string(fixed, end));
      QCOMPARE(orv::readBackNumber(v), orv::parseNumber(orv::formatNumber(v)));
    }
  }

  void formulaNumbersOfExtremes() {
    test::TestEnvironment scope(false);
    // formatPlain writes no exponent, so the smallest subnormal needs hundreds of places and
    // -DBL_MAX 309 integer digits; both must still read back exactly.
    const double smallest = std::numeric_limits<double>::denorm_min();
    const double largest = std::numeric_limits<double>::max();
    QCOMPARE(orv::parseNumber(orv::formatPlain(smallest)), smallest);
    QCOMPARE(orv::parseNumber(orv::formatPlain(-largest)), -largest);
    // Non-finite values get the same texts as in formatNumber: "+Inf" and "Nan".
    QCOMPARE(orv::formatPlain(kInf), std::string("+Inf"));
    QCOMPARE(orv::formatFixed(kNaN, 16), std::string("Nan"));
  }

  // formatShare rounds to at most two decimals, drops trailing zeros and appends a space and a
  // percent sign; -0.001 rounds to zero and shows no minus, and 12.345 gives 12.35.
  void formatShare_data() {
    QTest::addColumn<char>("separator");
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("expected");  // written with a point
    bothLocales("zero", 0.0, QString("0 %"));
    bothLocales("never minus zero", -0.001, QString("0 %"));
    bothLocales("whole", 50.0, QString("50 %"));
    bothLocales("two decimals", 33.333333, QString("33.33 %"));
    bothLocales("one decimal", 12.5, QString("12.5 %"));
    bothLocales("decimal tie rounds up", 12.345, QString("12.35 %"));
    bothLocales("negative", -7.126, QString("-7.13 %"));
  }
  void formatShare() {
    QFETCH(char, separator);
    QFETCH(double, value);
    QFETCH(QString, expected);
    test::TestEnvironment scope(false);
    setDecimalSeparator(separator);
    QCOMPARE(orv::formatShare(value), inLocale(expected, separator));
  }
};

// QTEST_GUILESS_MAIN runs the slots without a GUI application, and the moc include is needed
// because the Q_OBJECT class is declared in this .cpp file.
QTEST_GUILESS_MAIN(TestNumberText)
#include "tst_NumberText.moc"
