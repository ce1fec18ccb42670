#pragma once
// The program's texts are bytes in the system's ANSI code page; Windows'
// wide calls take UTF-16. These convert at that boundary.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace qb {

// ANSI bytes as UTF-16. Every byte of a single-byte code page maps.
std::wstring widen(std::string_view text);
// UTF-16 as ANSI bytes, when every character has its own byte sequence in
// the code page; nothing when one would have to become a stand-in ("?") or
// a look-alike.
std::optional<std::string> narrowExactly(std::wstring_view text);
// The length of the character at `pos` (< size) in `codePage`, as
// CharNextExA steps over it: two bytes for a lead byte with its trail, else
// one.
std::size_t ansiCharLength(unsigned codePage, std::string_view text, std::size_t pos);

// UTF-8 as UTF-16; nothing for bytes that are no UTF-8.
std::optional<std::wstring> wideFromUtf8(std::string_view text);
// UTF-8 (as our own readers give it) as ANSI bytes, exactly or not at all.
std::optional<std::string> ansiFromUtf8(std::string_view text);
// UTF-16 as ANSI bytes for showing only: characters the code page cannot
// hold are written as "U+XXXX".
std::string narrowForShowing(std::wstring_view text);

} // namespace qb
