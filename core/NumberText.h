#pragma once
// Every conversion between numbers and the texts a user sees or a formula holds.
// Nothing here uses the C library's locale-dependent routines (the program sets their
// numeric locale to "C", a test may not): std::to_chars / std::from_chars plus the
// decimal separator that main.cpp takes once from QLocale (tests set it directly).

#include <optional>
#include <string>
#include <string_view>

namespace orv {

// The user's decimal separator ('.' until set).
char decimalSeparator();
void setDecimalSeparator(char separator);

// General format, at most 15 significant digits, the locale's decimal separator,
// no group separator; exponent form for large and small magnitudes ("1e+20", "1e-05");
// infinities and NaN are "+Inf", "-Inf" and "Nan", which parseNumber reads back.
std::string formatNumber(double value);

// Reads a number: surrounding blanks (space, tab, line breaks) ignored, an optional
// sign, the locale's separator taken, a group separator (and, where the separator is not
// a point, a point) refused, an optional exponent, the whole text consumed; "Inf" and
// "Nan" with any sign and letter case. A decimal beyond the double range reads as an
// infinity, one below it as zero. parseNumber throws ConvertError naming the text.
double parseNumber(std::string_view text);
std::optional<double> tryParseNumber(std::string_view text);
// A number a user types or pastes: read as tryParseNumber does, and refused unless it is
// finite ("Nan", "Inf" and a decimal beyond the double range are no values to store).
std::optional<double> tryParseFiniteNumber(std::string_view text);

// A number that the database file holds as text, in SQLite's notation whatever the
// user's locale: read as tryParseFiniteNumber reads it with a point as the separator
// (surrounding blanks, an optional sign, an optional exponent, the whole text). None for
// any other text, and for one that gives no finite number ("Inf", "Nan", 1e999).
std::optional<double> storedNumber(std::string_view text);

// Display formats of the worksheets: amounts "0.####" (with `decimals` 2: "0.##", the
// scenario view's volumes and revenues), shares "0.##" + " %".
// The value's 15-digit decimal form is rounded half away from zero (1.00005 gives
// "1.0001"); no trailing zeros, no group separator, never "-0".
std::string formatAmount(double value, int decimals = 4);
std::string formatShare(double value);

// Numbers written into a formula, in fixed notation with the locale's separator, so that
// the formula engine reads them back (it knows no exponent form).
// formatFixed: exactly `decimals` decimals, correctly rounded (12.5, 16 -> 12.5000000000000000).
// formatPlain: the fewest digits that read back as the same value (1e-20 ->
// 0.00000000000000000001, 1e20 -> 100000000000000000000).
// Infinities and NaN give the texts of formatNumber.
std::string formatFixed(double value, int decimals);
std::string formatPlain(double value);

// The value that formatNumber's text of `value` reads back as: parseNumber(formatNumber(
// value)), rounded to 15 significant digits, without the text where it is not needed.
double readBackNumber(double value);

}  // namespace orv
