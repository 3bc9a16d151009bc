#pragma once
// A small INI file reader and writer that keeps every line it does not change byte for
// byte: other sections, keys, comments and blank lines. Section and key names match
// without regard to letter case. Inside values a line break is stored as "\n" and a
// backslash as "\\".

#include <string>
#include <string_view>
#include <vector>

namespace orv {

class IniFile {
 public:
  // Reads `path`; a missing file gives an empty document. A leading UTF-8 byte order
  // mark is skipped (and written back by save). Throws IoError "Could not read the
  // settings file "<path>"" when the file exists but cannot be read.
  explicit IniFile(std::string path);

  std::string readString(std::string_view section, std::string_view key,
                         std::string_view fallback = {}) const;
  void writeString(std::string_view section, std::string_view key, std::string_view value);

  // Writes the document atomically (a temporary file, then a rename), creating the
  // folder with its parents. A symbolic link stays: its target gets the new text. The
  // file keeps its mode. Throws IoError when the folder or file cannot be written; the
  // file's message gives the system's reason on its second line.
  void save() const;

  const std::string& path() const { return path_; }

 private:
  std::string path_;
  std::vector<std::string> lines_;
  bool byteOrderMark_ = false;
};

}  // namespace orv
