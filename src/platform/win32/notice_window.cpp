/*
 * Registers a window class and makes one hidden window from it to take the system's notices,
 * storing `owner` in its user data so that `procedure` can find it.
 */
#include "platform/win32/notice_window.h"

namespace qb {

HWND makeNoticeWindow(const wchar_t* className, WNDPROC procedure, void* owner, NoticeWindowKind kind) {
  const HINSTANCE instance = ::GetModuleHandleW(nullptr);
  WNDCLASSW windowClass{};
  windowClass.lpfnWndProc = procedure;
  windowClass.hInstance = instance;
  windowClass.lpszClassName = className;
  ::RegisterClassW(&windowClass);
  const HWND window =
      kind == NoticeWindowKind::topLevel
          // A tool window, so that no taskbar ever lists it.
          ? ::CreateWindowExW(WS_EX_TOOLWINDOW, className, L"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr,
                              instance, nullptr)
          : ::CreateWindowExW(0, className, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, instance, nullptr);
  if (window) ::SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(owner));
  return window;
}

} // namespace qb
