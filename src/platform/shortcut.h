#pragma once
// Shell links (.lnk): reading untrusted files and writing new ones.
//
// Targets are kept as the link stores them. A link made on Linux holds an
// absolute Linux path ("/usr/bin/xterm") and is used as it is; a link made on
// Windows holds a Windows path ("C:\Tools\x.exe", "\\server\share\x.exe")
// which is returned unchanged, since no Linux path corresponds to it. Only a
// relative path is turned into a Linux path, against the link's own folder.
// Environment variables in a target ("%windir%\...") are kept as written:
// the host's reader expands them (expandEnvironmentStrings).

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace qb {

// Larger files are not shell links; the cap also bounds the work a hostile
// file can cause.
inline constexpr std::size_t kMaxShellLinkSize = 1024 * 1024;

struct ShellLink {
  std::string target; // empty when the link names nothing that resolves to a path
  std::string workingFolder;
  std::string arguments;
  std::string name;         // the link's description
  std::string iconLocation; // icon file, empty when none
  int iconIndex = 0;
  // The link holds the shell's own name of its target (an ID list), which
  // the shell can open where no path is given (This PC, a printer).
  bool hasIdList = false;
};

// Parses a whole .lnk file. `linkFolder` is the folder holding the link,
// against which a relative target is resolved. Text is returned as UTF-8
// (ANSI strings are read as Windows-1252). nullopt when the bytes are not a
// well-formed link: wrong header, or a structure its flags announce that
// does not fit in the file.
std::optional<ShellLink> readShellLink(std::string_view bytes, std::string_view linkFolder);

// `text` with each %NAME% that `lookup` knows replaced by its value, as
// ExpandEnvironmentStrings does; an unknown name stays as written.
std::string
expandEnvironmentStrings(std::string_view text,
                         const std::function<std::optional<std::string>(const std::string&)>& lookup);

// A complete Unicode .lnk whose LinkInfo holds `target` as a local path and
// whose strings hold the rest (each left out when empty). Strings longer
// than a link can count (65535 UTF-16 units) are cut at a character boundary.
std::string makeShellLink(std::string_view target, std::string_view workingFolder = {},
                          std::string_view arguments = {}, std::string_view name = {},
                          std::string_view iconLocation = {}, int iconIndex = 0);
std::string makeShellLink(const ShellLink& link);

// Windows-1252 bytes as UTF-8, and UTF-16LE code units as UTF-8 (an unpaired
// surrogate becomes U+FFFD).
std::string windows1252ToUtf8(std::string_view bytes);
std::string utf16leToUtf8(std::string_view bytes);
// UTF-8 as UTF-16LE code units (a malformed sequence becomes U+FFFD).
std::string utf8ToUtf16le(std::string_view text);

} // namespace qb
