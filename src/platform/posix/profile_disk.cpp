#include "platform/profile_files.h"

#include <cerrno>
#include <cstdint>
#include <filesystem>

#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include "platform/values.h"

namespace qb::ini {

namespace {

class FileDescriptor {
public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  ~FileDescriptor() {
    if (fd_ >= 0) {
      ::close(fd_);
    }
  }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  int get() const { return fd_; }
  // Closes now so that a failing close can be seen.
  bool close() {
    const int fd = fd_;
    fd_ = -1;
    return ::close(fd) == 0;
  }

private:
  int fd_;
};

bool writeAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t put = ::write(fd, bytes.data(), bytes.size());
    if (put < 0 && errno == EINTR) {
      continue;
    }
    if (put <= 0) {
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(put));
  }
  return true;
}

// Creates a new temporary copy of `name` in `folder` with a random suffix.
// The kernel applies the umask to `mode`, as for any plain create.
int createTemporary(const std::filesystem::path& folder, const std::string& name, mode_t mode,
                    std::string& temporary) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    temporary =
        (folder / temporaryName(name, temporarySuffix(static_cast<std::uint64_t>(::getpid())))).string();
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd >= 0 || errno != EEXIST) {
      return fd;
    }
  }
  return -1;
}

std::int64_t nanoseconds(const timespec& time) {
  return static_cast<std::int64_t>(time.tv_sec) * 1'000'000'000 + time.tv_nsec;
}

FileStamp stampOf(const struct stat& info) {
  return {static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino),
          static_cast<std::int64_t>(info.st_size), nanoseconds(info.st_mtim), nanoseconds(info.st_ctim)};
}

} // namespace

FileStatus fileStatus(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) {
    return {errno == ENOENT || errno == ENOTDIR ? FileKind::missing : FileKind::failed, {}, 0, 0, 0, errno};
  }
  const bool regular = S_ISREG(info.st_mode);
  return {
      regular ? FileKind::regular : FileKind::other, stampOf(info),
      static_cast<std::uint32_t>(info.st_mode),      static_cast<std::uint32_t>(info.st_uid),
      static_cast<std::uint32_t>(info.st_gid),       regular ? 0 : (S_ISDIR(info.st_mode) ? EISDIR : EINVAL)};
}

std::int64_t currentFileTime() {
  timespec now{};
  ::clock_gettime(CLOCK_REALTIME, &now);
  return nanoseconds(now);
}

ReadResult readRegularFile(const std::string& path, std::string& bytes, FileStamp& stamp) {
  struct stat info {};
  // Not blocking: a FIFO put in the file's place must not hang the opening;
  // it is then refused as anything but a regular file is.
  FileDescriptor file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (file.get() < 0) {
    return errno == ENOENT || errno == ENOTDIR ? ReadResult::missing : ReadResult::failed;
  }
  if (::fstat(file.get(), &info) != 0 || !S_ISREG(info.st_mode)) {
    return ReadResult::failed;
  }
  stamp = stampOf(info);
  bytes.clear();
  bytes.reserve(static_cast<std::size_t>(info.st_size));
  char chunk[65536];
  for (;;) {
    const ssize_t got = ::read(file.get(), chunk, sizeof chunk);
    if (got < 0 && errno == EINTR) {
      continue;
    }
    if (got < 0) {
      return ReadResult::failed;
    }
    if (got == 0) {
      return ReadResult::ok;
    }
    bytes.append(chunk, static_cast<std::size_t>(got));
  }
}

bool replaceFile(const std::string& path, std::string_view bytes, const std::optional<FileStatus>& original,
                 FileStamp& written, const std::function<bool()>& unchanged,
                 const std::function<bool()>& commit) {
  const std::filesystem::path target(path);
  const std::filesystem::path folder =
      target.has_parent_path() ? target.parent_path() : std::filesystem::path(".");
  std::string temporary;
  FileDescriptor file(createTemporary(folder, target.filename().string(), 0666, temporary));
  if (file.get() < 0) {
    return false; // missing, read-only or not a folder: nothing was created
  }
  // The caller learns from errno why the write failed; the clean-up keeps it.
  const auto fail = [&temporary] {
    const int error = errno;
    ::unlink(temporary.c_str());
    errno = error;
    return false;
  };
  if (original) {
    if (original->owner != ::geteuid() || original->group != ::getegid()) {
      if (::fchown(file.get(), original->owner, original->group) != 0) {
        // Only a privileged writer may hand the file back to its owner; the
        // new contents matter more than the owner, so go on.
      }
    }
    // The old file's bits exactly, whatever the umask.
    if (::fchmod(file.get(), original->mode & 07777) != 0) {
      return fail();
    }
  }
  struct stat info {};
  if (!writeAll(file.get(), bytes) || ::fsync(file.get()) != 0 || ::fstat(file.get(), &info) != 0 ||
      !file.close()) {
    return fail();
  }
  written = stampOf(info);
  if (unchanged && !unchanged()) {
    errno = kChangedUnderWrite;
    return fail();
  }
  if (commit && !commit()) {
    errno = ECANCELED;
    return fail();
  }
  if (::rename(temporary.c_str(), path.c_str()) != 0) {
    // Once `commit` has run, the new file may be the only copy of what it
    // holds (the caller may have removed another file): keep it.
    if (commit) {
      return false;
    }
    return fail();
  }
  // Make the rename itself durable; the new file is in place either way.
  FileDescriptor folderFd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (folderFd.get() >= 0) {
    ::fsync(folderFd.get());
  }
  return true;
}

std::optional<std::string> writeTarget(const std::string& path) {
  // Followed by hand, so that a link to a file not made yet still counts.
  std::filesystem::path current(path);
  for (int hop = 0; hop < 40; ++hop) {
    struct stat info {};
    if (::lstat(current.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return current.string();
    std::error_code error;
    const std::filesystem::path next = std::filesystem::read_symlink(current, error);
    if (error) return std::nullopt;
    current = next.is_absolute() ? next : current.parent_path() / next;
  }
  return std::nullopt; // a loop of links
}

bool userMayWrite(const std::string& path, const FileStatus& status) {
  // A file with no write bit at all is protected even from a user whom the
  // system would let write it (root), as editors treat it.
  if ((status.mode & 0222) == 0) {
    errno = EACCES;
    return false;
  }
  return ::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) == 0;
}

std::size_t removeStaleTemporaries(const std::string& target, std::int64_t before) {
  const std::filesystem::path file(target);
  const std::filesystem::path folder =
      file.has_parent_path() ? file.parent_path() : std::filesystem::path(".");
  const std::string name = file.filename().string();
  std::size_t removed = 0;
  std::error_code error;
  for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    const std::filesystem::path entry = it->path();
    if (!isTemporaryName(entry.filename().string(), name)) continue;
    struct stat info {};
    if (::lstat(entry.c_str(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != ::geteuid()) continue;
    if (nanoseconds(info.st_mtim) < before && ::unlink(entry.c_str()) == 0) ++removed;
  }
  return removed;
}

// The texts are UTF-8 on disk as they are inside.
std::string textOfCodePageFile(std::string bytes) {
  return bytes;
}

std::optional<std::string> codePageFileOfText(std::string text) {
  return text;
}

std::string firstCodePageBytes(std::string_view text, std::size_t maxBytes) {
  return firstBytes(text, maxBytes);
}

} // namespace qb::ini
