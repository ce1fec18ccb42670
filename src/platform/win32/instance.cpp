#include "platform/win32/instance.h"

#include <cstdint>

#include "platform/values.h"
#include "platform/win32/text.h"

namespace qb {

namespace {

// FNV-1a: the folder's whole path would not fit in an object name.
std::uint64_t hashOf(std::wstring_view text) {
  std::uint64_t hash = 14695981039346656037ull;
  for (const wchar_t c : text) {
    hash ^= static_cast<std::uint64_t>(c);
    hash *= 1099511628211ull;
  }
  return hash;
}

std::wstring userName() {
  wchar_t name[257] = {};
  DWORD size = 257;
  return ::GetUserNameW(name, &size) ? std::wstring(name) : std::wstring(L"user");
}

} // namespace

std::wstring Win32Instance::mutexName(const std::string& programFolder) {
  std::wstring folder = widen(programFolder);
  ::CharLowerBuffW(folder.data(), static_cast<DWORD>(folder.size()));
  while (folder.size() > 3 && (folder.back() == L'\\' || folder.back() == L'/')) folder.pop_back();
  for (wchar_t& c : folder) {
    if (c == L'/') c = L'\\';
  }
  std::wstring user = userName();
  ::CharLowerBuffW(user.data(), static_cast<DWORD>(user.size()));
  wchar_t digits[17] = {};
  const std::uint64_t hash = hashOf(user + L"|" + folder);
  for (int i = 15; i >= 0; --i) digits[15 - i] = L"0123456789abcdef"[(hash >> (i * 4)) & 0xF];
  // "Local\": one per logon session, as a user's desktop is.
  return L"Local\\Quillbay-" + std::wstring(digits);
}

Win32Instance::Win32Instance(const std::string& programFolder) : name_(mutexName(programFolder)) {}

Win32Instance::~Win32Instance() {
  if (mutex_) ::CloseHandle(mutex_);
}

bool Win32Instance::previousInstance() {
  if (mutex_) return false;
  const HANDLE mutex = ::CreateMutexW(nullptr, FALSE, name_.c_str());
  if (!mutex) return false; // a name we cannot open never keeps the bar from starting
  if (::GetLastError() == ERROR_ALREADY_EXISTS) {
    ::CloseHandle(mutex);
    return true;
  }
  mutex_ = mutex;
  return false;
}

bool Win32Instance::activate(const std::string& title) {
  const HWND window = ::FindWindowW(nullptr, widen(title).c_str());
  if (!window) return false;
  DWORD running = 0;
  ::GetWindowThreadProcessId(window, &running);
  // The running copy may take the foreground for the window it shows.
  ::AllowSetForegroundWindow(running);
  ::PostMessageW(window, ::RegisterWindowMessageW(kLaterCopyMessage), 0, 0);
  if (::IsIconic(window)) ::ShowWindow(window, SW_RESTORE);
  ::ShowWindow(window, SW_SHOW);
  return ::SetForegroundWindow(window) != 0;
}

} // namespace qb
