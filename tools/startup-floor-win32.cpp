// startup-floor-win32: the least a Win32 program of the bar's kind does before
// its window is on the screen: one window of the bar's size (2500 x 5000
// twips at 15 twips a pixel) with eight push buttons, shown and painted. The
// start-up measure times it beside quillbay.exe under Wine, as the floor the
// system sets. Built with the Windows build as quillbay-startup-floor.exe.

#include <windows.h>

namespace {

constexpr wchar_t kClass[] = L"QuillbayFloor";

LRESULT CALLBACK floorProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_DESTROY) {
    ::PostQuitMessage(0);
    return 0;
  }
  return ::DefWindowProcW(window, message, wParam, lParam);
}

} // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int show) {
  constexpr int kWidth = 167;
  constexpr int kHeight = 333;
  constexpr int kButtons = 8;
  constexpr int kButtonHeight = 32;
  WNDCLASSEXW windowClass{};
  windowClass.cbSize = sizeof windowClass;
  windowClass.lpfnWndProc = floorProc;
  windowClass.hInstance = instance;
  windowClass.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
  windowClass.hbrBackground = ::GetSysColorBrush(COLOR_BTNFACE);
  windowClass.lpszClassName = kClass;
  ::RegisterClassExW(&windowClass);
  RECT outer{0, 0, kWidth, kHeight};
  ::AdjustWindowRectEx(&outer, WS_OVERLAPPEDWINDOW, FALSE, 0);
  const HWND window = ::CreateWindowExW(0, kClass, L"Quillbay floor", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT,
                                        CW_USEDEFAULT, outer.right - outer.left, outer.bottom - outer.top,
                                        nullptr, nullptr, instance, nullptr);
  if (!window) return 1;
  const auto font = reinterpret_cast<WPARAM>(::GetStockObject(DEFAULT_GUI_FONT));
  for (int i = 0; i < kButtons; ++i) {
    wchar_t caption[16] = L"Button 0";
    caption[7] = static_cast<wchar_t>(L'1' + i);
    const HWND button = ::CreateWindowExW(0, L"BUTTON", caption, WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, 8,
                                          8 + i * (kButtonHeight + 4), kWidth - 16, kButtonHeight, window,
                                          nullptr, instance, nullptr);
    ::SendMessageW(button, WM_SETFONT, font, FALSE);
  }
  ::ShowWindow(window, show);
  MSG message{};
  while (::GetMessageW(&message, nullptr, 0, 0) > 0) {
    ::TranslateMessage(&message);
    ::DispatchMessageW(&message);
  }
  return static_cast<int>(message.wParam);
}
