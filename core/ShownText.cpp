#include "core/ShownText.h"

namespace orv {
namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD

// A byte that can stand in a text as it is: printable ASCII, tab, line feed, carriage
// return.
bool isPlain(unsigned char b) { return (b >= 0x20 && b < 0x80) || b == '\t' || b == '\n' || b == '\r'; }

// U+FFFE and U+FFFF, which XML refuses although they are well-formed.
bool isNonCharacterForXml(std::string_view sequence) {
  return sequence == "\xEF\xBF\xBE" || sequence == "\xEF\xBF\xBF";
}

}  // namespace

std::size_t utf8SequenceLength(std::string_view text) {
  const auto at = [&](std::size_t i) { return static_cast<unsigned char>(i < text.size() ? text[i] : 0); };
  const unsigned char lead = at(0);
  // The range of the second byte, narrower than a continuation's after some leads.
  unsigned char low = 0x80, high = 0xBF;
  std::size_t length = 0;
  if (lead >= 0xC2 && lead <= 0xDF) length = 2;
  else if (lead >= 0xE0 && lead <= 0xEF) length = 3;
  else if (lead >= 0xF0 && lead <= 0xF4) length = 4;
  else return 0;
  if (lead == 0xE0) low = 0xA0;
  if (lead == 0xED) high = 0x9F;
  if (lead == 0xF0) low = 0x90;
  if (lead == 0xF4) high = 0x8F;
  if (at(1) < low || at(1) > high) return 0;
  for (std::size_t i = 2; i < length; ++i)
    if ((at(i) & 0xC0) != 0x80) return 0;
  return length;
}

std::string shownText(std::string text) {
  std::size_t i = 0;
  while (i < text.size() && isPlain(static_cast<unsigned char>(text[i]))) ++i;
  if (i == text.size()) return text;  // the usual case: plain text

  const std::string_view bytes = text;
  std::string out(bytes.substr(0, i));
  out.reserve(bytes.size() + 8);
  while (i < bytes.size()) {
    const auto b = static_cast<unsigned char>(bytes[i]);
    if (isPlain(b)) {
      out += static_cast<char>(b);
      ++i;
      continue;
    }
    const std::size_t length = b < 0x80 ? 0 : utf8SequenceLength(bytes.substr(i));  // 0: a C0 control
    const std::string_view piece = bytes.substr(i, length);
    out += length > 0 && !isNonCharacterForXml(piece) ? piece : kReplacement;
    i += length > 0 ? length : 1;
  }
  return out;
}

}  // namespace orv
