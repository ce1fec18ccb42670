#pragma once
// What the program asks of the host's path rules. On Linux "/" separates,
// a path is absolute when it starts with "/", and every other stored path
// names a file in the program's folder. Case is significant in paths;
// extension tests ignore it.

#include <string>
#include <string_view>
#include <vector>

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

// A path as a message shows it: on one line, each line break as the symbol
// that stands for it.
std::string shownPath(std::string_view path);

// A path as one shell word of an argument text: quoted only when it holds
// blanks, quotes or other characters a shell-word split would take apart.
std::string quoteArgument(std::string_view path);

// The arguments of a Windows command line (a shell link's), split as
// Windows splits them (CommandLineToArgvW): blanks and tabs separate words
// outside double quotes; a double quote opens or closes a quoted part,
// backslashes count only before a double quote (2n of them give n and a
// quote mark, 2n+1 give n and a literal quote), and inside quotes two
// double quotes give a literal one and end the quoted part. Single quotes,
// "$" and every other character are plain.
std::vector<std::string> splitWindowsArguments(std::string_view text);

} // namespace qb
