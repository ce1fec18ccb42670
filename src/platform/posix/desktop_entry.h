#pragma once
// Desktop entries (.desktop) as shortcuts, read with GLib's key-file support
// so that localised names and the format's escapes are handled as the
// desktop handles them.

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/services.h"

namespace qb {

// Larger files are not desktop entries; the cap also bounds the work a
// hostile file can cause.
inline constexpr std::size_t kMaxDesktopEntrySize = 1024 * 1024;

// Reads a desktop entry's bytes: name from the localised Name, icon from
// Icon, working folder from Path, and target and arguments from Exec. The
// target is the Exec line's program, looked up on PATH when it is a bare
// name (and kept as written when it is not found there); the arguments are
// the rest of the line without its field codes ("%f", "%U", ...), "%%" read
// as "%", each word shell-quoted only when it needs it. `locale` chooses the
// translation ("de_DE"); empty means the user's languages. Anything
// unreadable or without a usable Exec line gives an empty target.
ShortcutInfo readDesktopEntry(std::string_view bytes, const std::string& locale = {});

} // namespace qb
