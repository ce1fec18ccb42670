#pragma once
// What the program asks of the host's path rules. Every other stored path
// names a file in the program's folder.
//
// On Linux "/" separates, a path is absolute when it starts with "/", case is
// significant in paths (extension tests ignore it), and a program is a
// regular file with an execute bit or a name ending in ".exe" or ".com".
//
// On Windows "\" separates and "/" is accepted, a path is absolute with a
// drive ("C:") or as a network path ("\\server\share"), names compare without
// case, and a program is a name ending in ".exe" or ".com".
//
// Each rule takes the rules to follow, the host's by default, so that both
// sets can be checked on either host.

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace qb {

enum class PathRules { Posix, Windows };

#ifdef _WIN32
inline constexpr PathRules kHostPathRules = PathRules::Windows;
#else
inline constexpr PathRules kHostPathRules = PathRules::Posix;
#endif

// The separator the host writes between a folder and a name.
char pathSeparator(PathRules rules = kHostPathRules);
bool isPathSeparator(char c, PathRules rules = kHostPathRules);

bool isAbsolutePath(std::string_view path, PathRules rules = kHostPathRules);
// `folder` and `name` joined by one separator.
std::string joinPath(std::string_view folder, std::string_view name, PathRules rules = kHostPathRules);
// A stored path as the program opens it: absolute paths stand as they are,
// other paths name a file in `programFolder`.
std::string resolveInFolder(std::string_view programFolder, std::string_view path,
                            PathRules rules = kHostPathRules);
// True for a bare file name (no separator at all, and no drive).
bool isBareFileName(std::string_view path, PathRules rules = kHostPathRules);
// Everything after the last separator (the whole path when there is none).
std::string fileNamePart(std::string_view path, PathRules rules = kHostPathRules);
// Everything up to and including the last separator (empty when there is none).
std::string folderPart(std::string_view path, PathRules rules = kHostPathRules);
// Whether two paths name the same file by their spelling.
bool samePath(std::string_view a, std::string_view b, PathRules rules = kHostPathRules);
// A dropped path as the program keeps it: lowered where names compare
// without case, as it is where case is significant.
std::string droppedPathForm(std::string_view path, PathRules rules = kHostPathRules);

// Shortcuts are shell links (".lnk"), and on Linux desktop entries (".desktop").
bool isShortcutName(std::string_view path, PathRules rules = kHostPathRules);
bool isDesktopEntryName(std::string_view path, PathRules rules = kHostPathRules);
// Program-information files (".pif") are copied like shortcuts.
bool isProgramInfoName(std::string_view path);
// The extension a copy of a dropped shortcut or program-information file
// keeps, as dropped (".lnk", ".desktop", ".pif"); empty for other files.
std::string copiedExtension(std::string_view path, PathRules rules = kHostPathRules);
// What the program starts as a program rather than opening as a document. A
// shortcut is never one. On Linux the file's execute bit counts too.
bool isProgramPath(const std::string& path, PathRules rules = kHostPathRules);

// A path as a message shows it: on one line, each line break as the symbol
// that stands for it.
std::string shownPath(std::string_view path);

// A path as one word of an argument text: quoted only when it holds blanks,
// quotes or other characters the host's split would take apart. On Linux the
// words are shell words; on Windows they follow the rules by which a program
// splits its command line.
std::string quoteArgument(std::string_view path, PathRules rules = kHostPathRules);

// The arguments of a Windows command line (a shell link's), split as
// Windows splits them (CommandLineToArgvW): blanks and tabs separate words
// outside double quotes; a double quote opens or closes a quoted part,
// backslashes count only before a double quote (2n of them give n and a
// quote mark, 2n+1 give n and a literal quote), and inside quotes two
// double quotes give a literal one and end the quoted part. Single quotes,
// "$" and every other character are plain.
std::vector<std::string> splitWindowsArguments(std::string_view text);

// A path in the program's texts (UTF-8 on both hosts) as std::filesystem
// takes it, whose narrow strings Windows reads in its code page instead;
// and a path it gives back, as such a text.
std::filesystem::path filesystemPath(std::string_view path);
std::string pathText(const std::filesystem::path& path);

} // namespace qb
