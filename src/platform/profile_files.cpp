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

// Creates a new file `.NAME.XXXXXX` in `folder` with a random suffix. The
// kernel applies the umask to `mode`, as for any plain create.
int createTemporary(const std::filesystem::path& folder, const std::string& name, mode_t mode,
                    std::string& temporary) {
  static constexpr std::string_view letters =
      "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  // Unpredictable enough for a name that O_EXCL guards anyway; a clock seed
  // cannot fail the way a random device can.
  thread_local std::mt19937_64 random{
      static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()) ^
      (static_cast<std::uint64_t>(::getpid()) << 32)};
  std::uniform_int_distribution<std::size_t> pick(0, letters.size() - 1);
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string suffix(6, ' ');
    for (char& c : suffix) {
      c = letters[pick(random)];
    }
    temporary = (folder / ("." + name + "." + suffix)).string();
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd >= 0 || errno != EEXIST) {
      return fd;
    }
  }
  return -1;
}

} // namespace

ReadResult readRegularFile(const std::string& path, std::string& bytes, struct stat& info) {
  FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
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
                 struct stat& written) {
  const std::filesystem::path target(path);
  const std::filesystem::path folder =
      target.has_parent_path() ? target.parent_path() : std::filesystem::path(".");
  std::string temporary;
  FileDescriptor file(createTemporary(folder, target.filename().string(), 0666, temporary));
  if (file.get() < 0) {
    return false; // missing, read-only or not a folder: nothing was created
  }
  const auto fail = [&temporary] {
    ::unlink(temporary.c_str());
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
  if (::rename(temporary.c_str(), path.c_str()) != 0) {
    return fail();
  }
  // Make the rename itself durable; the new file is in place either way.
  FileDescriptor folderFd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (folderFd.get() >= 0) {
    ::fsync(folderFd.get());
  }
  return true;
}

std::string writeTarget(const std::string& path) {
  struct stat info {};
  if (::lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode)) {
    std::error_code error;
    const std::filesystem::path resolved = std::filesystem::canonical(path, error);
    if (!error) {
      return resolved.string();
    }
  }
  return path;
}

} // namespace qb::ini
