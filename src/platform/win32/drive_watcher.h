#pragma once
// Drives plugged in or pulled out, as Windows tells every top-level window:
// WM_DEVICECHANGE for a volume that arrived or went. The notices come to a
// hidden window of the thread that made the watcher, from its message loop.

#include <windows.h>

#include <functional>

#include "platform/drive_watcher.h"

namespace qb {

class Win32DriveWatcher final : public DriveWatcher {
public:
  Win32DriveWatcher();
  ~Win32DriveWatcher() override;
  Win32DriveWatcher(const Win32DriveWatcher&) = delete;
  Win32DriveWatcher& operator=(const Win32DriveWatcher&) = delete;

  void watch(std::function<void()> changed) override { changed_ = std::move(changed); }
  // The window the notices come to (a top-level one: Windows sends them to
  // no message-only window).
  HWND window() const { return window_; }

private:
  static LRESULT CALLBACK windowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

  HWND window_ = nullptr;
  std::function<void()> changed_;
};

} // namespace qb
