#pragma once
// The OLE file-drop target of a window: files dragged from the shell (or any
// program that offers a file list) reach a sink with each move and the drop.

#include <windows.h>

#include <ole2.h>

#include <memory>
#include <string>
#include <vector>

namespace qb {

struct FileDrop {
  // The dropped files in UTF-8, in the order the source listed them.
  std::vector<std::string> files;
  // False for data without a file list (text, a picture): a drop without files.
  bool hasFiles = false;
  POINT screen{};
  // MK_LBUTTON, MK_SHIFT, MK_CONTROL... as OLE gives them.
  DWORD keyState = 0;
  // Files whose names the code page cannot hold, as a message shows them.
  std::vector<std::string> unheldFiles;
};

enum class DropPhase { Enter, Over, Leave, Drop };

class FileDropSink {
public:
  virtual ~FileDropSink() = default;
  // Returns the DROPEFFECT to show (ignored for Leave). Leave carries the
  // last files seen.
  virtual DWORD fileDrag(HWND window, DropPhase phase, const FileDrop& drop) = 0;
};

// A registered target; revoked when destroyed.
class FileDropRegistration {
public:
  virtual ~FileDropRegistration() = default;
};

// Registers an IDropTarget on `window` that reads CF_HDROP and calls `sink`.
// OleInitialize must have been called on the thread. Null when the window
// cannot take drops (RegisterDragDrop refused).
std::unique_ptr<FileDropRegistration> registerFileDrops(HWND window, FileDropSink& sink);

// What a data object carries, as a drop shows it.
FileDrop readFileDrop(IDataObject* data);

} // namespace qb
