#include "core/IniFile.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <optional>
#include <strings.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

#include "core/Errors.h"
#include "core/FileReplacement.h"

namespace fs = std::filesystem;

namespace orv {
namespace {

// Some editors start a UTF-8 file with this mark; it is kept when the file is written.
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

bool sameName(std::string_view a, std::string_view b) {
  return a.size() == b.size() && strncasecmp(a.data(), b.data(), a.size()) == 0;
}

// The section name of a "[name]" line.
std::optional<std::string_view> sectionOf(std::string_view line) {
  line = trim(line);
  if (line.size() >= 2 && line.front() == '[' && line.back() == ']') return trim(line.substr(1, line.size() - 2));
  return std::nullopt;
}

bool isComment(std::string_view line) {
  line = trim(line);
  return line.empty() || line.front() == ';' || line.front() == '#';
}

// The key and the raw value of a "key=value" line.
std::optional<std::pair<std::string_view, std::string_view>> entryOf(std::string_view line) {
  if (isComment(line)) return std::nullopt;
  auto eq = line.find('=');
  if (eq == std::string_view::npos) return std::nullopt;
  return std::pair{trim(line.substr(0, eq)), trim(line.substr(eq + 1))};
}

// A line break is stored as "\n" and a backslash as "\\", so that a value such as the
// path "/data/a\new.db" reads back as it was written.
std::string escape(std::string_view value) {
  std::string out;
  for (char c : value) {
    if (c == '\n') out += "\\n";
    else if (c == '\\') out += "\\\\";
    else if (c != '\r') out += c;
  }
  return out;
}

// Any other backslash, as a hand-edited file may have it, stays as it stands.
std::string unescape(std::string_view value) {
  std::string out;
  for (size_t i = 0; i < value.size(); ++i) {
    const char next = i + 1 < value.size() ? value[i + 1] : '\0';
    if (value[i] == '\\' && (next == 'n' || next == '\\')) {
      out += next == 'n' ? '\n' : '\\';
      ++i;
    } else {
      out += value[i];
    }
  }
  return out;
}

// An existing file that cannot be read must not look like an empty one: the next save
// would put a file with only [Locations] in its place.
[[noreturn]] void failToRead(const std::string& path) {
  throw IoError("Could not read the settings file \"" + path + "\"");
}

// The whole file, or nothing when there is no file.
std::optional<std::string> readWhole(const std::string& path) {
  // O_NONBLOCK, so that a FIFO in the file's place cannot hang the program.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    if (errno == ENOENT || errno == ENOTDIR) return std::nullopt;
    failToRead(path);
  }
  std::string text;
  struct stat st {};
  bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  char buffer[8192];
  while (ok) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n > 0) text.append(buffer, static_cast<size_t>(n));
    else if (n == 0) break;
    else ok = errno == EINTR;
  }
  ::close(fd);
  if (!ok) failToRead(path);
  return text;
}

// Throws std::system_error with the system's reason.
void writeAll(int fd, std::string_view text) {
  while (!text.empty()) {
    const ssize_t n = ::write(fd, text.data(), text.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) throw std::system_error(n < 0 ? errno : EIO, std::generic_category());
    text.remove_prefix(static_cast<size_t>(n));
  }
}

}  // namespace

IniFile::IniFile(std::string path) : path_(std::move(path)) {
  std::optional<std::string> text = readWhole(path_);
  if (!text) return;
  std::string_view rest = *text;
  if (rest.starts_with(kByteOrderMark)) {
    byteOrderMark_ = true;
    rest.remove_prefix(kByteOrderMark.size());
  }
  while (!rest.empty()) {
    const size_t end = rest.find('\n');
    lines_.emplace_back(rest.substr(0, end));
    if (end == std::string_view::npos) break;
    rest.remove_prefix(end + 1);
  }
}

std::string IniFile::readString(std::string_view section, std::string_view key,
                                std::string_view fallback) const {
  bool inSection = false;
  for (const auto& line : lines_) {
    if (auto s = sectionOf(line)) {
      inSection = sameName(*s, section);
      continue;
    }
    if (!inSection) continue;
    if (auto e = entryOf(line); e && sameName(e->first, key)) return unescape(e->second);
  }
  return std::string(fallback);
}

void IniFile::writeString(std::string_view section, std::string_view key, std::string_view value) {
  const std::string entry = std::string(key) + "=" + escape(value);
  bool inSection = false;
  std::optional<size_t> sectionEnd;  // index after the last non-blank line of the section
  for (size_t i = 0; i < lines_.size(); ++i) {
    if (auto s = sectionOf(lines_[i])) {
      if (inSection) break;
      inSection = sameName(*s, section);
      if (inSection) sectionEnd = i + 1;
      continue;
    }
    if (!inSection) continue;
    if (auto e = entryOf(lines_[i]); e && sameName(e->first, key)) {
      lines_[i] = entry;
      return;
    }
    if (!trim(lines_[i]).empty()) sectionEnd = i + 1;
  }
  if (sectionEnd) {
    lines_.insert(lines_.begin() + static_cast<long>(*sectionEnd), entry);
    return;
  }
  if (!lines_.empty() && !trim(lines_.back()).empty()) lines_.emplace_back();
  std::string header = "[";  // built piece by piece: GCC 12 takes "[" + ... for an overlapping copy
  header.append(section).append("]");
  lines_.push_back(std::move(header));
  lines_.push_back(entry);
}

void IniFile::save() const {
  const fs::path file(path_);
  const fs::path dir = file.parent_path();
  std::error_code ec;
  if (!dir.empty() && !fs::is_directory(dir, ec)) {
    fs::create_directories(dir, ec);
    if (ec || !fs::is_directory(dir, ec)) throw IoError("Could not create directory \"" + dir.string() + "\"");
  }
  std::string text = byteOrderMark_ ? std::string(kByteOrderMark) : std::string();
  for (const auto& line : lines_) {
    text += line;
    text += '\n';
  }
  try {
    FileReplacement replacement(path_);
    writeAll(replacement.descriptor(), text);
    replacement.commit();
  } catch (const std::system_error& e) {
    throw IoError("Could not write the settings file \"" + path_ + "\"\n" + writeFailureReason(e.code(), path_));
  }
}

}  // namespace orv
