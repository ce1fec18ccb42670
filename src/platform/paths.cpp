/*
 * Answers questions about paths under either POSIX or Windows rules, chosen by the PathRules
 * argument so that both sets can be checked on one host. Almost everything works on spelling
 * alone: lastSeparator and startsWithDrive feed the splitting, bareness and absoluteness tests,
 * and resolveInFolder builds on isAbsolutePath and joinPath. Only isProgramPath touches the file
 * system, through hasExecuteBit and only under POSIX rules. quoteArgument picks shell single
 * quotes for POSIX and start-up-code double quotes for Windows, while splitWindowsArguments reads
 * the Windows form back into words.
 */
#include "platform/paths.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>

#include "platform/values.h"

namespace qb {

namespace {

bool isDriveLetter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// "C:" and what follows it.
bool startsWithDrive(std::string_view path) {
  return path.size() >= 2 && isDriveLetter(path[0]) && path[1] == ':';
}

// POSIX rules look only for '/', Windows rules for either slash; npos means no separator. For
// "a/b\c", POSIX gives 1 and Windows gives 3.
std::size_t lastSeparator(std::string_view path, PathRules rules) {
  if (rules == PathRules::Posix) return path.rfind('/');
  return path.find_last_of("\\/");
}

// Any one of the owner, group or others execute bits is enough. A missing file, a status error or
// anything that is not a regular file, such as a folder, gives false.
bool hasExecuteBit(const std::string& path) {
  namespace fs = std::filesystem;
  std::error_code error;
  const fs::file_status status = fs::status(path, error);
  if (error || !fs::is_regular_file(status)) return false;
  const fs::perms execute = fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec;
  return (status.permissions() & execute) != fs::perms::none;
}

// Shell words: single quotes keep every byte; a single quote itself is
// closed, escaped and reopened.
std::string quoteShellWord(std::string_view path) {
  // Letters, digits, bytes of non-ASCII characters and "_-+=.,:/@%" never
  // split a shell word.
  auto plain = [](char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte >= 0x80 || std::isalnum(byte) ||
           std::string_view("_-+=.,:/@%").find(c) != std::string_view::npos;
  };
  // An empty path is always quoted and becomes '', so it still counts as one word.
  if (!path.empty() && std::all_of(path.begin(), path.end(), plain)) return std::string(path);
  std::string quoted = "'";
  for (char c : path) {
    // For it's the result is 'it'\''s': the quote closes the word, an escaped quote follows, and
    // the word reopens.
    if (c == '\'')
      quoted += "'\\''";
    else
      quoted += c;
  }
  quoted += '\'';
  return quoted;
}

// A command-line word as a program's start-up code splits it: inside double
// quotes, backslashes are literal except before a quote, where each pair
// stands for one backslash and an odd one escapes the quote.
std::string quoteCommandLineWord(std::string_view path) {
  // An empty path is quoted as "" so that it stays a word. Backslashes are counted rather than
  // copied until the next character decides how many to write.
  if (!path.empty() && path.find_first_of(" \t\n\v\"") == std::string_view::npos) return std::string(path);
  std::string quoted = "\"";
  std::size_t backslashes = 0;
  for (char c : path) {
    if (c == '\\') {
      ++backslashes;
      continue;
    }
    if (c == '"') {
      // Twice the run plus one, so each pair stands for a backslash and the last one escapes the
      // quote. For a\"b the output is "a\\\"b".
      quoted.append(backslashes * 2 + 1, '\\');
    } else {
      quoted.append(backslashes, '\\');
    }
    backslashes = 0;
    quoted += c;
  }
  // Backslashes before the closing quote are doubled, so it stays a quote.
  quoted.append(backslashes * 2, '\\');
  quoted += '"';
  return quoted;
}

} // namespace

char pathSeparator(PathRules rules) {
  return rules == PathRules::Posix ? '/' : '\\';
}

bool isPathSeparator(char c, PathRules rules) {
  return c == '/' || (rules == PathRules::Windows && c == '\\');
}

// Under Windows rules any drive letter followed by a colon counts as absolute. Because '/' is also
// a separator there, "//server" counts as a network path.
bool isAbsolutePath(std::string_view path, PathRules rules) {
  if (rules == PathRules::Posix) return !path.empty() && path.front() == '/';
  // A drive path ("C:\..."), or a network path beginning with two separators.
  return startsWithDrive(path) ||
         (path.size() >= 2 && isPathSeparator(path[0], rules) && isPathSeparator(path[1], rules));
}

std::string joinPath(std::string_view folder, std::string_view name, PathRules rules) {
  std::string joined(folder);
  // A separator is added only when the folder does not already end with one, so "dir" and "dir/"
  // both join with "a" to give "dir/a". An empty folder gives "/a".
  if (joined.empty() || !isPathSeparator(joined.back(), rules)) joined += pathSeparator(rules);
  joined += name;
  return joined;
}

std::string resolveInFolder(std::string_view programFolder, std::string_view path, PathRules rules) {
  // For example, folder "/opt/qb" with "icons/x.png" gives "/opt/qb/icons/x.png", while "/usr/x"
  // is returned unchanged.
  if (isAbsolutePath(path, rules)) return std::string(path);
  return joinPath(programFolder, path, rules);
}

bool isBareFileName(std::string_view path, PathRules rules) {
  // "." and ".." name folders rather than files. Under Windows rules "C:name" is refused because
  // it carries a drive.
  if (path.empty() || path == "." || path == "..") return false;
  if (rules == PathRules::Windows && startsWithDrive(path)) return false;
  return lastSeparator(path, rules) == std::string_view::npos;
}

std::string fileNamePart(std::string_view path, PathRules rules) {
  const std::size_t separator = lastSeparator(path, rules);
  // "a/b/c.txt" gives "c.txt"; a path that ends in a separator gives an empty name.
  return std::string(separator == std::string_view::npos ? path : path.substr(separator + 1));
}

std::string folderPart(std::string_view path, PathRules rules) {
  const std::size_t separator = lastSeparator(path, rules);
  // The separator is kept, so folderPart followed by fileNamePart rebuilds the original path.
  return separator == std::string_view::npos ? std::string() : std::string(path.substr(0, separator + 1));
}

bool samePath(std::string_view a, std::string_view b, PathRules rules) {
  // No normalising is done in either case, so "a//b" and "a/b" differ.
  if (rules == PathRules::Posix) return a == b;
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const bool bothSeparators = isPathSeparator(a[i], rules) && isPathSeparator(b[i], rules);
    // Under Windows rules each position matches when both characters are separators, so "/" and
    // "\" agree, or when they are equal without case. Paths of different lengths never match.
    if (!bothSeparators && !equalsIgnoreCase(a.substr(i, 1), b.substr(i, 1))) return false;
  }
  return true;
}

std::string droppedPathForm(std::string_view path, PathRules rules) {
  return rules == PathRules::Windows ? toLowerAscii(path) : std::string(path);
}

bool isShortcutName(std::string_view path, PathRules rules) {
  return endsWithIgnoreCase(path, ".lnk") || isDesktopEntryName(path, rules);
}

bool isDesktopEntryName(std::string_view path, PathRules rules) {
  return rules == PathRules::Posix && endsWithIgnoreCase(path, ".desktop");
}

bool isProgramInfoName(std::string_view path) {
  return endsWithIgnoreCase(path, ".pif");
}

std::string copiedExtension(std::string_view path, PathRules rules) {
  // The suffix is returned as it is spelled in the path, so "Foo.LNK" gives ".LNK". ".desktop" is
  // tried only under POSIX rules.
  for (std::string_view extension : {".lnk", ".pif", ".desktop"}) {
    if (extension == ".desktop" && rules != PathRules::Posix) continue;
    if (endsWithIgnoreCase(path, extension)) return std::string(path.substr(path.size() - extension.size()));
  }
  return {};
}

bool isProgramPath(const std::string& path, PathRules rules) {
  // This test comes first, so a ".lnk" name is never a program, even when its execute bit is set.
  if (isShortcutName(path, rules)) return false;
  if (endsWithIgnoreCase(path, ".exe") || endsWithIgnoreCase(path, ".com")) return true;
  // ".exe" and ".com" count under both rules. Only under POSIX rules does a name without them fall
  // back to the file's execute bit.
  return rules == PathRules::Posix && hasExecuteBit(path);
}

std::string quoteArgument(std::string_view path, PathRules rules) {
  return rules == PathRules::Posix ? quoteShellWord(path) : quoteCommandLineWord(path);
}

std::string shownPath(std::string_view path) {
  std::string shown;
  for (const char c : path) {
    if (c == '\n')
      shown += "\u240A";
    else if (c == '\r')
      shown += "\u240D";
    else
      shown += c;
  }
  return shown;
}

std::vector<std::string> splitWindowsArguments(std::string_view text) {
  std::vector<std::string> words;
  std::string word;
  // inWord records that a word has begun even if nothing has been added to it. That way `a "" b`
  // yields three words, the middle one empty.
  bool inWord = false;
  bool quoted = false;
  std::size_t i = 0;
  while (i < text.size()) {
    const char c = text[i];
    if ((c == ' ' || c == '\t') && !quoted) {
      if (inWord) words.push_back(std::move(word));
      word.clear();
      inWord = false;
      ++i;
      continue;
    }
    inWord = true;
    if (c == '\\') {
      std::size_t backslashes = 0;
      // The whole run of backslashes is read first. Three followed by a quote give one backslash
      // and a literal quote. Two followed by a quote give one backslash and leave the quote to
      // open or close the quoted part.
      while (i < text.size() && text[i] == '\\') {
        ++backslashes;
        ++i;
      }
      if (i < text.size() && text[i] == '"') {
        word.append(backslashes / 2, '\\');
        if (backslashes % 2 == 1) {
          word += '"';
          ++i;
        }
      } else {
        word.append(backslashes, '\\');
      }
      continue;
    }
    if (c == '"') {
      ++i;
      // Inside quotes a doubled quote stands for itself and closes them.
      if (quoted && i < text.size() && text[i] == '"') {
        word += '"';
        ++i;
      }
      quoted = !quoted;
      continue;
    }
    word += c;
    ++i;
  }
  if (inWord) words.push_back(std::move(word));
  return words;
}

std::filesystem::path filesystemPath(std::string_view path) {
  // The bytes are reinterpreted as char8_t so that std::filesystem reads them as UTF-8; pathText
  // copies the UTF-8 form back out byte for byte.
  return std::filesystem::path(std::u8string(path.begin(), path.end()));
}

std::string pathText(const std::filesystem::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

} // namespace qb
