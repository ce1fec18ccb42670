#pragma once
// How the headless transcript writes a text, and so a path of either host: in
// double quotes, a backslash as \\, a double quote as \", and every byte below
// 0x20, the byte 0x7F and every byte above it as \xHH. Expected transcript
// lines are built with it rather than with one host's path spelled out.

#include <cstdio>
#include <string>
#include <string_view>

namespace qb::test {

// The text as written between the quotes.
inline std::string transcriptEscaped(std::string_view text) {
  std::string written;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte >= 0x7F) {
      char escape[5];
      std::snprintf(escape, sizeof escape, "\\x%02X", byte);
      written += escape;
    } else {
      if (c == '\\' || c == '"') written += '\\';
      written += c;
    }
  }
  return written;
}

inline std::string transcriptText(std::string_view text) {
  return '"' + transcriptEscaped(text) + '"';
}

} // namespace qb::test
