#pragma once
// The program's texts are UTF-8, as on Linux; Windows' wide calls take
// UTF-16. These convert at that boundary. Quillbay.ini stays in the ANSI
// code page the old versions wrote: a text the bar is to keep there (a name
// the user typed, a path) must be one the code page holds.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace qb {

// UTF-8 as UTF-16; bytes that are no UTF-8 show as U+FFFD, but for 0xFF,
// which Quillbay.ini holds as the code page's letter outside records.
std::wstring widen(std::string_view text);
// UTF-8 as UTF-16; nothing for bytes that are no UTF-8.
std::optional<std::wstring> wideFromUtf8(std::string_view text);
// UTF-16 as UTF-8; a lone surrogate becomes U+FFFD.
std::string narrow(std::wstring_view text);

// True when every character has its own byte sequence in the ANSI code
// page: none would have to become a stand-in ("?") or a look-alike.
bool codePageHolds(std::wstring_view text);
bool codePageHoldsUtf8(std::string_view text);
// UTF-16 as UTF-8 when the code page holds it; nothing otherwise.
std::optional<std::string> narrowHeld(std::wstring_view text);

// The length of the character at `pos` (< size) in `codePage`, as
// CharNextExA steps over it: two bytes for a lead byte with its trail, else
// one.
std::size_t ansiCharLength(unsigned codePage, std::string_view text, std::size_t pos);

// Bytes in the ANSI code page as UTF-8, and back. A byte sequence that is no
// character of the code page, and the byte 0xFF that separates a record's
// fields, stay as they are both ways, so that bytes read and written again
// are the same bytes. The way back gives nothing when a character cannot be
// held by the code page.
std::string utf8FromAnsi(std::string_view bytes);
std::optional<std::string> ansiFromUtf8(std::string_view text);
// The first characters of UTF-8 `text` that take at most `maxBytes` bytes in
// the code page (a character it cannot hold counts its UTF-8 bytes).
std::string firstAnsiBytes(std::string_view text, std::size_t maxBytes);

} // namespace qb
