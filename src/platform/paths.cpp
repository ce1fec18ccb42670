#include "platform/paths.h"

#include <algorithm>
#include <cctype>

#include "platform/values.h"

namespace qb {

bool isAbsolutePath(std::string_view path) {
  return !path.empty() && path.front() == '/';
}

std::string joinPath(std::string_view folder, std::string_view name) {
  std::string joined(folder);
  if (joined.empty() || joined.back() != '/') joined += '/';
  joined += name;
  return joined;
}

std::string resolveInFolder(std::string_view programFolder, std::string_view path) {
  if (isAbsolutePath(path)) return std::string(path);
  return joinPath(programFolder, path);
}

bool isBareFileName(std::string_view path) {
  return !path.empty() && path.find('/') == std::string_view::npos && path != "." && path != "..";
}

bool isShortcutName(std::string_view path) {
  return endsWithIgnoreCase(path, ".lnk") || isDesktopEntryName(path);
}

bool isDesktopEntryName(std::string_view path) {
  return endsWithIgnoreCase(path, ".desktop");
}

bool isProgramInfoName(std::string_view path) {
  return endsWithIgnoreCase(path, ".pif");
}

std::string copiedExtension(std::string_view path) {
  for (std::string_view extension : {".lnk", ".pif", ".desktop"}) {
    if (endsWithIgnoreCase(path, extension)) return std::string(path.substr(path.size() - extension.size()));
  }
  return {};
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

std::string quoteArgument(std::string_view path) {
  // Letters, digits, bytes of non-ASCII characters and "_-+=.,:/@%" never
  // split a shell word.
  auto plain = [](char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte >= 0x80 || std::isalnum(byte) ||
           std::string_view("_-+=.,:/@%").find(c) != std::string_view::npos;
  };
  if (!path.empty() && std::all_of(path.begin(), path.end(), plain)) return std::string(path);
  // Single quotes keep every byte; a single quote itself is closed, escaped
  // and reopened.
  std::string quoted = "'";
  for (char c : path) {
    if (c == '\'')
      quoted += "'\\''";
    else
      quoted += c;
  }
  quoted += '\'';
  return quoted;
}

std::vector<std::string> splitWindowsArguments(std::string_view text) {
  std::vector<std::string> words;
  std::string word;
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

} // namespace qb
