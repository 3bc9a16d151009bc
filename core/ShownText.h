#pragma once
// Texts from the file as the program shows them and writes them out. A file written by
// another program, or a damaged one, may hold bytes that are not UTF-8, or characters
// that an .xlsx (XML) cannot hold; they become U+FFFD, the replacement character, so the
// screen and every file written show the same text, and the file opens.

#include <string>

namespace orv {

// `bytes` with every sequence that is not UTF-8 replaced by U+FFFD, one for each
// maximal part of a sequence that could have been begun (as Unicode advises: "C3 28"
// gives U+FFFD "(", "ED A0 80", an encoded surrogate, three), and with the characters
// XML 1.0 refuses (the C0 controls but tab, line feed and carriage return; U+FFFE and
// U+FFFF) replaced as well. A clean text comes back unchanged, without a copy.
std::string shownText(std::string bytes);

}  // namespace orv
