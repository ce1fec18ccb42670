#include "platform/posix/shortcut_reader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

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

ShortcutInfo PosixShortcutReader::read(const std::string& path) {
  if (endsWithIgnoreCase(path, ".desktop")) {
    const auto bytes = readSmallFile(path, kMaxDesktopEntrySize);
    return bytes ? readDesktopEntry(*bytes) : ShortcutInfo{};
  }
  if (endsWithIgnoreCase(path, ".lnk")) {
    const auto bytes = readSmallFile(path, kMaxShellLinkSize);
    if (!bytes) return {};
    const auto link = readShellLink(*bytes, folderOf(path));
    if (!link) return {};
    return ShortcutInfo{link->target, link->workingFolder, link->arguments, link->name, link->iconLocation};
  }
  return {};
}

} // namespace qb
