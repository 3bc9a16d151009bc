#pragma once
// A file replaced whole or not at all. The new content goes to a new file beside the
// target, which takes the target's place by a rename once it is complete and on disk;
// until then the target stays as it was, and a replacement dropped before commit() is
// removed. A symbolic link stays a link: the file it ends at is replaced. The new file
// gets the mode the target has (a new target the default mode), and a short name of its
// own, so that a target whose name is as long as the folder allows can be replaced too.

#include <functional>
#include <string>
#include <string_view>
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

// Replaces `fileName` with what `write` puts into the new file (through its descriptor or
// its name), or leaves it as it was. A file the user may not write is not replaced, though
// the rename needs only the folder's permission. A failure of the system, here or a
// std::system_error from `write`, throws IoError "Could not write the file "<name>":
// <reason>"; anything else `write` throws goes on up as it is.
void replaceFile(const std::string& fileName, const std::function<void(const FileReplacement&)>& write);
// Replaces `fileName` with `content`, as replaceFile does.
void replaceFileContent(const std::string& fileName, std::string_view content);
// The message of a file that could not be written, for the reason given.
std::string writeFailureMessage(const std::string& fileName, const std::string& reason);

// Why `fileName` could not be written, in words for the user: the folder that does not
// exist, or the system's own reason ("Permission denied", "No space left on device").
std::string writeFailureReason(const std::error_code& code, const std::string& fileName);

}  // namespace orv
