// Starting programs and opening documents; each start that fails says why.

#include "platform/posix/shell.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <optional>
#include <string_view>

#include "platform/paths.h"
#include "platform/posix/start_support.h"
#include "platform/values.h"

namespace qb {
namespace {

namespace fs = std::filesystem;

// The first bytes of a file mark what the kernel would run: an ELF binary or
// a "#!" script.
bool hasProgramMark(const std::string& path) {
  const int file = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (file < 0) return false;
  char magic[4] = {};
  const ssize_t got = read(file, magic, sizeof magic);
  close(file);
  const std::string_view head(magic, got > 0 ? static_cast<std::size_t>(got) : 0);
  return head == "\x7f"
                 "ELF" ||
         head.substr(0, 2) == "#!";
}

// The kernel runs the file itself. Anything else would be handed to /bin/sh
// by the spawn call (as execvp does), which must never read a document.
bool runsDirectly(const std::string& path) {
  struct stat info {};
  if (stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode) || access(path.c_str(), X_OK) != 0)
    return false;
  // Unreadable: the kernel can still run a binary, and no shell can read it.
  if (access(path.c_str(), R_OK) != 0) return true;
  return hasProgramMark(path);
}

bool hasWindowsProgramName(std::string_view path) {
  return endsWithIgnoreCase(path, ".exe") || endsWithIgnoreCase(path, ".com");
}

// Owns the attributes and file actions of one spawn.
class SpawnSetup {
public:
  SpawnSetup() {
    posix_spawnattr_init(&attributes);
    posix_spawn_file_actions_init(&actions);
  }
  ~SpawnSetup() {
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
  }
  SpawnSetup(const SpawnSetup&) = delete;
  SpawnSetup& operator=(const SpawnSetup&) = delete;
  posix_spawnattr_t attributes{};
  posix_spawn_file_actions_t actions{};
};

// Starts the program in a session of its own, so that a signal sent to the
// bar's terminal or process group never reaches it, with no input and none
// of the bar's files open but the standard three. posix_spawn neither copies
// the bar's memory nor needs a helper process, so the bar waits only until
// the program runs; GLib's child watch reaps it when it ends.
StartResult spawnDetached(const std::vector<std::string>& words, const std::string& folder) {
  if (words.empty() || words[0].empty()) return StartResult::failure(systemReason(ENOENT));
  std::vector<char*> argv;
  for (const std::string& word : words) argv.push_back(const_cast<char*>(word.c_str()));
  argv.push_back(nullptr);
  SpawnSetup setup;
  posix_spawnattr_setflags(&setup.attributes, POSIX_SPAWN_SETSID);
  posix_spawn_file_actions_addopen(&setup.actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addclosefrom_np(&setup.actions, STDERR_FILENO + 1);
  // A working folder that is gone leaves the program in the bar's.
  if (isDirectory(folder)) posix_spawn_file_actions_addchdir_np(&setup.actions, folder.c_str());
  pid_t child = 0;
  const bool searchPath = words[0].find('/') == std::string::npos;
  const int error =
      searchPath ? posix_spawnp(&child, argv[0], &setup.actions, &setup.attributes, argv.data(), environ)
                 : posix_spawn(&child, argv[0], &setup.actions, &setup.attributes, argv.data(), environ);
  if (error != 0) return StartResult::failure(systemReason(error));
  g_child_watch_add(
      child, [](GPid, gint, gpointer) {}, nullptr);
  return StartResult::success();
}

// The file that a program name stands for: itself with a '/', else the
// first match on PATH.
std::string programPath(const std::string& name) {
  if (name.find('/') != std::string::npos) return name;
  return takeText(g_find_program_in_path(name.c_str()));
}

// Why a program file cannot be run; empty when it can.
std::string whyNotRunnable(const std::string& path) {
  struct stat info {};
  if (path.empty()) return systemReason(ENOENT);
  if (stat(path.c_str(), &info) != 0) return systemReason(errno);
  if (S_ISDIR(info.st_mode)) return systemReason(EISDIR);
  if (!S_ISREG(info.st_mode) || access(path.c_str(), X_OK) != 0) return systemReason(EACCES);
  return runsDirectly(path) ? std::string() : systemReason(ENOEXEC);
}

StartResult openWithDefaultHandler(const std::string& path) {
  const std::string full = absolutePath(path);
  struct stat info {};
  if (stat(full.c_str(), &info) != 0) return StartResult::failure(systemReason(errno));
  // A program the user may not run is no document to show instead.
  if (S_ISREG(info.st_mode) && access(full.c_str(), X_OK) != 0 && hasProgramMark(full))
    return StartResult::failure(systemReason(EACCES));
  OwnedError error;
  const std::string uri = takeText(g_filename_to_uri(full.c_str(), nullptr, error.out()));
  if (uri.empty()) return StartResult::failure(error.reason());
  return openUri(uri);
}

} // namespace

bool isProgramFile(const std::string& path) {
  return hasWindowsProgramName(path) || runsDirectly(path);
}

PosixShell::PosixShell(CopyQuestions* questions) : questions_(questions) {}

StartResult PosixShell::shellExecute(Owner, const std::string&, const std::string& file,
                                     const std::string& parameters, const std::string& folder, int) {
  if (file.empty()) return StartResult::failure(systemReason(ENOENT));
  const std::string resolved = isAbsolutePath(file) || folder.empty() ? file : joinPath(folder, file);
  std::string program;
  if (isProgramFile(resolved)) program = resolved.find('/') == std::string::npos ? "./" + resolved : resolved;
  // A bare name that is no file in the folder may name a program on PATH.
  else if (file.find('/') == std::string::npos && !fs::exists(resolved) && isProgramFile(programPath(file)))
    program = file;

  if (program.empty()) return openWithDefaultHandler(resolved);
  // A Windows program the kernel cannot run goes to whatever this desktop
  // runs such programs with.
  if (!runsDirectly(programPath(program))) return openWithDefaultHandler(programPath(program));
  std::string reason;
  std::optional<std::vector<std::string>> words = splitWords(parameters, reason);
  if (!words) return StartResult::failure(reason);
  words->insert(words->begin(), program);
  return spawnDetached(*words, folder);
}

StartResult PosixShell::startProcess(const std::string& commandLine, int) {
  std::string reason;
  std::optional<std::vector<std::string>> words = splitWords(commandLine, reason);
  if (!words) return StartResult::failure(reason);
  if (words->empty()) return StartResult::failure(systemReason(ENOENT));
  if (const std::string why = whyNotRunnable(programPath(words->front())); !why.empty())
    return StartResult::failure(why);
  return spawnDetached(*words, {});
}

StartResult PosixShell::openDocument(const std::string& path) {
  if (path.empty()) return StartResult::failure(systemReason(ENOENT));
  return openWithDefaultHandler(path);
}

} // namespace qb
