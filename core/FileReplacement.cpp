#include "core/FileReplacement.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <optional>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

#include "core/Errors.h"

namespace fs = std::filesystem;

namespace orv {
namespace {

[[noreturn]] void failWith(int error) { throw std::system_error(error, std::generic_category()); }

// The file a chain of symbolic links ends at (the path itself when it is no link); it
// may not exist yet. Nothing for a chain that does not end.
std::optional<std::string> linkTarget(const std::string& path) {
  fs::path p(path);
  for (int hops = 0; hops < 40; ++hops) {
    std::error_code ec;
    if (!fs::is_symlink(fs::symlink_status(p, ec))) return p.string();
    const fs::path next = fs::read_symlink(p, ec);
    if (ec) return std::nullopt;
    p = next.is_absolute() ? next : p.parent_path() / next;
  }
  return std::nullopt;
}

}  // namespace

std::string writeFailureReason(const std::error_code& code, const std::string& fileName) {
  if (code == std::errc::no_such_file_or_directory)
    return "the folder \"" + fs::path(fileName).parent_path().string() + "\" does not exist";
  return code.message();
}

std::string writeFailureMessage(const std::string& fileName, const std::string& reason) {
  return "Could not write the file \"" + fileName + "\": " + reason;
}

void replaceFile(const std::string& fileName, const std::function<void(const FileReplacement&)>& write) {
  try {
    FileReplacement file(fileName);
    if (::access(fileName.c_str(), W_OK) != 0 && errno != ENOENT) failWith(errno);
    write(file);
    file.commit();
  } catch (const std::system_error& e) {
    throw IoError(writeFailureMessage(fileName, writeFailureReason(e.code(), fileName)));
  }
}

void replaceFileContent(const std::string& fileName, std::string_view content) {
  replaceFile(fileName, [content](const FileReplacement& file) {
    for (std::size_t done = 0; done < content.size();) {
      const ssize_t n = ::write(file.descriptor(), content.data() + done, content.size() - done);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) failWith(errno);
      done += static_cast<std::size_t>(n);
    }
  });
}

FileReplacement::FileReplacement(const std::string& target) {
  const std::optional<std::string> file = linkTarget(target);
  if (!file) failWith(ELOOP);
  target_ = *file;
  struct stat old {};
  const bool exists = ::stat(target_.c_str(), &old) == 0;
  if (exists && S_ISDIR(old.st_mode)) failWith(EISDIR);
  // The new file lives in the target's folder, so the rename stays atomic. Its name is
  // short whatever the target's: every name the folder takes, up to the last byte it
  // allows, can be replaced. It is of this process and created exclusively, so that no
  // other writer and no file already there is ever taken for it.
  const fs::path folder = fs::path(target_).parent_path();
  for (int n = 0; fd_ < 0; ++n) {
    temp_ = (folder / (".orvalstrand-" + std::to_string(::getpid()) + "-" + std::to_string(n) + ".tmp")).string();
    fd_ = ::open(temp_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
    if (fd_ < 0 && (errno != EEXIST || n == 99)) failWith(errno);
  }
  if (exists && ::fchmod(fd_, old.st_mode & 07777) != 0) {
    const int error = errno;
    ::close(fd_);
    ::unlink(temp_.c_str());
    failWith(error);
  }
}

FileReplacement::~FileReplacement() {
  if (fd_ >= 0) ::close(fd_);
  if (!committed_) ::unlink(temp_.c_str());
}

void FileReplacement::commit() {
  // A full disk may show only now, when the data reach it.
  const int synced = ::fsync(fd_) == 0 ? 0 : errno;
  const int closed = ::close(fd_) == 0 ? 0 : errno;
  fd_ = -1;
  if (synced || closed) failWith(synced ? synced : closed);
  // The rename is atomic: whatever happens to the system afterwards, the folder holds the
  // old file or the new one, whole (so the folder itself is not flushed as well).
  if (std::rename(temp_.c_str(), target_.c_str()) != 0) failWith(errno);
  committed_ = true;
}

}  // namespace orv
