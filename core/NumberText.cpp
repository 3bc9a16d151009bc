#include "core/NumberText.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>

#include "core/Errors.h"

namespace orv {
namespace {

char g_separator = '.';

// The texts of the values that have no digits; parseNumber reads them back.
constexpr std::string_view kNaN = "Nan";
constexpr std::string_view kPlusInf = "+Inf";
constexpr std::string_view kMinusInf = "-Inf";

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

bool equalsIgnoringCase(std::string_view a, std::string_view lowerB) {
  if (a.size() != lowerB.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char c = a[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != lowerB[i]) return false;
  }
  return true;
}

// Writes the point of a to_chars text as the locale's separator.
std::string withSeparator(const char* first, const char* last) {
  std::string text(first, last);
  if (g_separator != '.')
    for (char& c : text)
      if (c == '.') c = g_separator;
  return text;
}

// A decimal text that overflows or underflows a double: tells which, from the position
// of its first significant digit and its exponent.
bool isTooLarge(std::string_view text) {
  const std::size_t e = text.find_first_of("eE");
  const std::string_view mantissa = text.substr(0, e);
  long long magnitude = 0;  // digits before the point, from the first significant one
  bool seenPoint = false, seenSignificant = false;
  for (char c : mantissa) {
    if (c == '.') {
      seenPoint = true;
    } else if (isDigit(c)) {
      if (c != '0') seenSignificant = true;
      if (!seenPoint && seenSignificant) ++magnitude;
      if (seenPoint && !seenSignificant) --magnitude;
    }
  }
  long long exponent = 0;
  if (e != std::string_view::npos) {
    std::string_view digits = text.substr(e + 1);
    const bool negative = !digits.empty() && digits.front() == '-';
    if (!digits.empty() && (digits.front() == '-' || digits.front() == '+')) digits.remove_prefix(1);
    for (char c : digits)
      if (exponent < 100000) exponent = exponent * 10 + (c - '0');
    if (negative) exponent = -exponent;
  }
  return magnitude + exponent > 0;
}

// Reads a decimal number written with a point: optional '-', digits with at most one
// point, optional exponent. Nothing else, and all of it. The caller has seen a digit or
// the point after the sign, so the words from_chars takes too ("inf", "nan") cannot come.
std::optional<double> readDecimal(std::string_view text) {
  {
    // The usual case: a number that from_chars reads whole and within range.
    double value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec == std::errc() && end == text.data() + text.size()) return value;
  }
  std::size_t i = text.empty() || text.front() != '-' ? 0 : 1;
  bool digits = false, point = false;
  for (; i < text.size() && (isDigit(text[i]) || text[i] == '.'); ++i) {
    if (text[i] == '.') {
      if (point) return std::nullopt;
      point = true;
    } else {
      digits = true;
    }
  }
  if (!digits) return std::nullopt;
  if (i < text.size()) {
    if (text[i] != 'e' && text[i] != 'E') return std::nullopt;
    ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    if (i == text.size()) return std::nullopt;
    for (; i < text.size(); ++i)
      if (!isDigit(text[i])) return std::nullopt;
  }
  double value = 0;
  const char* last = text.data() + text.size();
  auto [end, ec] = std::from_chars(text.data(), last, value);
  if (ec == std::errc::result_out_of_range) {
    // As IEEE rounding has it: beyond the largest double is infinite, below the smallest
    // is zero. The 15-digit text of the largest double itself lands here.
    const bool negative = text.front() == '-';
    value = isTooLarge(text) ? std::numeric_limits<double>::infinity() : 0.0;
    return negative ? -value : value;
  }
  if (ec != std::errc() || end != last) return std::nullopt;
  return value;
}

// Fixed notation with at most `decimals` decimals and no trailing zeros. Rounds the
// value's 15-digit decimal form half away from zero, as a reader of the digits would.
std::string fixedTrimmed(double value, int decimals) {
  if (!std::isfinite(value)) return formatNumber(value);
  char buf[40];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific, 14);
  (void)ec;  // 40 bytes always hold "-d.dddddddddddddde-ddd"
  const std::string_view text(buf, static_cast<std::size_t>(end - buf));
  const bool negative = text.front() == '-';
  const std::size_t e = text.find('e');
  std::string digits;
  for (char c : text.substr(0, e))
    if (isDigit(c)) digits += c;
  int exponent = 0;
  std::from_chars(text.data() + e + 1 + (text[e + 1] == '+' ? 1 : 0), text.data() + text.size(), exponent);

  // digits[k] stands for 10^(exponent - k); keep those down to 10^-decimals.
  int point = exponent + 1;  // digits before the decimal point
  const int keep = point + decimals;
  if (keep < 0) {
    digits.clear();
  } else if (keep < static_cast<int>(digits.size())) {
    const bool up = digits[static_cast<std::size_t>(keep)] >= '5';
    digits.resize(static_cast<std::size_t>(keep));
    if (up) {
      int k = keep - 1;
      for (; k >= 0 && digits[static_cast<std::size_t>(k)] == '9'; --k) digits[static_cast<std::size_t>(k)] = '0';
      if (k >= 0) {
        ++digits[static_cast<std::size_t>(k)];
      } else {
        digits.insert(digits.begin(), '1');
        ++point;
      }
    }
  }
  while (!digits.empty() && digits.back() == '0' && static_cast<int>(digits.size()) > point) digits.pop_back();
  if (digits.find_first_not_of('0') == std::string::npos) return "0";

  std::string out = negative ? "-" : "";
  if (point <= 0) {
    out += '0';
    out += g_separator;
    out.append(static_cast<std::size_t>(-point), '0');
    out += digits;
  } else if (point >= static_cast<int>(digits.size())) {
    out += digits;
    out.append(static_cast<std::size_t>(point) - digits.size(), '0');
  } else {
    out.append(digits, 0, static_cast<std::size_t>(point));
    out += g_separator;
    out.append(digits, static_cast<std::size_t>(point));
  }
  return out;
}

// tryParseNumber with `separator` as the decimal separator.
std::optional<double> parseWith(std::string_view text, char separator) {
  while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
  if (text.empty()) return std::nullopt;

  bool negative = false;
  std::string_view body = text;
  if (body.front() == '+' || body.front() == '-') {
    negative = body.front() == '-';
    body.remove_prefix(1);
  }
  if (equalsIgnoringCase(body, "nan")) return std::numeric_limits<double>::quiet_NaN();
  if (equalsIgnoringCase(body, "inf"))
    return negative ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
  if (body.empty() || !(isDigit(body.front()) || body.front() == separator)) return std::nullopt;

  // Only the locale's separator may stand between the digits: a point or a comma that is
  // not the separator is a group separator (or a foreign separator) and is refused.
  if (separator == '.') {
    if (body.find(',') != std::string_view::npos) return std::nullopt;
    // The text as it stands (a minus sign with it), without a copy.
    return readDecimal(negative ? std::string_view(body.data() - 1, body.size() + 1) : body);
  }
  char onStack[64];
  std::string onHeap;
  char* plain = onStack;
  if (body.size() + 1 > sizeof onStack) {
    onHeap.resize(body.size() + 1);
    plain = onHeap.data();
  }
  std::size_t n = 0;
  if (negative) plain[n++] = '-';
  for (char c : body) {
    if (c == separator) {
      plain[n++] = '.';
    } else if (c == '.' || c == ',') {
      return std::nullopt;
    } else {
      plain[n++] = c;
    }
  }
  return readDecimal(std::string_view(plain, n));
}

std::optional<double> finite(std::optional<double> v) {
  if (!v || !std::isfinite(*v)) return std::nullopt;
  return v;
}

}  // namespace

char decimalSeparator() { return g_separator; }
void setDecimalSeparator(char separator) { g_separator = separator; }

std::string formatNumber(double value) {
  if (std::isnan(value)) return std::string(kNaN);
  if (std::isinf(value)) return std::string(value > 0 ? kPlusInf : kMinusInf);
  char buf[32];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::general, 15);
  (void)ec;  // 32 bytes always hold "-d.dddddddddddddde-ddd"
  return withSeparator(buf, end);
}

std::optional<double> tryParseNumber(std::string_view text) { return parseWith(text, g_separator); }

std::optional<double> tryParseFiniteNumber(std::string_view text) { return finite(tryParseNumber(text)); }

std::optional<double> storedNumber(std::string_view text) { return finite(parseWith(text, '.')); }

double parseNumber(std::string_view text) {
  if (auto v = tryParseNumber(text)) return *v;
  throw ConvertError("\"" + visibleText(text) + "\" is an invalid float");
}

std::string formatAmount(double value, int decimals) { return fixedTrimmed(value, decimals); }

std::string formatShare(double value) { return fixedTrimmed(value, 2) + " %"; }

// A finite value below 2^53 whose binary fraction ends within `bits` bits (1.25, 40,
// 0.0625, with 4 bits and more), split into exact integers: its whole part, and its
// fraction as `bits` decimal places (the fraction times 10^bits, the digits of its
// decimal form, which ends within those places too). None for any other value.
struct ShortFraction {
  std::uint64_t whole = 0;
  std::uint64_t places = 0;
};

std::optional<ShortFraction> shortFractionOf(double value, int bits) {
  const double magnitude = std::fabs(value);
  if (bits < 1 || bits > 19 || !(magnitude < 9007199254740992.0)) return std::nullopt;  // 2^53
  const double whole = std::trunc(magnitude);
  const double scaled = std::ldexp(magnitude - whole, bits);  // exact: a power of two
  if (scaled != std::trunc(scaled)) return std::nullopt;
  // The fraction is scaled / 2^bits, that is scaled * 5^bits / 10^bits.
  constexpr auto kPowersOf5 = [] {
    std::array<std::uint64_t, 20> powers{};
    powers[0] = 1;
    for (std::size_t i = 1; i < powers.size(); ++i) powers[i] = powers[i - 1] * 5;
    return powers;
  }();
  return ShortFraction{static_cast<std::uint64_t>(whole),
                       static_cast<std::uint64_t>(scaled) * kPowersOf5[static_cast<std::size_t>(bits)]};
}

int decimalDigits(std::uint64_t n) {
  int digits = 1;
  while (n >= 10) {
    n /= 10;
    ++digits;
  }
  return digits;
}

// formatFixed of a value with a short binary fraction: written exactly from integers,
// without a general conversion.
std::optional<std::string> fixedOfShortFraction(double value, int decimals) {
  const auto parts = shortFractionOf(value, decimals);
  if (!parts) return std::nullopt;
  char buf[48];
  char* p = buf;
  if (std::signbit(value)) *p++ = '-';
  p = std::to_chars(p, buf + sizeof buf, parts->whole).ptr;
  *p++ = g_separator;
  char places[24];
  const char* end = std::to_chars(places, places + sizeof places, parts->places).ptr;
  for (auto i = end - places; i < decimals; ++i) *p++ = '0';
  p = std::copy(static_cast<const char*>(places), end, p);
  return std::string(buf, p);
}

std::string formatFixed(double value, int decimals) {
  if (!std::isfinite(value)) return formatNumber(value);
  if (auto text = fixedOfShortFraction(value, decimals)) return *std::move(text);
  // The largest double has 309 digits before the point.
  char buf[320 + 64];
  if (decimals > 64) decimals = 64;
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, decimals);
  (void)ec;
  return withSeparator(buf, end);
}

double readBackNumber(double value) {
  // A short binary fraction with at most 15 significant decimal digits: formatNumber
  // writes it exactly, so it reads back as itself.
  if (const auto parts = shortFractionOf(value, 16)) {
    // The sixteen places are the fraction's 2^16ths times 5^16: their trailing zeros are
    // the trailing zero bits of that count (below 16), each place beyond them is needed.
    const int zeros = parts->places == 0 ? 16 : std::countr_zero(parts->places);
    const int decimals = 16 - zeros;
    const int digits = parts->whole > 0 ? decimalDigits(parts->whole) + decimals
                                        : (decimals == 0 ? 0 : decimalDigits(parts->places) - zeros);
    if (digits <= 15) return value;
  }
  if (std::isfinite(value)) {
    char text[32];
    const auto [end, written] = std::to_chars(text, text + sizeof text, value, std::chars_format::general, 15);
    double read = 0;
    const auto [last, status] = std::from_chars(text, end, read);
    if (written == std::errc() && status == std::errc() && last == end) return read;
  }
  return parseNumber(formatNumber(value));
}

std::string formatPlain(double value) {
  if (!std::isfinite(value)) return formatNumber(value);
  // The smallest subnormal needs 324 decimals; the largest double 309 digits.
  char buf[400];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed);
  (void)ec;
  return withSeparator(buf, end);
}

}  // namespace orv
