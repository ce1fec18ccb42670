#pragma once
// A file watched through the folder's change notices (ReadDirectoryChangesW
// with a completion routine, on the thread that made the watcher, no thread
// of its own): edits in place, replacements by rename, removals. The notices
// come while that thread waits alertably for its messages (`nextMessage` in
// event_loop.h), and what they tell is delivered from its message loop.

#include <windows.h>

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "platform/services.h"
#include "platform/win32/handle.h"

namespace qb {

class Win32FileWatcher final : public FileWatcher {
public:
  Win32FileWatcher();
  ~Win32FileWatcher() override;
  Win32FileWatcher(const Win32FileWatcher&) = delete;
  Win32FileWatcher& operator=(const Win32FileWatcher&) = delete;

  void watch(const std::string& path, std::function<void()> changed) override;

  // A burst of notices (an editor's save, a replacement) reports once.
  static constexpr UINT kSettleMilliseconds = 150;

private:
  // One request for notices, alive until the system is done with it: its
  // buffer is written by the system until its completion routine runs.
  struct Request {
    OVERLAPPED overlapped{};
    Win32FileWatcher* watcher = nullptr; // null once the watch it served ended
    HANDLE folder = INVALID_HANDLE_VALUE;
    std::wstring name;
    // DWORD-aligned, as the notices must be.
    std::vector<std::byte> buffer;
  };

  static LRESULT CALLBACK windowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  static void CALLBACK completed(DWORD error, DWORD bytes, OVERLAPPED* overlapped);
  // Asks for the next notices; false when the folder gives none.
  static bool ask(Request& request);
  void stop();

  HWND window_ = nullptr;
  Handle folder_;
  Request* request_ = nullptr;
  std::function<void()> changed_;
};

} // namespace qb
