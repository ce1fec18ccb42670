#include "platform/win32/program_folder.h"

#include <windows.h>

#include <filesystem>
#include <system_error>
#include <vector>

#include "platform/paths.h"
#include "platform/win32/handle.h"
#include "platform/win32/text.h"

namespace qb {

namespace {

// A chosen folder that is missing is made, with the folders above it.
bool makeFolder(const std::string& folder) {
  std::error_code error;
  const std::filesystem::path path(widen(folder));
  std::filesystem::create_directories(path, error);
  return std::filesystem::is_directory(path, error);
}

} // namespace

bool folderIsWritable(const std::string& folder) {
  const std::wstring probe =
      widen(joinPath(folder, "~quillbay-probe-")) + std::to_wstring(::GetCurrentProcessId());
  Handle file(::CreateFileW(probe.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                            FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr));
  return file.valid();
}

WindowsFolderChoice chooseWindowsProgramFolder(const WindowsFolderSources& sources) {
  WindowsFolderChoice choice;
  if (sources.folderOption) {
    choice.folder = resolveInFolder(sources.currentFolder, *sources.folderOption);
  } else if (folderIsWritable(sources.binaryFolder) || !sources.appData || sources.appData->empty()) {
    choice.folder = sources.binaryFolder;
  } else {
    choice.folder = joinPath(*sources.appData, "Quillbay");
  }
  if (!makeFolder(choice.folder) || !folderIsWritable(choice.folder))
    choice.problem =
        "The program folder " + choice.folder + " cannot be written: settings will not be saved.";
  return choice;
}

WindowsFolderSources windowsFolderSourcesOfThisProcess(std::optional<std::string> folderOption) {
  WindowsFolderSources sources;
  sources.folderOption = std::move(folderOption);
  std::vector<wchar_t> module(MAX_PATH);
  for (;;) {
    const DWORD length = ::GetModuleFileNameW(nullptr, module.data(), static_cast<DWORD>(module.size()));
    if (length < module.size()) {
      const std::string program = narrowExactly(std::wstring_view(module.data(), length)).value_or("");
      std::string folder = folderPart(program);
      if (folder.size() > 3) folder.pop_back();
      sources.binaryFolder = folder;
      break;
    }
    module.resize(module.size() * 2);
  }
  const DWORD needed = ::GetCurrentDirectoryW(0, nullptr);
  std::wstring current(needed, L'\0');
  current.resize(::GetCurrentDirectoryW(needed, current.data()));
  sources.currentFolder = narrowExactly(current).value_or("");
  const DWORD appDataSize = ::GetEnvironmentVariableW(L"APPDATA", nullptr, 0);
  if (appDataSize > 0) {
    std::wstring appData(appDataSize, L'\0');
    appData.resize(::GetEnvironmentVariableW(L"APPDATA", appData.data(), appDataSize));
    sources.appData = narrowExactly(appData);
  }
  return sources;
}

} // namespace qb
