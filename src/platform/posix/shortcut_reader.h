#pragma once
// Shortcuts on the Linux host: shell links and desktop entries.

#include <cstddef>
#include <optional>
#include <string>

#include "platform/services.h"

namespace qb {

// The whole of a regular file of at most `limit` bytes; nullopt for anything
// else (missing, unreadable, a folder, a pipe, too large).
std::optional<std::string> readSmallFile(const std::string& path, std::size_t limit);

// The faults of a shortcut that gives no target.
extern const char* const kUnreadableShortcut;
extern const char* const kShortcutWithoutTarget;

class PosixShortcutReader : public ShortcutReader {
public:
  // Chooses by extension, ignoring case: ".desktop" is read as a desktop
  // entry, ".lnk" as a shell link; anything else gives an empty target.
  // A shell link's arguments come back as shell words, split by Windows'
  // rules for the command line they were written for. %NAME% in a shell
  // link's target and working folder is taken from the environment.
  ShortcutInfo read(const std::string& path) override;
  // The language a shortcut that cannot be read says why in; English until
  // set.
  void setCatalog(const Catalog& catalog) { catalog_ = &catalog; }

private:
  const Catalog* catalog_ = &EnglishCatalog::instance();
};

} // namespace qb
