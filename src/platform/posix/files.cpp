/*
 * Gives the bar its file operations on POSIX systems: wildcard matching and deletion, copies that
 * reach the disk whole, renames that never replace a file, lookups that ignore case, and
 * environment variables. The constructor records the clock at creation, and olderFiles compares
 * each file's status-change time against that moment. copyFile and rename both finish by syncing
 * the destination's folder through syncFolderOf, so the new name is on the disk as well.
 * deleteMatching collects names with matchesWildcard, which compares whole UTF-8 characters.
 */
#include "platform/posix/files.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <vector>

#include "platform/posix/descriptor.h"
#include "platform/values.h"

namespace qb {

namespace {

namespace fs = std::filesystem;

// The size of copyFile's stack buffer, and so the most bytes each read asks for.
constexpr std::size_t kCopyBlock = 32000;

// Splits UTF-8 text into characters so that '?' never matches half of one.
std::vector<std::string_view> characters(std::string_view text) {
  std::vector<std::string_view> result;
  std::size_t start = 0;
  // A byte whose top two bits are 10 continues a character, and any other byte starts one: "é!"
  // (C3 A9 21) splits into "é" and "!". Empty text gives no pieces.
  for (std::size_t i = 1; i <= text.size(); ++i) {
    if (i == text.size() || (static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
      result.push_back(text.substr(start, i - start));
      start = i;
    }
  }
  return result;
}

// write may take fewer bytes than asked, so the rest is sent again. EINTR is retried; on any other
// error errno is left for copyFile to report.
bool writeAll(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t written = ::write(fd, data, size);
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += written;
    size -= static_cast<std::size_t>(written);
  }
  return true;
}

// Puts seconds and nanoseconds into one number so that two times compare directly: 2 s and 5 ns
// gives 2000000005.
std::int64_t nanoseconds(const timespec& time) {
  return static_cast<std::int64_t>(time.tv_sec) * 1'000'000'000 + time.tv_nsec;
}

// Puts a change of the folder's entries (a new or renamed file) on the disk.
bool syncFolderOf(const std::string& path) {
  const fs::path folder = fs::path(path).parent_path();
  // A bare file name has an empty parent, which means the current folder.
  Descriptor handle(::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  return handle.get() >= 0 && ::fsync(handle.get()) == 0;
}

} // namespace

PosixFiles::PosixFiles() {
  // The clock file times are taken from: a file made after this moment is
  // never older than it.
  timespec now{};
  ::clock_gettime(CLOCK_REALTIME_COARSE, &now);
  started_ = nanoseconds(now);
}

// Matches characters exactly, so case matters, and backtracks only to the last '*'. For "ab.txt"
// against "*.txt", the '*' first takes nothing; '.' fails against 'a' and then 'b', so the '*'
// grows to "ab" and ".txt" matches. Trailing stars match nothing, and an empty pattern matches
// only an empty name.
bool matchesWildcard(std::string_view name, std::string_view pattern) {
  const auto text = characters(name);
  const auto wild = characters(pattern);
  std::size_t t = 0, p = 0;
  std::size_t starAt = wild.size(), resumeAt = 0;
  while (t < text.size()) {
    if (p < wild.size() && wild[p] == "*") {
      starAt = p++;
      resumeAt = t;
    } else if (p < wild.size() && (wild[p] == "?" || wild[p] == text[t])) {
      ++p;
      ++t;
    } else if (starAt != wild.size()) {
      // Let the last '*' swallow one more character and try again.
      p = starAt + 1;
      t = ++resumeAt;
    } else {
      return false;
    }
  }
  while (p < wild.size() && wild[p] == "*") ++p;
  return p == wild.size();
}

void PosixFiles::deleteMatching(const std::string& folder, const std::string& pattern) {
  std::error_code ec;
  std::vector<fs::path> doomed;
  // Collect first: removing entries while readdir walks the folder may skip or repeat names.
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code statError;
    // symlink_status does not follow links, so a link is skipped even when it points to a regular
    // file.
    if (!fs::is_regular_file(it->symlink_status(statError)) || statError) continue;
    if (matchesWildcard(it->path().filename().string(), pattern)) doomed.push_back(it->path());
  }
  // A failed removal is ignored and the rest are still tried.
  for (const auto& path : doomed) fs::remove(path, ec);
}

bool PosixFiles::deleteFile(const std::string& path) {
  return ::unlink(path.c_str()) == 0;
}

bool PosixFiles::exists(const std::string& path) {
  std::error_code ec;
  return !path.empty() && fs::exists(path, ec);
}

bool PosixFiles::isDirectory(const std::string& path) {
  std::error_code ec;
  return !path.empty() && fs::is_directory(path, ec);
}

std::string PosixFiles::copyFile(const std::string& source, const std::string& destination) {
  Descriptor in(::open(source.c_str(), O_RDONLY | O_CLOEXEC));
  if (in.get() < 0) return std::strerror(errno);
  struct stat info {};
  // The copy takes the source's permission bits, or 0666 when fstat fails; open still applies the
  // umask.
  const mode_t mode = ::fstat(in.get(), &info) == 0 ? (info.st_mode & 0777) : 0666;
  // O_EXCL: a copy never replaces a file that is already there.
  Descriptor out(::open(destination.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode));
  if (out.get() < 0) return std::strerror(errno);

  // errno is read when fail is called, before close and unlink can change it. The partial copy is
  // then removed.
  auto fail = [&](int error) {
    out.close();
    ::unlink(destination.c_str());
    return std::string(std::strerror(error));
  };
  std::array<char, kCopyBlock> block{};
  for (;;) {
    const ssize_t got = ::read(in.get(), block.data(), block.size());
    if (got < 0) {
      if (errno == EINTR) continue;
      return fail(errno);
    }
    if (got == 0) break;
    if (!writeAll(out.get(), block.data(), static_cast<std::size_t>(got))) return fail(errno);
  }
  // On the disk before any record names it: after a power cut the copy is
  // whole, or the record that names it was never written.
  if (::fsync(out.get()) != 0) return fail(errno);
  // close can report a write error of its own, so its failure also removes the copy.
  if (out.close() != 0) {
    const int error = errno;
    ::unlink(destination.c_str());
    return std::strerror(error);
  }
  if (!syncFolderOf(destination)) {
    const int error = errno;
    ::unlink(destination.c_str());
    return std::strerror(error);
  }
  return {};
}

bool PosixFiles::rename(const std::string& from, const std::string& to) {
  // With RENAME_NOREPLACE an existing `to` makes the call fail. Where the flag is unsupported, the
  // code refuses if lstat finds anything at `to`, even a dangling link, and otherwise does a plain
  // rename.
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) != 0) {
    // File systems without the no-replace rename.
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) return false;
    struct stat info {};
    if (::lstat(to.c_str(), &info) == 0 || ::rename(from.c_str(), to.c_str()) != 0) return false;
  }
  // The folder sync's result is not checked; the rename counts as done either way.
  syncFolderOf(to);
  return true;
}

std::vector<std::string> PosixFiles::olderFiles(const std::string& folder,
                                                const std::function<bool(const std::string&)>& wanted) {
  std::vector<std::string> names;
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (!wanted(name)) continue;
    struct stat info {};
    // Keeps only regular files, not links, owned by the effective user and last changed before
    // this object was made.
    if (::lstat(it->path().c_str(), &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == ::geteuid() &&
        nanoseconds(info.st_ctim) < started_)
      names.push_back(name);
  }
  return names;
}

std::optional<std::string> PosixFiles::findIgnoringCase(const std::string& folder, const std::string& name) {
  std::error_code ec;
  const fs::path exact = fs::path(folder) / name;
  // The exact spelling is tried first, so the folder is scanned only when it misses.
  if (fs::is_regular_file(exact, ec)) return exact.string();
  // Sorted, so that of several spellings the same one is found every time.
  std::vector<std::string> matches;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code statError;
    const std::string entry = it->path().filename().string();
    if (equalsIgnoreCase(entry, name) && fs::is_regular_file(it->status(statError)) && !statError)
      matches.push_back(it->path().string());
  }
  if (matches.empty()) return std::nullopt;
  // The byte-order smallest wins: of "README" and "readme", "README" is returned, because
  // upper-case letters sort first.
  return *std::min_element(matches.begin(), matches.end());
}

bool PosixFiles::isReadOnly(const std::string& path) {
  struct stat info {};
  // Read-only means no write bit for anyone; a path stat cannot reach is not read-only.
  return ::stat(path.c_str(), &info) == 0 && (info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
}

std::string PosixFiles::shortPath(const std::string& path) {
  return path;
}

std::optional<std::string> ProcessEnvironment::get(const std::string& name) {
  const char* value = std::getenv(name.c_str());
  // An unset variable gives nullopt; one set to empty gives an empty string.
  if (!value) return std::nullopt;
  return std::string(value);
}

} // namespace qb
