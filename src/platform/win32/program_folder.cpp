/*
 * Chooses the folder where the bar keeps its settings on Windows.
 * windowsFolderSourcesOfThisProcess gathers the executable's folder, the working folder and
 * %APPDATA%, each passed through heldPathName. chooseWindowsProgramFolder then takes --folder, the
 * executable's folder or Quillbay under %APPDATA%, creates it and probes it with folderIsWritable.
 * Its sentences come from the catalog, with their placeholders filled by filledIn.
 */
#include "platform/win32/program_folder.h"

#include <windows.h>

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <vector>

#include "platform/paths.h"
#include "platform/win32/files.h"
#include "platform/win32/handle.h"
#include "platform/win32/text.h"

namespace qb {

namespace {

// `text` with "%1", "%2" and so on replaced by the arguments, each once.
std::string filledIn(const std::string& text, const std::vector<std::string>& arguments) {
  std::string filled;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // The digit after '%' picks the argument, so "%2" gives index 1. For the last character the
    // index is the argument count, which is out of range. A character below '1' wraps through
    // size_t to a huge index, so the '%' is copied as it stands.
    const std::size_t index =
        i + 1 < text.size() ? static_cast<std::size_t>(text[i + 1] - '1') : arguments.size();
    if (text[i] == '%' && index < arguments.size()) {
      filled += arguments[index];
      // Skips the digit, so only one digit is read: "%10" gives the first argument followed by
      // '0'.
      ++i;
    } else {
      filled += text[i];
    }
  }
  return filled;
}

// A chosen folder that is missing is made, with the folders above it.
bool makeFolder(const std::string& folder) {
  std::error_code error;
  const std::filesystem::path path(widen(folder));
  // A failure is kept in `error` rather than thrown. The is_directory check answers for a folder
  // made now and for one that was already there.
  std::filesystem::create_directories(path, error);
  return std::filesystem::is_directory(path, error);
}

bool fileExists(const std::string& path) {
  return ::GetFileAttributesW(widen(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

} // namespace

bool folderIsWritable(const std::string& folder) {
  // The process id keeps two copies that probe the same folder from colliding. CREATE_NEW fails on
  // a name already taken, and that failure reads as not writable.
  const std::wstring probe =
      widen(joinPath(folder, "~quillbay-probe-")) + std::to_wstring(::GetCurrentProcessId());
  Handle file(::CreateFileW(probe.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                            FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr));
  return file.valid();
}

WindowsFolderChoice chooseWindowsProgramFolder(const WindowsFolderSources& sources, const Catalog& catalog) {
  WindowsFolderChoice choice;
  const bool appDataKnown = sources.appData && !sources.appData->empty();
  // A relative --folder needs the working folder, and an empty currentFolder means its name could
  // not be held, so the choice ends here with no folder.
  if (sources.folderOption && sources.currentFolder.empty() && !isAbsolutePath(*sources.folderOption)) {
    choice.refusal =
        filledIn(catalog.tr("The folder %1 given with --folder is taken from the working folder, whose "
                            "name holds characters that this system's code page cannot hold. Give the "
                            "folder by its full path."),
                 {*sources.folderOption});
    return choice;
  }
  if (sources.folderOption) {
    choice.folder = resolveInFolder(sources.currentFolder, *sources.folderOption);
  } else if (sources.binaryFolder && (folderIsWritable(*sources.binaryFolder) || !appDataKnown)) {
    choice.folder = *sources.binaryFolder;
  } else if (appDataKnown) {
    choice.folder = joinPath(*sources.appData, "Quillbay");
    // Said only the first time: afterwards the settings are there.
    if (!sources.binaryFolder && !fileExists(joinPath(choice.folder, "Quillbay.ini")))
      choice.notice =
          filledIn(catalog.tr("The name of the folder %1 holds characters that this system's code page "
                              "cannot hold. The settings are kept in %2 instead."),
                   {sources.binaryFolderShown, choice.folder});
  }
  if (choice.folder.empty()) {
    // Every file the bar keeps would land in the drive's root.
    choice.refusal = filledIn(
        catalog.tr(
            "The name of the folder %1 holds characters that this system's code page cannot hold, and "
            "there is no %2 folder it can name either: the bar has nowhere to keep its settings. Start it "
            "with --folder and the full path of a folder whose name the code page can hold."),
        {sources.binaryFolderShown, "%APPDATA%"});
  } else if (!makeFolder(choice.folder) || !folderIsWritable(choice.folder)) {
    // Unlike a refusal, this still returns the chosen folder.
    choice.problem = filledIn(
        catalog.tr("The program folder %1 cannot be written: settings will not be saved."), {choice.folder});
  }
  return choice;
}

std::wstring binaryFolderOfThisProcess() {
  std::vector<wchar_t> module(MAX_PATH);
  for (;;) {
    const DWORD length = ::GetModuleFileNameW(nullptr, module.data(), static_cast<DWORD>(module.size()));
    // GetModuleFileNameW truncates the path and returns the buffer's size when the path does not
    // fit. A smaller length means the whole path was read; otherwise the buffer doubles and the
    // call repeats.
    if (length < module.size()) {
      std::wstring folder(module.data(), length);
      // Keeps everything up to and including the last backslash. With no backslash, find_last_of
      // gives npos, and npos + 1 wraps to 0, which leaves an empty folder.
      folder.erase(std::min(folder.size(), folder.find_last_of(L'\\') + 1));
      // A drive's root keeps its separator.
      if (folder.size() > 3) folder.pop_back();
      return folder;
    }
    module.resize(module.size() * 2);
  }
}

WindowsFolderSources windowsFolderSourcesOfThisProcess(std::optional<std::string> folderOption) {
  WindowsFolderSources sources;
  sources.folderOption = std::move(folderOption);
  const std::wstring binary = binaryFolderOfThisProcess();
  sources.binaryFolder = heldPathName(binary);
  sources.binaryFolderShown = narrow(binary);
  const DWORD needed = ::GetCurrentDirectoryW(0, nullptr);
  std::wstring current(needed, L'\0');
  // The first call gives the size needed, terminator included; the second returns the length
  // without it, so the resize drops the terminator.
  current.resize(::GetCurrentDirectoryW(needed, current.data()));
  sources.currentFolder = heldPathName(current).value_or("");
  const DWORD appDataSize = ::GetEnvironmentVariableW(L"APPDATA", nullptr, 0);
  if (appDataSize > 0) {
    std::wstring appData(appDataSize, L'\0');
    appData.resize(::GetEnvironmentVariableW(L"APPDATA", appData.data(), appDataSize));
    sources.appData = heldPathName(appData);
  }
  return sources;
}

} // namespace qb
