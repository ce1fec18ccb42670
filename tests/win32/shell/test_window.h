#pragma once
// A plain top-level window for the tests of the parts around the face, and
// the waits they share: every wait ends, none hangs a test.

#include <windows.h>

#include <chrono>
#include <functional>

namespace qb::testing {

class TestWindow {
public:
  TestWindow() {
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = ::DefWindowProcW;
    windowClass.hInstance = ::GetModuleHandleW(nullptr);
    windowClass.lpszClassName = L"QuillbayTestWindow";
    ::RegisterClassW(&windowClass);
    handle_ = ::CreateWindowExW(0, L"QuillbayTestWindow", L"Quillbay test", WS_OVERLAPPEDWINDOW, 50, 50, 300,
                                200, nullptr, nullptr, windowClass.hInstance, nullptr);
  }
  ~TestWindow() {
    if (handle_) ::DestroyWindow(handle_);
  }
  TestWindow(const TestWindow&) = delete;
  TestWindow& operator=(const TestWindow&) = delete;
  HWND handle() const { return handle_; }

private:
  HWND handle_ = nullptr;
};

// Runs the thread's messages until `done` answers true or `milliseconds`
// passed; true when it was done.
inline bool pumpUntil(const std::function<bool()>& done, int milliseconds = 5000) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    MSG message{};
    while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      ::TranslateMessage(&message);
      ::DispatchMessageW(&message);
    }
    // Alertable, as the program's own loop waits: finished requests of this
    // thread (file notices) complete here.
    ::MsgWaitForMultipleObjectsEx(0, nullptr, 10, QS_ALLINPUT, MWMO_ALERTABLE);
  }
  return true;
}

} // namespace qb::testing
