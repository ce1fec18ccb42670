#include "platform/posix/installed_apps.h"

#include <glib.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <set>

#include "platform/posix/desktop_entry.h"

namespace qb {

namespace {

constexpr const char* kGroup = "Desktop Entry";
// Longer than the kernel's tick, which file times are set to.
constexpr std::int64_t kTimeTick = 1'000'000'000;

struct KeyFileDeleter {
  void operator()(GKeyFile* file) const { g_key_file_free(file); }
};

struct StrvDeleter {
  void operator()(char** strings) const { g_strfreev(strings); }
};

std::string take(char* owned) {
  const std::unique_ptr<char, decltype(&g_free)> holder(owned, &g_free);
  return owned ? std::string(owned) : std::string();
}

// A path as given, or a bare name found on PATH; empty when it is neither.
std::string locate(const std::string& program) {
  if (program.empty() || program.find('/') != std::string::npos) return program;
  return take(g_find_program_in_path(program.c_str()));
}

// The file a path comes to through its links; empty when there is none.
std::string canonical(const std::string& path) {
  if (path.empty()) return {};
  std::error_code failed;
  const std::filesystem::path real = std::filesystem::canonical(path, failed);
  return failed ? std::string() : real.string();
}

// A word of an Exec line made only of field codes ("%U") stands for no argument.
bool onlyFieldCodes(const std::string& word) {
  if (word.empty()) return false;
  for (std::size_t i = 0; i < word.size(); i += 2) {
    if (word[i] != '%' || i + 1 >= word.size() || word[i + 1] == '%') return false;
  }
  return true;
}

std::string baseName(const std::string& path) {
  const auto slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The program an Exec line starts: its first word, or the first word after
// "env" with its options and VAR=value settings. Sets `hasArguments` when
// words other than field codes follow it.
std::string execProgram(const std::string& exec, bool& hasArguments) {
  int argc = 0;
  char** argv = nullptr;
  if (exec.empty() || !g_shell_parse_argv(exec.c_str(), &argc, &argv, nullptr)) return {};
  const std::unique_ptr<char*, StrvDeleter> words(argv);
  int at = 0;
  if (baseName(argv[0]) == "env") {
    for (at = 1; at < argc; ++at) {
      const std::string word = argv[at];
      // Options that take the next word as their value.
      if (word == "-u" || word == "--unset" || word == "-C" || word == "--chdir")
        ++at;
      else if (word.empty() || (word[0] != '-' && word.find('=') == std::string::npos))
        break;
    }
  }
  if (at >= argc) return {};
  hasArguments = false;
  for (int i = at + 1; i < argc; ++i) hasArguments = hasArguments || !onlyFieldCodes(argv[i]);
  return locate(argv[at]);
}

// True when `id` has `name` as one of its words ("libreoffice" in
// "libreoffice-writer.desktop"), ignoring case.
bool namedFor(const std::string& id, const std::string& name) {
  const std::string wanted = take(g_ascii_strdown(name.c_str(), -1));
  const std::string words = take(g_ascii_strdown(id.c_str(), -1));
  std::size_t start = 0;
  while (start < words.size()) {
    const std::size_t end = std::min(words.find_first_of("-._", start), words.size());
    if (words.compare(start, end - start, wanted) == 0 && end - start == wanted.size()) return true;
    start = end + 1;
  }
  return false;
}

// The ";"-separated names of a list key, and the ":"-separated desktops.
std::vector<std::string> splitList(const std::string& text, char separator) {
  std::vector<std::string> names;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = std::min(text.find(separator, start), text.size());
    if (end > start) names.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return names;
}

std::optional<InstalledApp> readApp(const std::filesystem::path& file, const std::string& id) {
  std::error_code failed;
  const auto size = std::filesystem::file_size(file, failed);
  if (failed || size > kMaxDesktopEntrySize) return std::nullopt;
  const std::unique_ptr<GKeyFile, KeyFileDeleter> keys(g_key_file_new());
  if (!g_key_file_load_from_file(keys.get(), file.c_str(), G_KEY_FILE_NONE, nullptr) ||
      !g_key_file_has_group(keys.get(), kGroup))
    return std::nullopt;
  auto text = [&](const char* key) { return take(g_key_file_get_string(keys.get(), kGroup, key, nullptr)); };
  auto flag = [&](const char* key) { return g_key_file_get_boolean(keys.get(), kGroup, key, nullptr) != 0; };
  if (text("Type") != "Application" || flag("Hidden")) return std::nullopt;
  InstalledApp app;
  app.entry = file.string();
  app.id = id;
  app.name = take(g_key_file_get_locale_string(keys.get(), kGroup, "Name", nullptr, nullptr));
  app.icon = take(g_key_file_get_locale_string(keys.get(), kGroup, "Icon", nullptr, nullptr));
  app.program = execProgram(text("Exec"), app.hasArguments);
  app.tryExec = locate(text("TryExec"));
  const char* desktops = std::getenv("XDG_CURRENT_DESKTOP");
  app.listed =
      !flag("NoDisplay") && shownInDesktops(text("OnlyShowIn"), text("NotShowIn"), desktops ? desktops : "");
  if (app.name.empty() || (app.program.empty() && app.tryExec.empty())) return std::nullopt;
  return app;
}

} // namespace

std::vector<std::string> applicationFolders() {
  std::vector<std::string> folders;
  const char* dataHome = std::getenv("XDG_DATA_HOME");
  const char* home = std::getenv("HOME");
  if (dataHome && *dataHome)
    folders.emplace_back(dataHome);
  else if (home && *home)
    folders.push_back(std::string(home) + "/.local/share");
  const char* dataDirs = std::getenv("XDG_DATA_DIRS");
  const std::string dirs = dataDirs && *dataDirs ? dataDirs : "/usr/local/share:/usr/share";
  std::size_t start = 0;
  while (start <= dirs.size()) {
    const std::size_t end = std::min(dirs.find(':', start), dirs.size());
    if (end > start) folders.push_back(dirs.substr(start, end - start));
    start = end + 1;
  }
  for (std::string& folder : folders) folder += "/applications";
  return folders;
}

bool shownInDesktops(const std::string& onlyShowIn, const std::string& notShowIn,
                     const std::string& currentDesktops) {
  const std::vector<std::string> only = splitList(onlyShowIn, ';');
  const std::vector<std::string> never = splitList(notShowIn, ';');
  for (const std::string& desktop : splitList(currentDesktops, ':')) {
    if (std::find(only.begin(), only.end(), desktop) != only.end()) return true;
    if (std::find(never.begin(), never.end(), desktop) != never.end()) return false;
  }
  return only.empty();
}

std::vector<std::pair<std::string, std::int64_t>> InstalledApps::stampNow() const {
  std::vector<std::pair<std::string, std::int64_t>> stamp;
  // A few hundred calls of stat, far less than reading the entries again.
  for (const std::vector<std::string>* paths : {&readFolders_, &readFiles_}) {
    for (const std::string& path : *paths) {
      struct stat info {};
      const std::int64_t time =
          stat(path.c_str(), &info) != 0
              ? -1
              : static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
      stamp.emplace_back(path, time);
    }
  }
  return stamp;
}

const std::vector<InstalledApp>& InstalledApps::all() {
  if (apps_ && !racy_ && stampNow() == stamp_) return *apps_;
  const std::int64_t readStart = std::chrono::duration_cast<std::chrono::nanoseconds>(
                                     std::chrono::system_clock::now().time_since_epoch())
                                     .count();
  if (!folders_) folders_ = applicationFolders();
  apps_.emplace();
  realFiles_.clear();
  // A folder that is not there yet is watched as well: made, it changes.
  readFolders_ = *folders_;
  readFiles_.clear();
  std::set<std::string> seenIds;
  for (const std::string& folder : *folders_) {
    std::vector<std::filesystem::path> files;
    std::error_code failed;
    for (auto it = std::filesystem::recursive_directory_iterator(
             folder, std::filesystem::directory_options::skip_permission_denied, failed);
         !failed && it != std::filesystem::recursive_directory_iterator(); it.increment(failed)) {
      if (it->path().extension() == ".desktop") files.push_back(it->path());
      std::error_code notFolder;
      if (it->is_directory(notFolder)) readFolders_.push_back(it->path().string());
    }
    std::sort(files.begin(), files.end());
    for (const auto& file : files) {
      readFiles_.push_back(file.string());
      // The desktop file id: the path below the folder, "/" read as "-".
      std::string id = file.lexically_relative(folder).string();
      std::replace(id.begin(), id.end(), '/', '-');
      if (!seenIds.insert(id).second) continue;
      if (auto app = readApp(file, id)) {
        realFiles_.emplace_back(canonical(app->program), canonical(app->tryExec));
        apps_->push_back(std::move(*app));
      }
    }
  }
  stamp_ = stampNow();
  // A time is only as fine as the kernel's clock tick: a change in the tick
  // of the read would leave the time as read. Until the times are older than
  // that, each use reads again.
  racy_ = std::any_of(stamp_.begin(), stamp_.end(),
                      [readStart](const auto& folder) { return folder.second >= readStart - kTimeTick; });
  return *apps_;
}

std::optional<InstalledApp> InstalledApps::starting(const std::string& program) {
  const std::string wanted = locate(program);
  if (wanted.empty()) return std::nullopt;
  const std::string wantedFile = canonical(wanted);
  auto same = [&](const std::string& path, const std::string& realFile) {
    return !path.empty() && (path == wanted || (!wantedFile.empty() && realFile == wantedFile));
  };
  // Best first: the program started as it is, then by its TryExec, then
  // started with arguments of the entry's own.
  const InstalledApp* best = nullptr;
  int bestRank = 3;
  const std::vector<InstalledApp>& apps = all();
  for (std::size_t i = 0; i < apps.size(); ++i) {
    const InstalledApp& app = apps[i];
    int rank = 3;
    if (same(app.program, realFiles_[i].first))
      rank = !app.hasArguments ? 0 : namedFor(app.id, baseName(wanted)) ? 2 : 3;
    else if (same(app.tryExec, realFiles_[i].second))
      rank = 1;
    if (rank < bestRank) {
      best = &app;
      bestRank = rank;
    }
    if (bestRank == 0) break;
  }
  if (!best) return std::nullopt;
  return *best;
}

} // namespace qb
