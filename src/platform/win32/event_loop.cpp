#include "platform/win32/event_loop.h"

#include <windows.h>

namespace qb {

bool nextMessage(MSG& message) {
  while (!::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE))
    ::MsgWaitForMultipleObjectsEx(0, nullptr, INFINITE, QS_ALLINPUT, MWMO_ALERTABLE | MWMO_INPUTAVAILABLE);
  return message.message != WM_QUIT;
}

void Win32EventLoop::yield() {
  MSG message{};
  while (!quitting_ && ::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    if (message.message == WM_QUIT) {
      quitting_ = true;
      // Left for the main loop, which ends on it.
      ::PostQuitMessage(static_cast<int>(message.wParam));
      break;
    }
    ::TranslateMessage(&message);
    ::DispatchMessageW(&message);
  }
}

void Win32EventLoop::sleep(int milliseconds) {
  if (milliseconds > 0) ::Sleep(static_cast<DWORD>(milliseconds));
}

void Win32EventLoop::quit() {
  quitting_ = true;
  ::PostQuitMessage(0);
}

DateTime Win32Clock::now() {
  SYSTEMTIME time{};
  ::GetLocalTime(&time);
  return {time.wYear, time.wMonth, time.wDay, time.wHour, time.wMinute, time.wSecond};
}

double Win32Clock::secondsSinceMidnight() {
  SYSTEMTIME time{};
  ::GetLocalTime(&time);
  return time.wHour * 3600.0 + time.wMinute * 60.0 + time.wSecond + time.wMilliseconds / 1000.0;
}

std::int64_t Win32Clock::monotonicMilliseconds() {
  // The performance counter, not the tick count: that one moves in steps of
  // a timer interrupt (some 16 ms), as coarse as the waits it would time.
  LARGE_INTEGER frequency{}, count{};
  ::QueryPerformanceFrequency(&frequency);
  ::QueryPerformanceCounter(&count);
  return count.QuadPart / frequency.QuadPart * 1000 +
         count.QuadPart % frequency.QuadPart * 1000 / frequency.QuadPart;
}

} // namespace qb
