#include "platform/win32/shortcut_reader.h"

#include <windows.h>

#include "platform/paths.h"
#include "platform/shortcut.h"
#include "platform/values.h"
#include "platform/win32/files.h"
#include "platform/win32/handle.h"
#include "platform/win32/text.h"

namespace qb {

std::optional<std::string> readSmallFile(const std::string& path, std::size_t limit) {
  Handle file(::CreateFileW(widen(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.valid() || ::GetFileType(file.get()) != FILE_TYPE_DISK) return std::nullopt;
  LARGE_INTEGER size{};
  if (!::GetFileSizeEx(file.get(), &size) || size.QuadPart < 0 ||
      static_cast<std::uint64_t>(size.QuadPart) > limit)
    return std::nullopt;
  // One byte more than the size, to notice a file that grew meanwhile.
  const auto expected = static_cast<std::size_t>(size.QuadPart);
  std::string bytes(expected + 1, '\0');
  std::size_t filled = 0;
  while (filled < bytes.size()) {
    DWORD got = 0;
    if (!::ReadFile(file.get(), bytes.data() + filled, static_cast<DWORD>(bytes.size() - filled), &got,
                    nullptr))
      return std::nullopt;
    if (got == 0) break;
    filled += got;
  }
  if (filled > expected) return std::nullopt;
  bytes.resize(filled);
  return bytes;
}

namespace {

// %NAME% replaced as the system's own shortcut reader replaces it.
std::wstring expandedEnvironmentStrings(const std::wstring& text) {
  const DWORD needed = ::ExpandEnvironmentStringsW(text.c_str(), nullptr, 0);
  if (needed == 0) return text;
  std::wstring expanded(needed, L'\0');
  const DWORD length = ::ExpandEnvironmentStringsW(text.c_str(), expanded.data(), needed);
  if (length == 0 || length > needed) return text;
  // The length counts the terminating NUL.
  expanded.resize(length - 1);
  return expanded;
}

} // namespace

ShortcutInfo Win32ShortcutReader::read(const std::string& path) {
  ShortcutInfo unreadable;
  unreadable.fault = catalog_.tr("The shortcut cannot be read: it is damaged or incomplete");
  if (!endsWithIgnoreCase(path, ".lnk")) return unreadable;
  const auto bytes = readSmallFile(path, kMaxShellLinkSize);
  if (!bytes) {
    // A missing file says so; one that is there but no shortcut cannot be read.
    if (::GetFileAttributesW(widen(path).c_str()) == INVALID_FILE_ATTRIBUTES)
      unreadable.fault = systemMessage(::GetLastError());
    return unreadable;
  }
  std::string folder = folderPart(path);
  if (folder.empty()) folder = ".";
  const auto link = readShellLink(*bytes, folder);
  if (!link) return unreadable;
  // The reader gives UTF-8, as the program holds its texts; the settings file
  // holds only what the code page does. A link whose target the code page
  // cannot hold cannot be started through it.
  const auto held = [](const std::string& text) { return codePageHoldsUtf8(text) ? text : std::string(); };
  // A path the code page cannot hold is named by its short form, where it has one.
  const auto heldPath = [](const std::wstring& name) { return heldPathName(name).value_or(std::string()); };
  const auto heldExpandedPath = [&heldPath](const std::string& text) {
    return heldPath(expandedEnvironmentStrings(wideFromUtf8(text).value_or(std::wstring())));
  };
  // The name is only shown: one the code page cannot hold is left out.
  ShortcutInfo info{heldExpandedPath(link->target),
                    heldExpandedPath(link->workingFolder),
                    held(link->arguments),
                    held(link->name),
                    heldPath(wideFromUtf8(link->iconLocation).value_or(std::wstring())),
                    {}};
  // Started without the arguments it names, the program would do something
  // else than the shortcut says: such a shortcut is refused.
  if (!info.target.empty() && !link->arguments.empty() && info.arguments.empty()) {
    info.target.clear();
    info.fault =
        catalog_.tr("The shortcut's arguments hold characters that this system's code page cannot hold");
  } else if (info.target.empty()) {
    if (link->target.empty() && link->hasIdList)
      info.shellItem = true;
    else
      info.fault =
          link->target.empty()
              ? catalog_.tr("The shortcut names no file or program")
              : catalog_.tr("The shortcut names a file whose name this system's code page cannot hold");
  }
  return info;
}

} // namespace qb
