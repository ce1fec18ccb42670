// quillbay-window-probe: what a test script asks of the bar's windows.
//   quillbay-window-probe rect TITLE   prints the shown form window's outer
//                                      rectangle (left top width height),
//                                      the frame its style gives (width
//                                      height) and the inside's corner on
//                                      the screen (x y); exits 1 without one
//   quillbay-window-probe close TITLE  asks that window to close, as its
//                                      close box does; exits 1 without one

#include <windows.h>

#include <cstdio>
#include <cwchar>

namespace {

HWND shownForm(const wchar_t* title) {
  const HWND window = ::FindWindowW(L"QuillbayForm", title);
  return window && ::IsWindowVisible(window) ? window : nullptr;
}

} // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc != 3) return 2;
  const HWND window = shownForm(argv[2]);
  if (!window) return 1;
  if (std::wcscmp(argv[1], L"close") == 0) return ::PostMessageW(window, WM_CLOSE, 0, 0) ? 0 : 1;
  if (std::wcscmp(argv[1], L"rect") != 0) return 2;
  RECT outer{};
  ::GetWindowRect(window, &outer);
  RECT frame{0, 0, 0, 0};
  ::AdjustWindowRectEx(&frame, static_cast<DWORD>(::GetWindowLongPtrW(window, GWL_STYLE)), FALSE,
                       static_cast<DWORD>(::GetWindowLongPtrW(window, GWL_EXSTYLE)));
  POINT inside{0, 0};
  ::ClientToScreen(window, &inside);
  std::printf("%ld %ld %ld %ld %ld %ld %ld %ld\n", outer.left, outer.top, outer.right - outer.left,
              outer.bottom - outer.top, frame.right - frame.left, frame.bottom - frame.top, inside.x,
              inside.y);
  return 0;
}
