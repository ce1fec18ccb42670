#include "platform/win32/drives.h"

#include <windows.h>

#include <cwchar>

#include "platform/values.h"
#include "platform/win32/text.h"

namespace qb {

std::vector<std::string> Win32Drives::list() {
  std::vector<wchar_t> buffer(::GetLogicalDriveStringsW(0, nullptr) + 1, L'\0');
  const DWORD length = ::GetLogicalDriveStringsW(static_cast<DWORD>(buffer.size()), buffer.data());
  std::vector<std::string> drives;
  if (length == 0 || length >= buffer.size()) return drives;
  // A drive without a medium must not bring up Windows' "insert a disk" box.
  const UINT oldMode = ::SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
  for (const wchar_t* root = buffer.data(); *root != L'\0'; root += std::wcslen(root) + 1) {
    std::string entry = toLowerAscii(narrow(std::wstring_view(root, 2)));
    wchar_t label[MAX_PATH + 1] = {};
    const UINT type = ::GetDriveTypeW(root);
    // Labels of floppies and network drives are not asked: the first may
    // spin up a drive, the second may hang on a lost server.
    if (type != DRIVE_REMOVABLE && type != DRIVE_REMOTE &&
        ::GetVolumeInformationW(root, label, MAX_PATH + 1, nullptr, nullptr, nullptr, nullptr, 0) &&
        label[0] != L'\0')
      entry += " [" + narrow(label) + "]";
    drives.push_back(entry);
  }
  ::SetErrorMode(oldMode);
  return drives;
}

int Win32Drives::driveType(const std::string& root) {
  return static_cast<int>(::GetDriveTypeW(widen(root).c_str()));
}

std::uint64_t Win32Drives::totalBytes(const std::string& root) {
  const UINT oldMode = ::SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
  ULARGE_INTEGER total{};
  const BOOL known = ::GetDiskFreeSpaceExW(widen(root).c_str(), nullptr, &total, nullptr);
  ::SetErrorMode(oldMode);
  return known ? total.QuadPart : 0;
}

} // namespace qb
