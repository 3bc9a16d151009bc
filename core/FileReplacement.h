#pragma once
// A file replaced whole or not at all. The new content goes to a new file beside the
// target, which takes the target's place by a rename once it is complete and on disk;
// until then the target stays as it was, and a replacement dropped before commit() is
// removed. A symbolic link stays a link: the file it ends at is replaced. The new file
// gets the mode the target has (a new target the default mode), and a short name of its
// own, so that a target whose name is as long as the folder allows can be replaced too.

#include <string>
#include <system_error>

namespace orv {

class FileReplacement {
 public:
  // Creates the new file beside `target`. Throws std::system_error with the system's
  // reason: a missing folder (ENOENT), no permission (EACCES), a target that is a folder
  // (EISDIR), a chain of links that never ends at a file (ELOOP).
  explicit FileReplacement(const std::string& target);
  ~FileReplacement();
  FileReplacement(const FileReplacement&) = delete;
  FileReplacement& operator=(const FileReplacement&) = delete;

  // The new file, open for writing; its name serves writers that open a file by name.
  int descriptor() const { return fd_; }
  const std::string& path() const { return temp_; }

  // Flushes the new file to disk and renames it over the target. Throws
  // std::system_error, and the target stays as it was.
  void commit();

 private:
  std::string target_;  // the file a chain of links ends at
  std::string temp_;
  int fd_ = -1;
  bool committed_ = false;
};

// Why `fileName` could not be written, in words for the user: the folder that does not
// exist, or the system's own reason ("Permission denied", "No space left on device").
std::string writeFailureReason(const std::error_code& code, const std::string& fileName);

}  // namespace orv
