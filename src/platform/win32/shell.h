#pragma once
// Starting programs and opening documents on Windows: programs through
// CreateProcessW with a command line quoted by Windows' own rules, never
// through cmd.exe; documents, folders and drives through ShellExecuteExW;
// copies through SHFileOperationW.

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/services.h"

namespace qb {

// The program a command line starts: its first word as Windows reads it
// (inside double quotes, or up to the first blank).
std::string commandLineProgram(const std::string& commandLine);

class Win32Shell : public Shell {
public:
  // `form1Window` gives the bar's own window, the owner of what it asks
  // Windows to show for it; without one, such windows have no owner. Its
  // own reasons for not starting come through `catalog`.
  explicit Win32Shell(std::function<HWND()> form1Window = {},
                      const Catalog& catalog = EnglishCatalog::instance());
  // A program (".exe", ".com") starts with `parameters` appended to its
  // quoted path; anything else is handed to ShellExecuteExW, which tells the
  // user itself why it could not open it.
  StartResult shellExecute(Owner owner, const std::string& operation, const std::string& file,
                           const std::string& parameters, const std::string& folder, int show) override;
  StartResult startProcess(const std::string& commandLine, int windowStyle) override;
  StartResult openDocument(const std::string& path) override;
  // Windows has no desktop entries: nothing starts.
  StartResult startEntry(const std::string& entry, const std::string& arguments) override;
  StartResult startEntryAction(const std::string& entry, const std::string& action) override;
  // One SHFileOperationW copy with flags 0: Windows shows its own progress
  // and asks its own overwrite questions.
  CopyResult copyFiles(const std::vector<std::string>& sources, const std::string& destination) override;

  // Starts `commandLine` in `folder` (the program's own folder when empty);
  // a failure carries the system's message.
  StartResult createProcess(const std::string& commandLine, const std::string& folder, int windowStyle);

private:
  HWND ownerWindow(Owner owner) const;
  std::function<HWND()> form1Window_;
  const Catalog& catalog_;
};

} // namespace qb
