#include "core/IniFile.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <strings.h>
#include <unistd.h>

#include "core/Errors.h"

namespace fs = std::filesystem;

namespace orv {
namespace {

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

}  // namespace

IniFile::IniFile(std::string path) : path_(std::move(path)) {
  std::ifstream in(path_, std::ios::binary);
  std::string line;
  while (std::getline(in, line)) lines_.push_back(line);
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
  lines_.push_back("[" + std::string(section) + "]");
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
  const std::string temp = path_ + ".tmp";
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    for (const auto& line : lines_) out << line << '\n';
    out.flush();
    if (!out) {
      ::unlink(temp.c_str());
      throw IoError("Could not write the settings file \"" + path_ + "\"");
    }
  }
  if (std::rename(temp.c_str(), path_.c_str()) != 0) {
    ::unlink(temp.c_str());
    throw IoError("Could not write the settings file \"" + path_ + "\"");
  }
}

}  // namespace orv
