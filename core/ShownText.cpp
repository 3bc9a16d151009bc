#include "core/ShownText.h"

#include <string_view>

namespace orv {
namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD

bool isContinuation(unsigned char b) { return (b & 0xC0) == 0x80; }

// A byte that can stand in a text as it is: printable ASCII, tab, line feed, carriage
// return.
bool isPlain(unsigned char b) { return (b >= 0x20 && b < 0x80) || b == '\t' || b == '\n' || b == '\r'; }

// The length of the UTF-8 sequence at `s` (at least 1), and whether it is whole and
// well-formed; a broken one ends before the first byte that cannot continue it. The
// second byte's range rules out overlong forms, surrogates and values beyond U+10FFFF.
struct Sequence {
  std::size_t length;
  bool valid;
};
Sequence sequenceAt(std::string_view s) {
  const auto b0 = static_cast<unsigned char>(s[0]);
  std::size_t need;
  unsigned char low = 0x80, high = 0xBF;  // the range of the second byte
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    need = 2;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    need = 3;
    if (b0 == 0xE0) low = 0xA0;
    if (b0 == 0xED) high = 0x9F;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    need = 4;
    if (b0 == 0xF0) low = 0x90;
    if (b0 == 0xF4) high = 0x8F;
  } else {
    return {1, false};  // a continuation byte, C0, C1, F5..FF
  }
  for (std::size_t i = 1; i < need; ++i) {
    if (i >= s.size()) return {i, false};
    const auto b = static_cast<unsigned char>(s[i]);
    if (i == 1 ? (b < low || b > high) : !isContinuation(b)) return {i, false};
  }
  return {need, true};
}

// U+FFFE and U+FFFF, which XML refuses although they are well-formed.
bool isNonCharacterForXml(std::string_view sequence) {
  return sequence == "\xEF\xBF\xBE" || sequence == "\xEF\xBF\xBF";
}

}  // namespace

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
    if (b < 0x80) {  // a C0 control XML cannot hold
      out += kReplacement;
      ++i;
      continue;
    }
    const Sequence seq = sequenceAt(bytes.substr(i));
    const std::string_view piece = bytes.substr(i, seq.length);
    out += seq.valid && !isNonCharacterForXml(piece) ? piece : kReplacement;
    i += seq.length;
  }
  return out;
}

}  // namespace orv
