#pragma once
// The program folder on Windows: the folder of quillbay.exe, or
// %APPDATA%\Quillbay when that folder cannot be written or named in the
// code page; --folder DIR chooses one outright. Where none can be named,
// the bar does not start.

#include <optional>
#include <string>

#include "platform/services.h"

namespace qb {

struct WindowsFolderSources {
  std::optional<std::string> folderOption; // --folder DIR
  // Where quillbay.exe lies, by a name the code page holds (its short name
  // where its own cannot be held); nothing when neither can be held.
  std::optional<std::string> binaryFolder;
  // What a relative --folder is taken against; empty when its name cannot be held.
  std::string currentFolder;
  std::optional<std::string> appData; // %APPDATA%
  std::string binaryFolderShown;      // the name of quillbay.exe's folder, for a message
};

struct WindowsFolderChoice {
  std::string folder;
  // Empty when the bar can save there; else a sentence saying why not.
  std::string problem;
  // Empty, or why the settings are not beside quillbay.exe: said once, when
  // they first go elsewhere.
  std::string notice;
  // Empty, or why the bar does not start: no folder it can name (neither
  // its own nor %APPDATA%), or a relative --folder with no working folder
  // to take it from. No folder is chosen then.
  std::string refusal;
};

// True when a new file can be made in `folder` (tried, and removed at once).
bool folderIsWritable(const std::string& folder);

// Its sentences come through `catalog`.
WindowsFolderChoice chooseWindowsProgramFolder(const WindowsFolderSources& sources,
                                               const Catalog& catalog = EnglishCatalog::instance());

// The folder of quillbay.exe, as Windows names it.
std::wstring binaryFolderOfThisProcess();

// The sources of this process: its program file, working folder and environment.
WindowsFolderSources windowsFolderSourcesOfThisProcess(std::optional<std::string> folderOption);

} // namespace qb
