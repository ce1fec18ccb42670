#include "platform/win32/shell.h"

#include <shellapi.h>

#include "platform/paths.h"
#include "platform/win32/files.h"
#include "platform/win32/handle.h"
#include "platform/win32/on_demand.h"
#include "platform/win32/text.h"

namespace qb {

std::string commandLineProgram(const std::string& commandLine) {
  std::size_t start = commandLine.find_first_not_of(" \t");
  if (start == std::string::npos) return {};
  if (commandLine[start] == '"') {
    const std::size_t end = commandLine.find('"', start + 1);
    return commandLine.substr(start + 1, end == std::string::npos ? std::string::npos : end - start - 1);
  }
  const std::size_t end = commandLine.find_first_of(" \t", start);
  return commandLine.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

namespace {

// The system error a ShellExecute result code (SE_ERR_...) stands for.
DWORD errorOfShellCode(INT_PTR code) {
  switch (code) {
  case SE_ERR_NOASSOC:
  case SE_ERR_ASSOCINCOMPLETE:
    return ERROR_NO_ASSOCIATION;
  case SE_ERR_SHARE:
    return ERROR_SHARING_VIOLATION;
  case SE_ERR_DDETIMEOUT:
  case SE_ERR_DDEFAIL:
  case SE_ERR_DDEBUSY:
    return ERROR_DDE_FAIL;
  case SE_ERR_DLLNOTFOUND:
    return ERROR_DLL_NOT_FOUND;
  default:
    // The others (file and path not found, access denied, out of memory)
    // share the system's numbers.
    return code > 0 && code <= 32 ? static_cast<DWORD>(code) : ERROR_GEN_FAILURE;
  }
}

} // namespace

Win32Shell::Win32Shell(std::function<HWND()> form1Window, const Catalog& catalog)
    : form1Window_(std::move(form1Window)), catalog_(catalog) {}

HWND Win32Shell::ownerWindow(Owner owner) const {
  if (owner == Owner::Desktop) return ::GetDesktopWindow();
  return form1Window_ ? form1Window_() : nullptr;
}

StartResult Win32Shell::createProcess(const std::string& commandLine, const std::string& folder,
                                      int windowStyle) {
  const std::string program = commandLineProgram(commandLine);
  if (program.empty()) return StartResult::failure(catalog_.tr("No program is named"));
  // The program is named outright, so that "C:\Program Files\a b.exe" can
  // never start "C:\Program.exe"; a bare name is found on the search path.
  const std::wstring application = isAbsolutePath(program) ? widen(program) : std::wstring();
  std::wstring line = widen(commandLine);
  const std::wstring workingFolder = widen(folder.empty() ? folderPart(program) : folder);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESHOWWINDOW;
  startup.wShowWindow = static_cast<WORD>(windowStyle);
  PROCESS_INFORMATION process{};
  if (!::CreateProcessW(application.empty() ? nullptr : application.c_str(), line.data(), nullptr, nullptr,
                        FALSE, 0, nullptr, workingFolder.empty() ? nullptr : workingFolder.c_str(), &startup,
                        &process))
    return StartResult::failure(systemMessage(::GetLastError()));
  ::CloseHandle(process.hThread);
  ::CloseHandle(process.hProcess);
  return StartResult::success();
}

StartResult Win32Shell::shellExecute(Owner owner, const std::string& operation, const std::string& file,
                                     const std::string& parameters, const std::string& folder, int show) {
  const std::string resolved = isAbsolutePath(file) || folder.empty() ? file : joinPath(folder, file);
  if (operation == "open" && isProgramPath(resolved)) {
    std::string commandLine = quoteArgument(resolved);
    if (!parameters.empty()) commandLine += " " + parameters;
    if (createProcess(commandLine, folder, show).started) return StartResult::success();
  }
  const std::wstring verb = widen(operation);
  // A bare name is the file in `folder`, never one of the working folder.
  const std::wstring target = widen(resolved);
  const std::wstring arguments = widen(parameters);
  const std::wstring directory = widen(folder);
  SHELLEXECUTEINFOW info{};
  info.cbSize = sizeof info;
  // The shell shows its own message when it cannot open the file.
  info.fMask = SEE_MASK_NOASYNC;
  info.hwnd = ownerWindow(owner);
  info.lpVerb = verb.c_str();
  info.lpFile = target.c_str();
  info.lpParameters = arguments.empty() ? nullptr : arguments.c_str();
  info.lpDirectory = directory.empty() ? nullptr : directory.c_str();
  info.nShow = show;
  if (onDemand::ShellExecuteExW(&info)) return StartResult::success();
  // The shell has shown why, or the user cancelled its question: either way
  // the user knows. Showing its message may have cleared the last error;
  // the shell's own code still says why.
  const DWORD error = ::GetLastError();
  return StartResult::failure(systemMessage(error != ERROR_SUCCESS
                                                ? error
                                                : errorOfShellCode(reinterpret_cast<INT_PTR>(info.hInstApp))),
                              true);
}

StartResult Win32Shell::startProcess(const std::string& commandLine, int windowStyle) {
  return createProcess(commandLine, {}, windowStyle);
}

StartResult Win32Shell::openDocument(const std::string& path) {
  if (path.empty()) return StartResult::failure(catalog_.tr("No file is named"));
  return shellExecute(Owner::Form1, "open", path, "", "", SW_SHOWNORMAL);
}

StartResult Win32Shell::startEntry(const std::string&, const std::string&) {
  return StartResult::failure(catalog_.tr("Desktop entries do not start on Windows"));
}

StartResult Win32Shell::startEntryAction(const std::string&, const std::string&) {
  return StartResult::failure(catalog_.tr("Desktop entries do not start on Windows"));
}

CopyResult Win32Shell::copyFiles(const std::vector<std::string>& sources, const std::string& destination) {
  // Both lists end with two NULs.
  std::wstring from;
  for (const std::string& source : sources) {
    from += widen(source);
    from += L'\0';
  }
  from += L'\0';
  std::wstring to = widen(destination);
  to += L'\0';
  SHFILEOPSTRUCTW operation{};
  operation.hwnd = form1Window_ ? form1Window_() : nullptr;
  operation.wFunc = FO_COPY;
  operation.pFrom = from.c_str();
  operation.pTo = to.c_str();
  operation.fFlags = 0;
  CopyResult result;
  result.code = onDemand::SHFileOperationW(&operation);
  result.aborted = operation.fAnyOperationsAborted != FALSE;
  return result;
}

} // namespace qb
