#pragma once
// Log-off, restart and shut-down on Windows: GetVersion, the four steps that
// enable the shut-down privilege, and ExitWindowsEx.

#include <windows.h>

#include <cstdint>
#include <functional>

#include "platform/services.h"

namespace qb {

class Win32Session : public Session {
public:
  // The call that ends the session; tests give a stand-in.
  using ExitCall = std::function<BOOL(UINT flags, DWORD reason)>;
  explicit Win32Session(ExitCall exitWindowsEx = ::ExitWindowsEx);
  ~Win32Session() override;
  Win32Session(const Win32Session&) = delete;
  Win32Session& operator=(const Win32Session&) = delete;

  std::uint32_t version() override;
  ServiceResult exitWindows(std::uint32_t flags, std::uint32_t reserved) override;
  std::uint32_t privilegeStep(PrivilegeStep step) override;
  void clearLastError() override;

private:
  ExitCall exitWindowsEx_;
  HANDLE process_ = nullptr;
  HANDLE token_ = nullptr;
  LUID shutdownPrivilege_{};
};

} // namespace qb
