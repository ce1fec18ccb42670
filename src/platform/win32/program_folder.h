#pragma once
// The program folder on Windows: the folder of quillbay.exe, or
// %APPDATA%\Quillbay when that folder cannot be written; --folder DIR
// chooses one outright.

#include <optional>
#include <string>

namespace qb {

struct WindowsFolderSources {
  std::optional<std::string> folderOption; // --folder DIR
  std::string binaryFolder;                // where quillbay.exe lies
  std::string currentFolder;               // what a relative --folder is taken against
  std::optional<std::string> appData;      // %APPDATA%
};

struct WindowsFolderChoice {
  std::string folder;
  // Empty when the bar can save there; else a sentence saying why not.
  std::string problem;
};

// True when a new file can be made in `folder` (tried, and removed at once).
bool folderIsWritable(const std::string& folder);

WindowsFolderChoice chooseWindowsProgramFolder(const WindowsFolderSources& sources);

// The sources of this process: its program file, working folder and environment.
WindowsFolderSources windowsFolderSourcesOfThisProcess(std::optional<std::string> folderOption);

} // namespace qb
