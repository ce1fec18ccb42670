/*
 * Ends, restarts or shuts down the Windows session: the version comes from GetVersion, ending goes
 * through the injected exit call, and privilegeStep runs one privilege call at a time. The process
 * handle, opened token and shut-down LUID are kept between calls, so the steps build on each other
 * in order: process, token, lookup, adjust.
 */
#include "platform/win32/session.h"

#include "platform/win32/files.h"

namespace qb {

Win32Session::Win32Session(ExitCall exitWindowsEx) : exitWindowsEx_(std::move(exitWindowsEx)) {}

Win32Session::~Win32Session() {
  // Only the token is closed; GetCurrentProcess gives a pseudo-handle that needs no closing.
  if (token_) ::CloseHandle(token_);
}

std::uint32_t Win32Session::version() {
  return ::GetVersion();
}

ServiceResult Win32Session::exitWindows(std::uint32_t flags, std::uint32_t reserved) {
  if (exitWindowsEx_(flags, reserved)) return ServiceResult::done();
  return ServiceResult::refusedFor(systemMessage(::GetLastError()));
}

std::uint32_t Win32Session::privilegeStep(PrivilegeStep step) {
  switch (step) {
  case PrivilegeStep::GetCurrentProcess:
    process_ = ::GetCurrentProcess();
    break;
  case PrivilegeStep::OpenProcessToken: {
    HANDLE token = nullptr;
    // Without the GetCurrentProcess step, the current process is used directly.
    if (::OpenProcessToken(process_ ? process_ : ::GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY,
                           &token)) {
      // A failed open keeps any earlier token; a new one replaces and closes it.
      if (token_) ::CloseHandle(token_);
      token_ = token;
    }
    break;
  }
  case PrivilegeStep::LookupPrivilegeValue:
    ::LookupPrivilegeValueW(nullptr, SE_SHUTDOWN_NAME, &shutdownPrivilege_);
    break;
  case PrivilegeStep::AdjustTokenPrivileges: {
    TOKEN_PRIVILEGES privileges{};
    privileges.PrivilegeCount = 1;
    privileges.Privileges[0].Luid = shutdownPrivilege_;
    privileges.Privileges[0].Attributes = SE_PRIVILEGE_ENABLED;
    // Without a token this fails with the invalid-handle error, as the step would.
    ::AdjustTokenPrivileges(token_ ? token_ : INVALID_HANDLE_VALUE, FALSE, &privileges, 0, nullptr, nullptr);
    break;
  }
  }
  // Each step reports the thread's last error, so a caller clears it first to read 0 as success.
  return ::GetLastError();
}

void Win32Session::clearLastError() {
  ::SetLastError(0);
}

} // namespace qb
