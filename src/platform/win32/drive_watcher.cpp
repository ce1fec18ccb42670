#include "platform/win32/drive_watcher.h"

#include <dbt.h>

#include "platform/win32/notice_window.h"

namespace qb {

namespace {

constexpr wchar_t kWindowClass[] = L"QuillbayDriveWatcher";

// A drive letter came or went: a stick plugged in or pulled out, a card or
// a disc put in or taken out.
bool volumeCameOrWent(WPARAM event, LPARAM data) {
  if (event != DBT_DEVICEARRIVAL && event != DBT_DEVICEREMOVECOMPLETE) return false;
  const auto* header = reinterpret_cast<const DEV_BROADCAST_HDR*>(data);
  return header && header->dbch_devicetype == DBT_DEVTYP_VOLUME;
}

} // namespace

Win32DriveWatcher::Win32DriveWatcher() {
  // Drives' comings and goings are told to top-level windows only.
  window_ = makeNoticeWindow(kWindowClass, windowProcedure, this, NoticeWindowKind::topLevel);
}

Win32DriveWatcher::~Win32DriveWatcher() {
  if (window_) ::DestroyWindow(window_);
}

LRESULT CALLBACK Win32DriveWatcher::windowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_DEVICECHANGE && volumeCameOrWent(wParam, lParam)) {
    auto* watcher = reinterpret_cast<Win32DriveWatcher*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
    if (watcher && watcher->changed_) watcher->changed_();
    return TRUE;
  }
  return ::DefWindowProcW(window, message, wParam, lParam);
}

} // namespace qb
