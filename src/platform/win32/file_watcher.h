#pragma once
// A file watched through the folder's change notices (ReadDirectoryChangesW
// on a thread of its own): edits in place, replacements by rename, removals.
// What it sees is delivered on the thread that made the watcher, from its
// message loop.

#include <windows.h>

#include <functional>
#include <string>
#include <thread>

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
  static LRESULT CALLBACK windowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  void stop();
  // On the watching thread: waits for notices on `folder` until stopped.
  // Sets `listening` once it asks for them.
  static void listen(HANDLE folder, HANDLE stop, HANDLE listening, HWND window, WPARAM generation,
                     std::wstring name);

  HWND window_ = nullptr;
  Handle stop_;
  Handle listening_;
  Handle folder_;
  std::thread listener_;
  // Notices of an earlier watch still on their way are dropped.
  WPARAM generation_ = 0;
  std::function<void()> changed_;
};

} // namespace qb
