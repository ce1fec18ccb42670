#pragma once
// What the program asks of the host's path rules. On Linux "/" separates,
// a path is absolute when it starts with "/", and every other stored path
// names a file in the program's folder. Case is significant in paths;
// extension tests ignore it.

#include <string>
#include <string_view>

namespace qb {

bool isAbsolutePath(std::string_view path);
// `folder` and `name` joined by one separator.
std::string joinPath(std::string_view folder, std::string_view name);
// A stored path as the program opens it: absolute paths stand as they are,
// other paths name a file in `programFolder`.
std::string resolveInFolder(std::string_view programFolder, std::string_view path);
// True for a bare file name (no separator at all).
bool isBareFileName(std::string_view path);

// Shortcuts are shell links (".lnk") and desktop entries (".desktop").
bool isShortcutName(std::string_view path);
bool isDesktopEntryName(std::string_view path);
// Program-information files (".pif") are copied like shortcuts.
bool isProgramInfoName(std::string_view path);
// The extension a copy of a dropped shortcut or program-information file
// keeps, as dropped (".lnk", ".desktop", ".pif"); empty for other files.
std::string copiedExtension(std::string_view path);

// A path as one shell word of an argument text: quoted only when it holds
// blanks, quotes or other characters a shell-word split would take apart.
std::string quoteArgument(std::string_view path);

} // namespace qb
