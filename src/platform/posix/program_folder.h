#pragma once
// Where the bar keeps its settings file, its shortcut copies and the files
// its relative paths name (the program folder), and where it finds its
// sound cues. The program itself is given the one folder chosen here.

#include <optional>
#include <string>
#include <vector>

#include "platform/services.h"

namespace qb {

// What the choice depends on.
struct FolderSources {
  std::optional<std::string> folderOption; // --folder DIR
  std::string binaryFolder;                // where the running program lies
  std::string currentFolder;               // what a relative --folder is taken against
  std::optional<std::string> configHome;   // XDG_CONFIG_HOME
  std::optional<std::string> home;         // HOME, else the user's home of the password database
};

struct FolderChoice {
  std::string folder; // absolute, with links resolved once it exists
  // Empty when the bar can save there; else a sentence saying why not.
  std::string problem;
};

// In this order: the --folder DIR; the binary's own folder when a
// Quillbay.ini already sits there (a portable copy); else
// $XDG_CONFIG_HOME/quillbay, or ~/.config/quillbay when that variable is
// unset, empty or relative. A chosen folder that is missing is created,
// readable by the user alone. A folder that cannot be created or written is
// still chosen, with a problem in the language of `catalog`: the bar then
// starts and saves nothing.
FolderChoice chooseProgramFolder(const FolderSources& sources,
                                 const Catalog& catalog = EnglishCatalog::instance());

// The sources of this process: its binary, working folder and environment.
FolderSources folderSourcesOfThisProcess(std::optional<std::string> folderOption);

// The folders a sound cue missing from the program folder is looked for in,
// in order: the installed data folder (<prefix>/share/quillbay/sounds beside
// <prefix>/bin), then the binary's own folder (a build that is not installed).
std::vector<std::string> cueFolders(const std::string& binaryFolder);

} // namespace qb
