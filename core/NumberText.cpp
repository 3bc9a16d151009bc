#include "core/NumberText.h"

#include <charconv>
#include <cmath>

#include "core/Errors.h"

namespace orv {
namespace {

char g_separator = '.';

std::string withSeparator(std::string text) {
  if (g_separator != '.')
    for (char& c : text)
      if (c == '.') c = g_separator;
  return text;
}

std::string fixedTrimmed(double value, int decimals) {
  char buf[400];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, decimals);
  if (ec != std::errc()) return formatNumber(value);
  std::string text(buf, end);
  if (text.find('.') != std::string::npos) {
    while (!text.empty() && text.back() == '0') text.pop_back();
    if (!text.empty() && text.back() == '.') text.pop_back();
  }
  if (text == "-0") text = "0";
  return withSeparator(text);
}

}  // namespace

char decimalSeparator() { return g_separator; }
void setDecimalSeparator(char separator) { g_separator = separator; }

std::string formatNumber(double value) {
  if (std::isnan(value)) return "Nan";
  if (std::isinf(value)) return value > 0 ? "+Inf" : "-Inf";
  char buf[64];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::general, 15);
  (void)ec;
  return withSeparator(std::string(buf, end));
}

std::optional<double> tryParseNumber(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  if (text.empty()) return std::nullopt;
  if (text == "Nan" || text == "NaN" || text == "nan") return std::nan("");
  if (text == "+Inf" || text == "Inf" || text == "inf") return HUGE_VAL;
  if (text == "-Inf" || text == "-inf") return -HUGE_VAL;
  std::string plain(text);
  if (g_separator != '.') {
    if (plain.find('.') != std::string::npos) return std::nullopt;
    for (char& c : plain)
      if (c == g_separator) c = '.';
  } else if (plain.find(',') != std::string::npos) {
    return std::nullopt;
  }
  const char* first = plain.data();
  if (*first == '+') ++first;
  double value = 0;
  auto [end, ec] = std::from_chars(first, plain.data() + plain.size(), value);
  if (ec == std::errc::result_out_of_range) {
    // from_chars leaves the value alone on overflow; the text still names a number.
    return std::nullopt;
  }
  if (ec != std::errc() || end != plain.data() + plain.size()) return std::nullopt;
  return value;
}

double parseNumber(std::string_view text) {
  if (auto v = tryParseNumber(text)) return *v;
  throw ConvertError("\"" + std::string(text) + "\" is an invalid float");
}

std::string formatAmount(double value) { return fixedTrimmed(value, 4); }

std::string formatShare(double value) { return fixedTrimmed(value, 2) + " %"; }

}  // namespace orv
