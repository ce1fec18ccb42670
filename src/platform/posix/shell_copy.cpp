// The shell's copy of dropped files into a folder, with the user's answers
// to its questions.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <set>
#include <system_error>

#include "platform/paths.h"
#include "platform/posix/shell.h"
#include "platform/posix/start_support.h"

namespace qb {
namespace {

namespace fs = std::filesystem;

constexpr std::size_t kChunk = 1 << 20;

struct CopyJob {
  CopyQuestions* questions = nullptr;
  double total = 0; // bytes, plus one for every item
  double done = 0;
  bool cancelled = false;
  bool failed = false;
  // The existing files the user agreed to replace, asked before any copying.
  std::set<std::string> mayReplace;

  bool report(const std::string& current) {
    if (!questions || cancelled) return !cancelled;
    const double fraction = total > 0 ? std::min(1.0, done / total) : 0.0;
    if (!questions->progress(fraction, current)) cancelled = true;
    return !cancelled;
  }
};

double sizeOfTree(const std::string& path, bool follow) {
  struct stat info {};
  if ((follow ? stat(path.c_str(), &info) : lstat(path.c_str(), &info)) != 0) return 1;
  double size = 1;
  if (S_ISREG(info.st_mode)) size += static_cast<double>(info.st_size);
  if (S_ISDIR(info.st_mode)) {
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator(path, error))
      size += sizeOfTree(entry.path().string(), false);
  }
  return size;
}

// Moves the finished temporary file to its name: over an existing file only
// when `replace`, else never over one that appeared meanwhile.
bool putInPlace(const std::string& temporary, const std::string& target, bool replace) {
  if (replace) return rename(temporary.c_str(), target.c_str()) == 0;
  if (renameat2(AT_FDCWD, temporary.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0) return true;
  // File systems without the no-replace rename.
  if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) return false;
  struct stat info {};
  if (lstat(target.c_str(), &info) == 0) return false;
  return rename(temporary.c_str(), target.c_str()) == 0;
}

bool copyData(int from, int to, const std::string& source, CopyJob& job) {
  std::vector<char> buffer(kChunk);
  for (;;) {
    const ssize_t got = read(from, buffer.data(), buffer.size());
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return false;
    if (got == 0) return true;
    for (ssize_t written = 0; written < got;) {
      const ssize_t put = write(to, buffer.data() + written, static_cast<std::size_t>(got - written));
      if (put < 0 && errno == EINTR) continue;
      if (put < 0) return false;
      written += put;
    }
    job.done += static_cast<double>(got);
    if (!job.report(source)) return false;
  }
}

bool copyFile(const std::string& source, const struct stat& info, const std::string& target, bool replace,
              CopyJob& job) {
  const int from = open(source.c_str(), O_RDONLY | O_CLOEXEC);
  if (from < 0) return false;
  std::string temporary = joinPath(fs::path(target).parent_path().string(), ".~quillbay-copy-XXXXXX");
  const int to = mkostemp(temporary.data(), O_CLOEXEC);
  if (to < 0) {
    close(from);
    return false;
  }
  bool copied = copyData(from, to, source, job);
  // Permissions and modification time travel with the file; file systems
  // that keep neither (FAT) refuse, which does not spoil the copy.
  fchmod(to, info.st_mode & 07777);
  const timespec times[2] = {info.st_atim, info.st_mtim};
  futimens(to, times);
  copied = close(to) == 0 && copied;
  close(from);
  if (!copied || !putInPlace(temporary, target, replace)) {
    unlink(temporary.c_str());
    return false;
  }
  return true;
}

bool sameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// A file and a folder of one name, or a file onto itself, cannot be copied.
bool clashes(const struct stat& source, const struct stat& existing) {
  return sameFile(source, existing) || S_ISDIR(source.st_mode) != S_ISDIR(existing.st_mode);
}

std::vector<std::string> sortedNames(const std::string& folder, std::error_code& error) {
  std::vector<std::string> names;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder, error))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// True when `inner` is `outer` or lies inside it.
bool within(const std::string& inner, const std::string& outer) {
  std::error_code outerError, innerError;
  const fs::path from = fs::canonical(outer, outerError);
  const fs::path into = fs::weakly_canonical(inner, innerError);
  if (outerError || innerError) return false;
  return std::mismatch(from.begin(), from.end(), into.begin(), into.end()).first == from.end();
}

void copyItem(const std::string& source, const std::string& target, bool follow, CopyJob& job);

void copyFolder(const std::string& source, const struct stat& info, const std::string& target, bool exists,
                CopyJob& job) {
  // A folder copied into itself would never end.
  if (within(target, source)) {
    job.failed = true;
    return;
  }
  if (!exists && mkdir(target.c_str(), (info.st_mode & 07777) | S_IRWXU) != 0) {
    job.failed = true;
    return;
  }
  std::error_code error;
  const std::vector<std::string> names = sortedNames(source, error);
  if (error) job.failed = true;
  for (const std::string& name : names) copyItem(joinPath(source, name), joinPath(target, name), false, job);
  if (!exists) chmod(target.c_str(), info.st_mode & 07777);
}

// Copies `source` to `target`, noting a failure in `job` and going on.
// `follow` is set for the items the user named: a link among them stands
// for its target, a link inside a folder is copied as a link.
void copyItem(const std::string& source, const std::string& target, bool follow, CopyJob& job) {
  if (job.cancelled) return;
  struct stat info {};
  if ((follow ? stat(source.c_str(), &info) : lstat(source.c_str(), &info)) != 0) {
    job.failed = true;
    return;
  }
  job.done += 1;
  if (!job.report(source)) return;

  struct stat existing {};
  const bool exists = lstat(target.c_str(), &existing) == 0;
  if (exists && clashes(info, existing)) {
    job.failed = true;
    return;
  }
  if (S_ISDIR(info.st_mode)) {
    copyFolder(source, info, target, exists, job);
    return;
  }
  // Kept as the user chose; a file that appeared after the questions was
  // never offered for replacing, so it is kept too.
  if (exists && !job.mayReplace.contains(target)) {
    job.done += S_ISREG(info.st_mode) ? static_cast<double>(info.st_size) : 0;
    return;
  }
  bool copied = false;
  if (S_ISREG(info.st_mode)) {
    copied = copyFile(source, info, target, exists, job);
  } else if (S_ISLNK(info.st_mode)) {
    std::error_code error;
    const fs::path link = fs::read_symlink(source, error);
    if (!error && exists) unlink(target.c_str());
    copied = !error && symlink(link.c_str(), target.c_str()) == 0;
  } // devices, pipes and sockets are not copied
  if (!copied && !job.cancelled) job.failed = true;
}

// Asks about every existing file the copy would replace, in the order of
// the copy, before anything is copied: each question stands alone, with no
// progress window over it.
void askBeforeReplacing(const std::string& source, const std::string& target, bool follow, CopyJob& job) {
  struct stat info {
  }, existing{};
  if ((follow ? stat(source.c_str(), &info) : lstat(source.c_str(), &info)) != 0) return;
  if (lstat(target.c_str(), &existing) != 0 || clashes(info, existing)) return;
  if (!S_ISDIR(info.st_mode)) {
    if (job.questions->overwrite(target)) job.mayReplace.insert(target);
    return;
  }
  if (within(target, source)) return;
  std::error_code error;
  for (const std::string& name : sortedNames(source, error))
    askBeforeReplacing(joinPath(source, name), joinPath(target, name), false, job);
}

std::string lastName(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

} // namespace

CopyResult PosixShell::copyFiles(const std::vector<std::string>& sources, const std::string& destination) {
  CopyResult result;
  if (!isDirectory(destination)) {
    result.code = 1;
    result.aborted = true;
    return result;
  }
  // Each source keeps its last name in the destination; one without a name
  // of its own ("/", "..") cannot be copied.
  std::vector<std::pair<std::string, std::string>> items;
  CopyJob job;
  job.questions = questions_;
  for (const std::string& source : sources) {
    const std::string name = lastName(source);
    if (name.empty() || name == "/" || name == "." || name == "..")
      job.failed = true;
    else
      items.emplace_back(source, joinPath(destination, name));
  }
  if (questions_) {
    for (const auto& [source, target] : items) askBeforeReplacing(source, target, true, job);
  }
  for (const auto& item : items) job.total += sizeOfTree(item.first, true);
  for (const auto& [source, target] : items) {
    copyItem(source, target, true, job);
    if (job.cancelled) break;
  }
  if (!job.cancelled && questions_) questions_->progress(1.0, {});
  // A cancelled or failed copy returns non-zero and is an aborted operation;
  // a file the user chose to keep is neither.
  result.code = job.failed || job.cancelled ? 1 : 0;
  result.aborted = job.failed || job.cancelled;
  return result;
}

} // namespace qb
