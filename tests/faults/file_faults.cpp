// A preloaded library that stands between a program and the file calls that
// change a disk, inside one folder only: it kills the program at the Nth
// such call, counts them, makes the disk full or read-only while a control
// file says so, and makes one file unreadable.
//
// QB_FAULT_DIR     the folder whose files count
// QB_KILL_AT       the call (from 1) before which the program is killed
// QB_COUNT_FILE    where the number of calls is written at a normal exit
// QB_FAULT_FLAG    a file whose first byte makes the disk full ('f') or
//                  read-only ('r'); anything else or no file: a sound disk
// QB_UNREADABLE    a file whose opening fails as for a file of another user;
//                  with QB_FAULT_FLAG, only while its first byte is 'u'
// QB_EDIT_FILE     a file edited in place, as an editor saves, just before
// QB_EDIT_AT       the Nth sync in the folder (a save syncs its new copy,
//                  complete beside the old file, then the folder after its
//                  rename), to hold
// QB_EDIT_BYTES    the bytes of this file (none: the file is emptied)
// QB_CALL_LOG      a file each counted call is written to as it happens:
//                  "open NAME", "write NAME", "fsync NAME", "close NAME",
//                  "rename FROM TO", "unlink NAME", NAME relative to the
//                  folder ("." for the folder itself)

#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr int kMaxFd = 4096;
constexpr std::size_t kLongestName = 256;
bool g_tracked[kMaxFd];
bool g_writing[kMaxFd];
char g_names[kMaxFd][kLongestName]; // of the tracked descriptors, for the log
long g_calls = 0;

template <class F> F real(const char* name) {
  return reinterpret_cast<F>(::dlsym(RTLD_NEXT, name));
}

bool inFolder(const char* path) {
  const char* folder = std::getenv("QB_FAULT_DIR");
  if (!folder || !path) return false;
  const std::size_t length = std::strlen(folder);
  return std::strncmp(path, folder, length) == 0 && (path[length] == '/' || path[length] == '\0');
}

// The state the control file asks for, read with a raw system call.
char faultMode() {
  const char* flag = std::getenv("QB_FAULT_FLAG");
  if (!flag) return 0;
  const int fd = static_cast<int>(::syscall(SYS_openat, AT_FDCWD, flag, O_RDONLY | O_CLOEXEC));
  if (fd < 0) return 0;
  char mode = 0;
  if (::syscall(SYS_read, fd, &mode, 1) != 1) mode = 0;
  ::syscall(SYS_close, fd);
  return mode;
}

// A path as the log names it: relative to the folder.
const char* logged(const char* path) {
  const char* folder = std::getenv("QB_FAULT_DIR");
  if (!folder || !path) return "?";
  const char* rest = path + std::strlen(folder);
  return *rest == '/' ? rest + 1 : ".";
}

// Writes one line to the call log, with raw system calls.
void logCall(const char* call, const char* name, const char* other = nullptr) {
  const char* log = std::getenv("QB_CALL_LOG");
  if (!log) return;
  char line[3 * kLongestName];
  const int length = other ? std::snprintf(line, sizeof line, "%s %s %s\n", call, name, other)
                           : std::snprintf(line, sizeof line, "%s %s\n", call, name);
  if (length <= 0) return;
  const int fd =
      static_cast<int>(::syscall(SYS_openat, AT_FDCWD, log, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644));
  if (fd < 0) return;
  ::syscall(SYS_write, fd, line, std::min(static_cast<std::size_t>(length), sizeof line - 1));
  ::syscall(SYS_close, fd);
}

const char* nameOf(int fd) {
  return fd >= 0 && fd < kMaxFd ? g_names[fd] : "?";
}

// One call that changes the disk: the killing point is before it.
void counted() {
  ++g_calls;
  const char* killAt = std::getenv("QB_KILL_AT");
  if (killAt && std::atol(killAt) == g_calls) ::raise(SIGKILL);
}

bool tracked(int fd) {
  return fd >= 0 && fd < kMaxFd && g_tracked[fd];
}

bool writingFlags(int flags) {
  return (flags & (O_WRONLY | O_RDWR | O_CREAT | O_TRUNC)) != 0;
}

// -1 with errno set when the opening must fail; else 0.
int beforeOpen(const char* path, int flags) {
  const char* unreadable = std::getenv("QB_UNREADABLE");
  if (unreadable && path && std::strcmp(path, unreadable) == 0 &&
      (!std::getenv("QB_FAULT_FLAG") || faultMode() == 'u')) {
    errno = EACCES;
    return -1;
  }
  if (!inFolder(path) || !writingFlags(flags)) return 0;
  counted();
  logCall("open", logged(path));
  if (faultMode() == 'r') {
    errno = EROFS;
    return -1;
  }
  return 0;
}

int afterOpen(const char* path, int flags, int fd) {
  if (fd >= 0 && fd < kMaxFd) {
    g_tracked[fd] = inFolder(path);
    g_writing[fd] = g_tracked[fd] && writingFlags(flags);
    if (g_tracked[fd]) std::snprintf(g_names[fd], kLongestName, "%s", logged(path));
  }
  return fd;
}

int changingPath(const char* path, const char* call, const char* from = nullptr) {
  if (!inFolder(path)) return 0;
  counted();
  if (from)
    logCall(call, logged(from), logged(path));
  else
    logCall(call, logged(path));
  if (faultMode() == 'r') {
    errno = EROFS;
    return -1;
  }
  return 0;
}

long g_syncs = 0;

// An editor's save in place: the file emptied, then its new bytes written.
void editInPlace() {
  const char* file = std::getenv("QB_EDIT_FILE");
  const char* at = std::getenv("QB_EDIT_AT");
  if (!file || !at || std::atol(at) != ++g_syncs) return;
  const int fd = static_cast<int>(::syscall(SYS_openat, AT_FDCWD, file, O_WRONLY | O_TRUNC | O_CLOEXEC));
  if (fd < 0) return;
  const char* from = std::getenv("QB_EDIT_BYTES");
  const int source =
      from ? static_cast<int>(::syscall(SYS_openat, AT_FDCWD, from, O_RDONLY | O_CLOEXEC)) : -1;
  char chunk[4096];
  for (long got; source >= 0 && (got = ::syscall(SYS_read, source, chunk, sizeof chunk)) > 0;)
    ::syscall(SYS_write, fd, chunk, static_cast<std::size_t>(got));
  if (source >= 0) ::syscall(SYS_close, source);
  ::syscall(SYS_close, fd);
}

mode_t modeOf(int flags, va_list args) {
  return (flags & (O_CREAT | O_TMPFILE)) != 0 ? static_cast<mode_t>(va_arg(args, int)) : 0;
}

} // namespace

extern "C" {

int open(const char* path, int flags, ...) {
  va_list args;
  va_start(args, flags);
  const mode_t mode = modeOf(flags, args);
  va_end(args);
  if (beforeOpen(path, flags) != 0) return -1;
  return afterOpen(path, flags, real<int (*)(const char*, int, ...)>("open")(path, flags, mode));
}

int open64(const char* path, int flags, ...) {
  va_list args;
  va_start(args, flags);
  const mode_t mode = modeOf(flags, args);
  va_end(args);
  if (beforeOpen(path, flags) != 0) return -1;
  return afterOpen(path, flags, real<int (*)(const char*, int, ...)>("open64")(path, flags, mode));
}

int openat(int dirfd, const char* path, int flags, ...) {
  va_list args;
  va_start(args, flags);
  const mode_t mode = modeOf(flags, args);
  va_end(args);
  if (beforeOpen(path, flags) != 0) return -1;
  return afterOpen(path, flags,
                   real<int (*)(int, const char*, int, ...)>("openat")(dirfd, path, flags, mode));
}

ssize_t write(int fd, const void* bytes, size_t count) {
  if (tracked(fd) && g_writing[fd]) {
    counted();
    logCall("write", nameOf(fd));
    const char mode = faultMode();
    if (mode == 'f' || mode == 'r') {
      errno = mode == 'f' ? ENOSPC : EROFS;
      return -1;
    }
  }
  return real<ssize_t (*)(int, const void*, size_t)>("write")(fd, bytes, count);
}

int fsync(int fd) {
  if (tracked(fd)) {
    counted();
    logCall("fsync", nameOf(fd));
    editInPlace();
  }
  return real<int (*)(int)>("fsync")(fd);
}

// A read-only disk refuses a write before any is tried.
int faccessat(int dirfd, const char* path, int mode, int flags) noexcept {
  if (inFolder(path) && (mode & W_OK) != 0 && faultMode() == 'r') {
    errno = EROFS;
    return -1;
  }
  return real<int (*)(int, const char*, int, int)>("faccessat")(dirfd, path, mode, flags);
}

int fchmod(int fd, mode_t mode) noexcept {
  if (tracked(fd)) counted();
  return real<int (*)(int, mode_t)>("fchmod")(fd, mode);
}

int close(int fd) {
  if (tracked(fd) && g_writing[fd]) {
    counted();
    logCall("close", nameOf(fd));
  }
  if (fd >= 0 && fd < kMaxFd) g_tracked[fd] = g_writing[fd] = false;
  return real<int (*)(int)>("close")(fd);
}

int rename(const char* from, const char* to) noexcept {
  if (changingPath(to, "rename", from) != 0) return -1;
  return real<int (*)(const char*, const char*)>("rename")(from, to);
}

int renameat2(int fromFolder, const char* from, int toFolder, const char* to, unsigned flags) noexcept {
  if (changingPath(to, "rename", from) != 0) return -1;
  return real<int (*)(int, const char*, int, const char*, unsigned)>("renameat2")(fromFolder, from, toFolder,
                                                                                  to, flags);
}

int unlink(const char* path) noexcept {
  if (changingPath(path, "unlink") != 0) return -1;
  return real<int (*)(const char*)>("unlink")(path);
}

int remove(const char* path) noexcept {
  if (changingPath(path, "unlink") != 0) return -1;
  return real<int (*)(const char*)>("remove")(path);
}

int mkdir(const char* path, mode_t mode) noexcept {
  if (changingPath(path, "mkdir") != 0) return -1;
  return real<int (*)(const char*, mode_t)>("mkdir")(path, mode);
}

} // extern "C"

namespace {

// The number of calls, for the test to kill at each of them in turn.
__attribute__((destructor)) void writeCount() {
  const char* file = std::getenv("QB_COUNT_FILE");
  if (!file) return;
  char text[32];
  const int length = std::snprintf(text, sizeof text, "%ld\n", g_calls);
  const int fd = static_cast<int>(::syscall(SYS_openat, AT_FDCWD, file, O_WRONLY | O_CREAT | O_TRUNC, 0644));
  if (fd < 0) return;
  ::syscall(SYS_write, fd, text, static_cast<size_t>(length));
  ::syscall(SYS_close, fd);
}

} // namespace
