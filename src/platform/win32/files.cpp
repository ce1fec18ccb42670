/*
 * Carries out file operations and environment lookups through the wide-character Win32 calls,
 * turning UTF-8 paths into UTF-16 with widen and results back with narrow or narrowHeld. The
 * attribute queries share one helper that treats an empty path as missing. The Win32Files
 * constructor records the system time once, and olderFiles later compares each file's times
 * against it, so it reports only files made and last written before the object was built. Names
 * the code page cannot hold are skipped, or stood in for by their short form.
 */
#include "platform/win32/files.h"

#include <windows.h>

#include <algorithm>
#include <vector>

#include "platform/paths.h"
#include "platform/win32/text.h"

namespace qb {

namespace {

// An empty path is reported as missing without asking the system, so exists, isDirectory and
// isReadOnly all give false for it.
DWORD attributesOf(const std::string& path) {
  return path.empty() ? INVALID_FILE_ATTRIBUTES : ::GetFileAttributesW(widen(path).c_str());
}

bool isPlainFile(DWORD attributes) {
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

// FILETIME splits one 64-bit count of 100 ns steps into two halves; joined, times compare as plain
// integers, e.g. high 1 and low 0 give 4294967296.
unsigned long long ticksOf(const FILETIME& time) {
  return (static_cast<unsigned long long>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
}

// GetShortPathNameW's answer; nothing when it fails (a missing file).
std::optional<std::wstring> shortForm(const std::wstring& path) {
  // Asked with no buffer, the call gives the length needed, counting the terminating null.
  const DWORD needed = ::GetShortPathNameW(path.c_str(), nullptr, 0);
  if (needed == 0) return std::nullopt;
  std::wstring shortened(needed, L'\0');
  const DWORD length = ::GetShortPathNameW(path.c_str(), shortened.data(), needed);
  // A length not below `needed` means the answer did not fit with its null, so it is not trusted.
  if (length == 0 || length >= needed) return std::nullopt;
  shortened.resize(length);
  return shortened;
}

} // namespace

Win32Files::Win32Files() {
  FILETIME now{};
  ::GetSystemTimeAsFileTime(&now);
  started_ = ticksOf(now);
}

std::string systemMessage(unsigned long error) {
  wchar_t* text = nullptr;
  const DWORD length = ::FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                            FORMAT_MESSAGE_IGNORE_INSERTS,
                                        nullptr, error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  // The system allocates the text with LocalAlloc, freed on the next line; a code with no text
  // becomes "error " followed by its number.
  std::wstring message = length > 0 ? std::wstring(text, length) : L"error " + std::to_wstring(error);
  ::LocalFree(text);
  // The system's text ends in a full stop and a line break, e.g. "Access is denied.\r\n" becomes
  // "Access is denied".
  while (!message.empty() && (message.back() == L'\n' || message.back() == L'\r' || message.back() == L'.'))
    message.pop_back();
  return narrow(message);
}

void Win32Files::deleteMatching(const std::string& folder, const std::string& pattern) {
  WIN32_FIND_DATAW found{};
  const HANDLE search = ::FindFirstFileW(widen(joinPath(folder, pattern)).c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return;
  // Collect first: removing entries while the search walks the folder may skip names.
  std::vector<std::wstring> doomed;
  do {
    // Folders and reparse points are skipped, so a linked folder is neither entered nor removed.
    if ((found.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) == 0)
      doomed.push_back(found.cFileName);
  } while (::FindNextFileW(search, &found));
  ::FindClose(search);
  const std::wstring prefix = widen(joinPath(folder, ""));
  for (const auto& name : doomed) ::DeleteFileW((prefix + name).c_str());
}

bool Win32Files::deleteFile(const std::string& path) {
  return ::DeleteFileW(widen(path).c_str()) != 0;
}

bool Win32Files::exists(const std::string& path) {
  return attributesOf(path) != INVALID_FILE_ATTRIBUTES;
}

bool Win32Files::isDirectory(const std::string& path) {
  const DWORD attributes = attributesOf(path);
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

std::string Win32Files::copyFile(const std::string& source, const std::string& destination) {
  // Fails when the destination is there: a copy never replaces a file. A
  // failed copy leaves no partial file behind.
  const std::wstring target = widen(destination);
  // TRUE makes CopyFileW fail when the destination already exists.
  if (!::CopyFileW(widen(source).c_str(), target.c_str(), TRUE)) return systemMessage(::GetLastError());
  // On the disk before any record names it: after a power cut the copy is
  // whole, or the record that names it was never written.
  const HANDLE copy =
      ::CreateFileW(target.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  const bool flushed = copy != INVALID_HANDLE_VALUE && ::FlushFileBuffers(copy);
  // Read before CloseHandle can change it; when the open failed it holds that failure's code.
  const DWORD error = ::GetLastError();
  if (copy != INVALID_HANDLE_VALUE) ::CloseHandle(copy);
  if (flushed) return {};
  ::DeleteFileW(target.c_str());
  return systemMessage(error);
}

bool Win32Files::rename(const std::string& from, const std::string& to) {
  // Without MOVEFILE_REPLACE_EXISTING the move fails when `to` exists; write-through returns only
  // once the move is on the disk.
  return ::MoveFileExW(widen(from).c_str(), widen(to).c_str(), MOVEFILE_WRITE_THROUGH) != 0;
}

std::vector<std::string> Win32Files::olderFiles(const std::string& folder,
                                                const std::function<bool(const std::string&)>& wanted) {
  std::vector<std::string> names;
  WIN32_FIND_DATAW found{};
  const HANDLE search = ::FindFirstFileW(widen(joinPath(folder, "*")).c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return names;
  do {
    if ((found.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) != 0) continue;
    const std::optional<std::string> name = narrowHeld(found.cFileName);
    if (!name || !wanted(*name)) continue;
    // A copy made after the constructor ran keeps an older last-write time but has a newer
    // creation time, so the later of the two keeps it out.
    if (std::max(ticksOf(found.ftCreationTime), ticksOf(found.ftLastWriteTime)) < started_)
      names.push_back(*name);
  } while (::FindNextFileW(search, &found));
  ::FindClose(search);
  return names;
}

std::optional<std::string> Win32Files::findIgnoringCase(const std::string& folder, const std::string& name) {
  // Names compare without case on Windows: the exact path is the file.
  const std::string path = joinPath(folder, name);
  // A folder of that name gives nothing, as does a missing one.
  if (!isPlainFile(attributesOf(path))) return std::nullopt;
  return path;
}

bool Win32Files::isReadOnly(const std::string& path) {
  const DWORD attributes = attributesOf(path);
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0;
}

std::string Win32Files::shortPath(const std::string& path) {
  const auto shortened = shortForm(widen(path));
  return shortened ? narrowHeld(*shortened).value_or(std::string()) : std::string();
}

std::optional<std::string> heldPathName(const std::wstring& path) {
  // The path as it is comes first; the short form is asked for only when the code page cannot hold
  // it.
  if (auto held = narrowHeld(path)) return held;
  const auto shortened = shortForm(path);
  return shortened ? narrowHeld(*shortened) : std::nullopt;
}

std::optional<std::string> Win32Environment::get(const std::string& name) {
  const std::wstring wideName = widen(name);
  const DWORD needed = ::GetEnvironmentVariableW(wideName.c_str(), nullptr, 0);
  // Zero means the variable is not set; otherwise the first call counts the terminating null and
  // the second gives the length without it, which the resize keeps.
  if (needed == 0) return std::nullopt;
  std::wstring value(needed, L'\0');
  const DWORD length = ::GetEnvironmentVariableW(wideName.c_str(), value.data(), needed);
  value.resize(length);
  return narrowHeld(value);
}

} // namespace qb
