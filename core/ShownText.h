#pragma once
// Texts from the file as the program shows them and writes them out. A file written by
// another program, or a damaged one, may hold bytes that are not UTF-8, or characters
// that an .xlsx (XML) cannot hold; they become U+FFFD, the replacement character, so the
// screen and every file written show the same text, and the file opens.

#include <cstddef>
#include <string>
#include <string_view>

namespace orv {

// `bytes` with each byte that is not part of well-formed UTF-8 replaced by U+FFFD, as Qt
// reads such bytes for the screen ("C3 28" gives U+FFFD "(", "ED A0 80", an encoded
// surrogate, three), and with the characters XML 1.0 refuses (the C0 controls but tab,
// line feed and carriage return; U+FFFE and U+FFFF) replaced as well. A clean text comes
// back unchanged, without a copy.
std::string shownText(std::string bytes);

// The length of the well-formed UTF-8 sequence that starts `text` with a byte of 0x80 or
// more; 0 where there is none (a stray continuation byte, an overlong form, a surrogate,
// beyond U+10FFFF, or cut short).
std::size_t utf8SequenceLength(std::string_view text);

}  // namespace orv
