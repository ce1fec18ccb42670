#include "platform/posix/shell.h"

#include <dirent.h>
#include <fcntl.h>
#include <gio/gdesktopappinfo.h>
#include <gio/gio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <system_error>

#include "platform/paths.h"
#include "platform/values.h"

namespace qb {
namespace {

namespace fs = std::filesystem;

struct GFreeDeleter {
  void operator()(void* memory) const { g_free(memory); }
};
struct StrvDeleter {
  void operator()(char** strings) const { g_strfreev(strings); }
};
struct ObjectDeleter {
  void operator()(void* object) const { g_object_unref(object); }
};
using Strv = std::unique_ptr<char*, StrvDeleter>;

std::string take(gchar* text) {
  std::unique_ptr<gchar, GFreeDeleter> owned(text);
  return text ? std::string(text) : std::string();
}

bool isDirectory(const std::string& path) {
  struct stat info {};
  return !path.empty() && stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// The kernel runs the file itself. Anything else would be handed to /bin/sh
// by the spawn call (as execvp does), which must never read a document.
bool runsDirectly(const std::string& path) {
  struct stat info {};
  if (stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode) || access(path.c_str(), X_OK) != 0)
    return false;
  const int file = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  // Unreadable: the kernel can still run a binary, and no shell can read it.
  if (file < 0) return true;
  char magic[4] = {};
  const ssize_t got = read(file, magic, sizeof magic);
  close(file);
  const std::string_view head(magic, got > 0 ? static_cast<std::size_t>(got) : 0);
  return head == "\x7f"
                 "ELF" ||
         head.substr(0, 2) == "#!";
}

bool hasWindowsProgramName(std::string_view path) {
  return endsWithIgnoreCase(path, ".exe") || endsWithIgnoreCase(path, ".com");
}

std::string absolute(const std::string& path) {
  if (isAbsolutePath(path)) return path;
  std::error_code error;
  const fs::path made = fs::absolute(path, error);
  return error ? path : made.string();
}

// Leaves the bar's session, so a signal sent to the bar's terminal or
// process group never reaches what it started.
void newSession(gpointer) {
  setsid();
}

bool spawnDetached(const std::vector<std::string>& words, const std::string& folder) {
  if (words.empty() || words[0].empty()) return false;
  std::vector<char*> argv;
  for (const std::string& word : words) argv.push_back(const_cast<char*>(word.c_str()));
  argv.push_back(nullptr);
  // Without DO_NOT_REAP_CHILD GLib forks twice, so the child is never left
  // for us to reap.
  int flags = G_SPAWN_STDIN_FROM_DEV_NULL;
  if (words[0].find('/') == std::string::npos) flags |= G_SPAWN_SEARCH_PATH;
  return g_spawn_async(isDirectory(folder) ? folder.c_str() : nullptr, argv.data(), nullptr,
                       static_cast<GSpawnFlags>(flags), &newSession, nullptr, nullptr, nullptr);
}

// Shell words of an argument text; nullopt when the text cannot be read as
// words (an open quote).
std::optional<std::vector<std::string>> splitWords(const std::string& text) {
  std::vector<std::string> words;
  if (std::all_of(text.begin(), text.end(), [](char c) { return c == ' ' || c == '\t' || c == '\n'; }))
    return words;
  int count = 0;
  char** parsed = nullptr;
  if (!g_shell_parse_argv(text.c_str(), &count, &parsed, nullptr)) return std::nullopt;
  const Strv owned(parsed);
  for (int i = 0; i < count; ++i) words.emplace_back(parsed[i]);
  return words;
}

// The file that a program name stands for: itself with a '/', else the
// first match on PATH.
std::string programPath(const std::string& name) {
  if (name.find('/') != std::string::npos) return name;
  return take(g_find_program_in_path(name.c_str()));
}

bool openWithDefaultHandler(const std::string& path) {
  const std::string uri = take(g_filename_to_uri(absolute(path).c_str(), nullptr, nullptr));
  if (uri.empty()) return false;
  GError* error = nullptr;
  const bool opened = g_app_info_launch_default_for_uri(uri.c_str(), nullptr, &error);
  if (error) g_error_free(error);
  return opened;
}

// ---- copying ----------------------------------------------------------

constexpr std::size_t kChunk = 1 << 20;

struct CopyJob {
  CopyQuestions* questions;
  double total = 0; // bytes, plus one for every item
  double done = 0;
  bool cancelled = false;
  bool failed = false;
  bool kept = false; // an existing file was not replaced

  bool report(const std::string& current) {
    if (!questions || cancelled) return !cancelled;
    const double fraction = total > 0 ? std::min(1.0, done / total) : 0.0;
    if (!questions->progress(fraction, current)) cancelled = true;
    return !cancelled;
  }
  bool mayOverwrite(const std::string& path) { return questions && questions->overwrite(path); }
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
  std::vector<std::string> names;
  for (const fs::directory_entry& entry : fs::directory_iterator(source, error))
    names.push_back(entry.path().filename().string());
  if (error) job.failed = true;
  std::sort(names.begin(), names.end());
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
  // A file onto itself, or a file and a folder of one name, cannot be copied.
  if (exists && (sameFile(info, existing) || S_ISDIR(info.st_mode) != S_ISDIR(existing.st_mode))) {
    job.failed = true;
    return;
  }
  if (S_ISDIR(info.st_mode)) {
    copyFolder(source, info, target, exists, job);
    return;
  }
  if (exists && !job.mayOverwrite(target)) {
    job.done += S_ISREG(info.st_mode) ? static_cast<double>(info.st_size) : 0;
    job.kept = true;
    return; // kept, as the user chose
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

std::string lastName(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

} // namespace

bool isProgramFile(const std::string& path) {
  return hasWindowsProgramName(path) || runsDirectly(path);
}

PosixShell::PosixShell(CopyQuestions* questions) : questions_(questions) {}

void PosixShell::shellExecute(Owner, const std::string&, const std::string& file,
                              const std::string& parameters, const std::string& folder, int) {
  if (file.empty()) return;
  const std::string resolved = isAbsolutePath(file) || folder.empty() ? file : joinPath(folder, file);
  std::string program;
  if (isProgramFile(resolved)) program = resolved.find('/') == std::string::npos ? "./" + resolved : resolved;
  // A bare name that is no file in the folder may name a program on PATH.
  else if (file.find('/') == std::string::npos && !fs::exists(resolved) && isProgramFile(programPath(file)))
    program = file;

  if (program.empty()) {
    openWithDefaultHandler(resolved);
    return;
  }
  // A Windows program the kernel cannot run goes to whatever this desktop
  // runs such programs with.
  if (!runsDirectly(programPath(program))) {
    openWithDefaultHandler(programPath(program));
    return;
  }
  std::optional<std::vector<std::string>> words = splitWords(parameters);
  if (!words) return;
  words->insert(words->begin(), program);
  spawnDetached(*words, folder);
}

bool PosixShell::startProcess(const std::string& commandLine, int) {
  std::optional<std::vector<std::string>> words = splitWords(commandLine);
  if (!words || words->empty()) return false;
  const std::string program = programPath(words->front());
  if (program.empty() || !runsDirectly(program)) return false;
  return spawnDetached(*words, {});
}

void PosixShell::openDocument(const std::string& path) {
  if (!path.empty()) openWithDefaultHandler(path);
}

bool PosixShell::startEntry(const std::string& entry, const std::string& arguments) {
  const std::optional<std::vector<std::string>> words = splitWords(arguments);
  if (!words) return false;
  std::unique_ptr<GDesktopAppInfo, ObjectDeleter> info(g_desktop_app_info_new_from_filename(entry.c_str()));
  if (!info) return false;
  std::vector<std::string> uris;
  for (const std::string& word : *words) {
    std::string uri = take(g_filename_to_uri(absolute(word).c_str(), nullptr, nullptr));
    if (uri.empty()) return false;
    uris.push_back(std::move(uri));
  }
  GList* list = nullptr;
  for (auto it = uris.rbegin(); it != uris.rend(); ++it) list = g_list_prepend(list, it->data());
  GError* error = nullptr;
  const bool started = g_desktop_app_info_launch_uris_as_manager(
      info.get(), list, nullptr, static_cast<GSpawnFlags>(G_SPAWN_SEARCH_PATH | G_SPAWN_STDIN_FROM_DEV_NULL),
      &newSession, nullptr, nullptr, nullptr, &error);
  g_list_free(list);
  if (error) g_error_free(error);
  return started;
}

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
  CopyJob job{questions_};
  for (const std::string& source : sources) {
    const std::string name = lastName(source);
    if (name.empty() || name == "/" || name == "." || name == "..")
      job.failed = true;
    else
      items.emplace_back(source, joinPath(destination, name));
  }
  for (const auto& item : items) job.total += sizeOfTree(item.first, true);
  for (const auto& [source, target] : items) {
    copyItem(source, target, true, job);
    if (job.cancelled) break;
  }
  if (!job.cancelled && questions_) questions_->progress(1.0, {});
  // As the shell's copy reports: a cancelled or failed copy returns non-zero,
  // and every file left out, a kept one too, is an aborted operation.
  result.code = job.failed || job.cancelled ? 1 : 0;
  result.aborted = job.failed || job.cancelled || job.kept;
  return result;
}

} // namespace qb
