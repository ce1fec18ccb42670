#pragma once
// Value rules of the program: how numbers are read from texts and rounded
// into fixed-width fields, how texts are trimmed and counted.

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace qb {

// The leading number of a text: blanks are skipped, then an optional sign,
// digits and a decimal part are taken up to the first character that cannot
// continue a number. A text with no leading number reads as 0.
double leadingNumber(std::string_view text);

// Rounds to the nearest whole number, a half to the even neighbour, and
// clamps into the field's range (values outside it occur only in hand-edited
// settings files).
std::int16_t roundToInt16(double value);
std::int32_t roundToInt32(double value);

// Texts lose leading and trailing spaces (only the space character).
std::string trimSpaces(std::string_view text);
// Loses trailing spaces only.
std::string trimTrailingSpaces(std::string_view text);

// The length in bytes of the character that starts at `pos` (< size).
using CharLength = std::size_t (*)(std::string_view text, std::size_t pos);
// A well-formed UTF-8 sequence, or a single byte when the bytes there do not
// form one.
std::size_t utf8CharLength(std::string_view text, std::size_t pos);

// Character counts by a rule, UTF-8's unless told (the program's texts are
// UTF-8 on both hosts): a character is never cut in two.
std::size_t charCount(std::string_view text, CharLength charLength = utf8CharLength);
std::string firstChars(std::string_view text, std::size_t count, CharLength charLength = utf8CharLength);
std::string lastChars(std::string_view text, std::size_t count, CharLength charLength = utf8CharLength);
// At most `maxBytes` bytes of a text, cut before a character that would not
// fit whole, so that a fixed buffer never holds half a character.
std::string firstBytes(std::string_view text, std::size_t maxBytes, CharLength charLength = utf8CharLength);

// `text` with each "%s" filled in, in order, by `arguments`, and each "%N$s" by the Nth: a translated
// text puts them where its language has them, in its own order; a mark without its argument stays.
std::string withArguments(std::string_view text, std::initializer_list<std::string_view> arguments);

// The text on one line: each line break (CR LF, CR or LF) becomes one space.
// A line break in a value would end its line of the settings file.
std::string singleLine(std::string_view text);

// ASCII case folding, for names and extension tests.
std::string toLowerAscii(std::string_view text);
std::string toUpperAscii(std::string_view text);
bool equalsIgnoreCase(std::string_view a, std::string_view b);
// True when `text` ends in `suffix`, compared without regard to ASCII case.
bool endsWithIgnoreCase(std::string_view text, std::string_view suffix);

// Numbers as the program writes them: whole numbers without spaces or
// leading zeros; other values in the shortest decimal form that reads back
// as the same double ("52.5", "-1", "8421504").
std::string formatNumber(double value);
// Whole twips as the "#0" format writes them: a half goes away from zero
// (2512.5 -> 2513), unlike the ties to even of the 16-bit fields.
std::string formatWhole(double value);

} // namespace qb
