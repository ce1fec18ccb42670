#pragma once
// Shortcuts on Windows: shell links, read by our own reader.

#include <cstddef>
#include <optional>
#include <string>

#include "platform/services.h"

namespace qb {

// The whole of a regular file of at most `limit` bytes; nothing for anything
// else (missing, unreadable, a folder, a device, too large).
std::optional<std::string> readSmallFile(const std::string& path, std::size_t limit);

class Win32ShortcutReader : public ShortcutReader {
public:
  // Its reasons for refusing a shortcut come through `catalog`.
  explicit Win32ShortcutReader(const Catalog& catalog = EnglishCatalog::instance()) : catalog_(catalog) {}
  // A ".lnk" (any case) is read as a shell link; anything else gives an empty target.
  ShortcutInfo read(const std::string& path) override;

private:
  const Catalog& catalog_;
};

} // namespace qb
