#include "platform/profile_files.h"

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <random>

#include <fcntl.h>
#include <unistd.h>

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

constexpr std::string_view suffixLetters = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
constexpr std::size_t suffixLength = 6;

// The name of a temporary copy of the file `name`: `.NAME.XXXXXX`.
std::string temporaryName(std::string_view name, std::string_view suffix) {
  return std::string(".").append(name).append(".").append(suffix);
}

bool isTemporaryName(std::string_view entry, std::string_view name) {
  const std::string prefix = temporaryName(name, "");
  if (entry.size() != prefix.size() + suffixLength || !entry.starts_with(prefix)) return false;
  return entry.substr(prefix.size()).find_first_not_of(suffixLetters) == std::string_view::npos;
}

// Creates a new temporary copy of `name` in `folder` with a random suffix.
// The kernel applies the umask to `mode`, as for any plain create.
int createTemporary(const std::filesystem::path& folder, const std::string& name, mode_t mode,
                    std::string& temporary) {
  static constexpr std::string_view letters = suffixLetters;
  // Unpredictable enough for a name that O_EXCL guards anyway; a clock seed
  // cannot fail the way a random device can.
  thread_local std::mt19937_64 random{
      static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()) ^
      (static_cast<std::uint64_t>(::getpid()) << 32)};
  std::uniform_int_distribution<std::size_t> pick(0, letters.size() - 1);
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string suffix(suffixLength, ' ');
    for (char& c : suffix) {
      c = letters[pick(random)];
    }
    temporary = (folder / temporaryName(name, suffix)).string();
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd >= 0 || errno != EEXIST) {
      return fd;
    }
  }
  return -1;
}

} // namespace

ReadResult readRegularFile(const std::string& path, std::string& bytes, struct stat& info) {
  // Not blocking: a FIFO put in the file's place must not hang the opening;
  // it is then refused as anything but a regular file is.
  FileDescriptor file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (file.get() < 0) {
    return errno == ENOENT || errno == ENOTDIR ? ReadResult::missing : ReadResult::failed;
  }
  if (::fstat(file.get(), &info) != 0 || !S_ISREG(info.st_mode)) {
    return ReadResult::failed;
  }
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

bool replaceFile(const std::string& path, std::string_view bytes, const std::optional<struct stat>& original,
                 struct stat& written, const std::function<bool()>& commit) {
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
    if (original->st_uid != ::geteuid() || original->st_gid != ::getegid()) {
      if (::fchown(file.get(), original->st_uid, original->st_gid) != 0) {
        // Only a privileged writer may hand the file back to its owner; the
        // new contents matter more than the owner, so go on.
      }
    }
    // The old file's bits exactly, whatever the umask.
    if (::fchmod(file.get(), original->st_mode & 07777) != 0) {
      return fail();
    }
  }
  if (!writeAll(file.get(), bytes) || ::fsync(file.get()) != 0 || ::fstat(file.get(), &written) != 0 ||
      !file.close()) {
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

bool userMayWrite(const std::string& path, const struct stat& info) {
  // A file with no write bit at all is protected even from a user whom the
  // system would let write it (root), as editors treat it.
  return (info.st_mode & 0222) != 0 && ::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) == 0;
}

std::size_t removeStaleTemporaries(const std::string& target, const timespec& before) {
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
    const bool older = info.st_mtim.tv_sec < before.tv_sec ||
                       (info.st_mtim.tv_sec == before.tv_sec && info.st_mtim.tv_nsec < before.tv_nsec);
    if (older && ::unlink(entry.c_str()) == 0) ++removed;
  }
  return removed;
}

} // namespace qb::ini
