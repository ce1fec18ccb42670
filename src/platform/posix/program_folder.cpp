#include "platform/posix/program_folder.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "platform/posix/files.h"
#include "platform/values.h"

namespace qb {

namespace {

namespace fs = std::filesystem;

// Stands for the folder when no home is known: it never exists (the home of
// users that have none), and the program creates no folders, so every
// write fails there instead of landing somewhere the user never named.
constexpr const char* kNoFolder = "/nonexistent/quillbay";

bool isAbsoluteText(const std::optional<std::string>& path) {
  return path && !path->empty() && path->front() == '/';
}

fs::path withoutTrailingSeparator(fs::path path) {
  path = path.lexically_normal();
  if (!path.has_filename() && path.has_parent_path() && path != path.root_path()) return path.parent_path();
  return path;
}

// Creates `folder` and each missing folder above it, readable by the user
// alone, as the base directory rules ask of the configuration folder.
std::error_code createPrivateFolders(const fs::path& folder) {
  std::error_code ignored;
  if (fs::is_directory(folder, ignored)) return {};
  const fs::path parent = folder.parent_path();
  if (!parent.empty() && parent != folder)
    if (const std::error_code error = createPrivateFolders(parent)) return error;
  if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return {errno, std::generic_category()};
  if (!fs::is_directory(folder, ignored)) return std::make_error_code(std::errc::not_a_directory);
  return {};
}

bool holdsSettingsFile(const std::string& folder) {
  struct stat info {};
  return !folder.empty() && ::stat((fs::path(folder) / "Quillbay.ini").c_str(), &info) == 0 &&
         S_ISREG(info.st_mode);
}

// Resolves links, so that one folder named two ways is one bar; creates the
// folder when asked to, and says when the bar cannot save there.
FolderChoice settle(const fs::path& wanted, bool create, const Catalog& catalog) {
  FolderChoice choice{wanted.string(), {}};
  if (create) {
    if (const std::error_code error = createPrivateFolders(wanted)) {
      choice.problem =
          withArguments(catalog.tr("cannot create the folder %s (%s); the bar starts, but saves nothing"),
                        {choice.folder, error.message()});
      return choice;
    }
  }
  std::error_code error;
  const fs::path resolved = fs::canonical(wanted, error);
  if (!error) choice.folder = resolved.string();
  if (::access(choice.folder.c_str(), W_OK | X_OK) != 0)
    choice.problem =
        withArguments(catalog.tr("cannot write in the folder %s (%s); the bar starts, but saves nothing"),
                      {choice.folder, std::strerror(errno)});
  return choice;
}

std::optional<std::string> homeOfPasswordDatabase() {
  long bufferSize = ::sysconf(_SC_GETPW_R_SIZE_MAX);
  std::string buffer(bufferSize > 0 ? static_cast<std::size_t>(bufferSize) : 16384, '\0');
  passwd entry{};
  passwd* found = nullptr;
  if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found || !found->pw_dir)
    return std::nullopt;
  return std::string(found->pw_dir);
}

} // namespace

FolderChoice chooseProgramFolder(const FolderSources& sources, const Catalog& catalog) {
  if (sources.folderOption) {
    const fs::path wanted = fs::path(sources.currentFolder) / *sources.folderOption;
    return settle(withoutTrailingSeparator(wanted), true, catalog);
  }
  if (holdsSettingsFile(sources.binaryFolder))
    return settle(withoutTrailingSeparator(sources.binaryFolder), false, catalog);

  // The base directory rules: a relative XDG_CONFIG_HOME is not to be used.
  fs::path configHome;
  if (isAbsoluteText(sources.configHome))
    configHome = *sources.configHome;
  else if (isAbsoluteText(sources.home))
    configHome = fs::path(*sources.home) / ".config";
  else
    return {kNoFolder,
            catalog.tr("no home folder is known (HOME is not set); the bar starts, but saves nothing; "
                       "--folder DIR names a folder to keep the settings in")};
  return settle(withoutTrailingSeparator(configHome / "quillbay"), true, catalog);
}

FolderSources folderSourcesOfThisProcess(std::optional<std::string> folderOption) {
  FolderSources sources;
  sources.folderOption = std::move(folderOption);
  std::error_code error;
  sources.binaryFolder = fs::read_symlink("/proc/self/exe", error).parent_path().string();
  sources.currentFolder = fs::current_path(error).string();
  ProcessEnvironment environment;
  sources.configHome = environment.get("XDG_CONFIG_HOME");
  sources.home = environment.get("HOME");
  if (!sources.home || sources.home->empty()) sources.home = homeOfPasswordDatabase();
  return sources;
}

std::vector<std::string> cueFolders(const std::string& binaryFolder) {
  if (binaryFolder.empty()) return {};
  const fs::path binary(binaryFolder);
  return {(binary / QUILLBAY_SOUNDS_FROM_BINARY).lexically_normal().string(), binaryFolder};
}

} // namespace qb
