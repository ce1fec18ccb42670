#pragma once
// Profile files on disk: reading a regular file whole, replacing one
// atomically through a temporary file beside it, and where a write goes.

#include <cstddef>
#include <ctime>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include <sys/stat.h>

namespace qb::ini {

// What identifies one version of a file: a cached parse serves while the
// file's stamp is unchanged.
struct FileStamp {
  dev_t device = 0;
  ino_t inode = 0;
  off_t size = 0;
  timespec modified{};
  // The change time moves on every write and cannot be set back by hand, so
  // it catches a same-size edit whose modification time was restored.
  timespec changed{};

  static FileStamp of(const struct stat& info) {
    return {info.st_dev, info.st_ino, info.st_size, info.st_mtim, info.st_ctim};
  }

  bool operator==(const FileStamp& other) const {
    return device == other.device && inode == other.inode && size == other.size &&
           modified.tv_sec == other.modified.tv_sec && modified.tv_nsec == other.modified.tv_nsec &&
           changed.tv_sec == other.changed.tv_sec && changed.tv_nsec == other.changed.tv_nsec;
  }
};

enum class ReadResult { ok, missing, failed };

// Reads a regular file whole; `info` is taken before reading, so a change made
// while reading shows as a different stamp next time.
ReadResult readRegularFile(const std::string& path, std::string& bytes, struct stat& info);

// Replaces the file at `path` with `bytes` through a temporary file in the
// same folder, so that readers see the old or the new file, never a torn one.
// `written` receives the identity of the new file. With `commit`, the complete
// new file replaces the old one only when `commit` returns true.
bool replaceFile(const std::string& path, std::string_view bytes, const std::optional<struct stat>& original,
                 struct stat& written, const std::function<bool()>& commit = {});

// Where a write goes: through symbolic links to the file they name, made or
// not, so that a link stays a link. Nothing for a loop of links.
std::optional<std::string> writeTarget(const std::string& path);

// True when the user may write the existing file at `path`, `info` its stat.
bool userMayWrite(const std::string& path, const struct stat& info);

// Removes the temporary copies that replaceFile left beside `target` when the
// program died in the middle of a write: exactly their names, regular files
// of this user, last changed before `before`. Returns how many went.
std::size_t removeStaleTemporaries(const std::string& target, const timespec& before);

} // namespace qb::ini
