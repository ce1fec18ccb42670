#include "platform/posix/shortcut_reader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/paths.h"
#include "platform/posix/descriptor.h"
#include "platform/posix/desktop_entry.h"
#include "platform/shortcut.h"
#include "platform/values.h"

namespace qb {

namespace {

// The folder part of a path, for resolving a link's relative target.
std::string folderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

// A shell link's arguments as the shell words of the same argv: Windows
// wrote them for its own command-line rules.
std::string asShellWords(std::string_view windowsArguments) {
  std::string words;
  for (const std::string& word : splitWindowsArguments(windowsArguments)) {
    if (!words.empty()) words += ' ';
    words += quoteArgument(word);
  }
  return words;
}

// A missing or inaccessible file says so; a file that is there but no
// shortcut cannot be read.
ShortcutInfo unreadable(const std::string& path, const Catalog& catalog) {
  ShortcutInfo info;
  info.fault = ::access(path.c_str(), R_OK) != 0 ? std::strerror(errno) : catalog.tr(kUnreadableShortcut);
  return info;
}

// A variable of the process environment; an unset one stays as written.
std::optional<std::string> fromEnvironment(const std::string& name) {
  const char* value = std::getenv(name.c_str());
  if (!value) return std::nullopt;
  return std::string(value);
}

ShortcutInfo withFault(ShortcutInfo info, const Catalog& catalog) {
  if (info.target.empty()) info.fault = catalog.tr(kShortcutWithoutTarget);
  return info;
}

} // namespace

std::optional<std::string> readSmallFile(const std::string& path, std::size_t limit) {
  // Non-blocking, so that opening a named pipe cannot hang the bar.
  const Descriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
  if (fd.get() < 0) return std::nullopt;
  struct stat status {};
  if (::fstat(fd.get(), &status) != 0 || !S_ISREG(status.st_mode)) return std::nullopt;
  if (status.st_size < 0 || static_cast<std::size_t>(status.st_size) > limit) return std::nullopt;
  // One byte more than fstat reported, to notice a file that grew meanwhile.
  const auto expected = static_cast<std::size_t>(status.st_size);
  std::string bytes(expected + 1, '\0');
  std::size_t filled = 0;
  while (filled < bytes.size()) {
    const ssize_t got = ::read(fd.get(), bytes.data() + filled, bytes.size() - filled);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return std::nullopt;
    if (got == 0) break;
    filled += static_cast<std::size_t>(got);
  }
  if (filled > expected) return std::nullopt;
  bytes.resize(filled);
  return bytes;
}

const char* const kUnreadableShortcut = trLater("The shortcut cannot be read: it is damaged or incomplete");
const char* const kShortcutWithoutTarget = trLater("The shortcut names no file or program");

ShortcutInfo PosixShortcutReader::read(const std::string& path) {
  if (endsWithIgnoreCase(path, ".desktop")) {
    const auto bytes = readSmallFile(path, kMaxDesktopEntrySize);
    return bytes ? withFault(readDesktopEntry(*bytes), *catalog_) : unreadable(path, *catalog_);
  }
  if (endsWithIgnoreCase(path, ".lnk")) {
    const auto bytes = readSmallFile(path, kMaxShellLinkSize);
    if (!bytes) return unreadable(path, *catalog_);
    const auto link = readShellLink(*bytes, folderOf(path));
    if (!link) return unreadable(path, *catalog_);
    return withFault(ShortcutInfo{expandEnvironmentStrings(link->target, fromEnvironment),
                                  expandEnvironmentStrings(link->workingFolder, fromEnvironment),
                                  asShellWords(link->arguments),
                                  link->name,
                                  link->iconLocation,
                                  {}},
                     *catalog_);
  }
  return unreadable(path, *catalog_);
}

} // namespace qb
