/*
 * Reads, rounds, trims, counts and writes the program's values. leadingNumber finds the longest
 * number prefix and hands just that span to from_chars; roundClamped clamps before rounding half
 * to even. The character functions take a CharLength rule, utf8CharLength by default, under which
 * each invalid byte is one character. formatNumber writes fixed notation, which leadingNumber
 * reads back.
 */
#include "platform/values.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>
#include <vector>

namespace qb {

namespace {

bool isDigit(char c) {
  return c >= '0' && c <= '9';
}

// Half to even without relying on the thread's floating-point rounding mode.
double roundHalfEven(double value) {
  // For example, 2.5 has floor 2 and diff 0.5; 2 is even, so the result is 2. 3.5 gives 4. -2.5
  // has floor -3, and fmod(-3, 2) is -1, so the result is -2.
  const double floor = std::floor(value);
  const double diff = value - floor;
  if (diff < 0.5) {
    return floor;
  }
  if (diff > 0.5) {
    return floor + 1.0;
  }
  return std::fmod(floor, 2.0) == 0.0 ? floor : floor + 1.0;
}

template <typename Int> Int roundClamped(double value) {
  if (std::isnan(value)) {
    return 0;
  }
  // Clamping first keeps the conversion defined for any double.
  constexpr double low = static_cast<double>(std::numeric_limits<Int>::min());
  constexpr double high = static_cast<double>(std::numeric_limits<Int>::max());
  // Both limits are exact as doubles for 16- and 32-bit ints, and NaN was handled above, so any
  // value left lies strictly inside the range and its rounded value fits.
  if (value <= low) {
    return std::numeric_limits<Int>::min();
  }
  if (value >= high) {
    return std::numeric_limits<Int>::max();
  }
  return static_cast<Int>(roundHalfEven(value));
}

bool isContinuation(unsigned char byte) {
  return (byte & 0xC0) == 0x80;
}

} // namespace

// pos must be below the size. E0 needs a second byte from A0, to exclude overlong forms; ED allows
// at most 9F, to exclude surrogates; F0 needs at least 90; F4 allows at most 8F, keeping to
// U+10FFFF. Leads C0, C1 and F5..FF give 1. For example, "\xE0\x80\x80" gives 1.
std::size_t utf8CharLength(std::string_view text, std::size_t pos) {
  const auto lead = static_cast<unsigned char>(text[pos]);
  std::size_t length = 1;
  unsigned char secondLow = 0x80;
  unsigned char secondHigh = 0xBF;
  if (lead < 0x80) {
    return 1;
  } else if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    // Ranges that exclude overlong forms and surrogates.
    if (lead == 0xE0) {
      secondLow = 0xA0;
    } else if (lead == 0xED) {
      secondHigh = 0x9F;
    }
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) {
      secondLow = 0x90;
    } else if (lead == 0xF4) {
      secondHigh = 0x8F;
    }
  } else {
    return 1;
  }
  // A sequence cut off by the end gives 1, so each leftover byte is counted on its own.
  if (pos + length > text.size()) {
    return 1;
  }
  const auto second = static_cast<unsigned char>(text[pos + 1]);
  if (second < secondLow || second > secondHigh) {
    return 1;
  }
  for (std::size_t i = 2; i < length; ++i) {
    if (!isContinuation(static_cast<unsigned char>(text[pos + i]))) {
      return 1;
    }
  }
  return length;
}

namespace {

// Byte offset just past the first `count` characters.
std::size_t offsetAfterChars(std::string_view text, std::size_t count, CharLength charLength) {
  std::size_t pos = 0;
  // Stops at the end of the text, so a count beyond the characters gives the text's size.
  for (std::size_t n = 0; n < count && pos < text.size(); ++n) {
    pos += charLength(text, pos);
  }
  return pos;
}

} // namespace

double leadingNumber(std::string_view text) {
  std::size_t pos = 0;
  // Only spaces and tabs are skipped.
  while (pos < text.size() && (text[pos] == ' ' || text[pos] == '\t')) {
    ++pos;
  }
  bool negative = false;
  if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) {
    negative = text[pos] == '-';
    ++pos;
  }
  const std::size_t start = pos;
  bool anyDigit = false;
  bool nonZeroWhole = false;
  while (pos < text.size() && isDigit(text[pos])) {
    anyDigit = true;
    // Records whether any whole digit is not '0'; only the out-of-range case below uses it.
    nonZeroWhole = nonZeroWhole || text[pos] != '0';
    ++pos;
  }
  // Digits after the point are optional: "5." reads 5 and ".5" reads 0.5, but "." alone has no
  // digit and reads 0.
  if (pos < text.size() && text[pos] == '.') {
    std::size_t fraction = pos + 1;
    while (fraction < text.size() && isDigit(text[fraction])) {
      anyDigit = true;
      ++fraction;
    }
    pos = fraction;
  }
  if (!anyDigit) {
    return 0.0;
  }
  double value = 0.0;
  // The sign was taken above and is applied after, so from_chars sees only digits and a point;
  // that is how '+', which from_chars does not take, works like '-'. For example, "-3.5e2" reads
  // -3.5, because the scan stops at 'e'.
  const auto [end, error] =
      std::from_chars(text.data() + start, text.data() + pos, value, std::chars_format::fixed);
  if (error == std::errc::result_out_of_range) {
    // Too many digits to hold: overflow when the whole part is not zero,
    // else a fraction too small to hold.
    value = nonZeroWhole ? std::numeric_limits<double>::infinity() : 0.0;
  } else if (error != std::errc{} || end != text.data() + pos) {
    return 0.0;
  }
  return negative ? -value : value;
}

std::int16_t roundToInt16(double value) {
  return roundClamped<std::int16_t>(value);
}

std::int32_t roundToInt32(double value) {
  return roundClamped<std::int32_t>(value);
}

std::string trimSpaces(std::string_view text) {
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) {
    return {};
  }
  const std::size_t last = text.find_last_not_of(' ');
  // Only ' ' is removed; tabs and line breaks stay.
  return std::string(text.substr(first, last - first + 1));
}

std::string trimTrailingSpaces(std::string_view text) {
  const std::size_t last = text.find_last_not_of(' ');
  if (last == std::string_view::npos) {
    return {};
  }
  return std::string(text.substr(0, last + 1));
}

std::size_t charCount(std::string_view text, CharLength charLength) {
  std::size_t count = 0;
  // Each step moves on by at least one byte, as long as the rule never returns 0.
  for (std::size_t pos = 0; pos < text.size(); pos += charLength(text, pos)) {
    ++count;
  }
  return count;
}

std::string firstChars(std::string_view text, std::size_t count, CharLength charLength) {
  return std::string(text.substr(0, offsetAfterChars(text, count, charLength)));
}

std::string lastChars(std::string_view text, std::size_t count, CharLength charLength) {
  // Character starts are only known walking forwards: invalid bytes make a
  // backward walk ambiguous.
  std::vector<std::size_t> starts;
  // For example, "aé" gives starts {0, 1}, so lastChars with count 1 is the substring from 1, "é";
  // a count of 2 or more gives the whole text.
  for (std::size_t pos = 0; pos < text.size(); pos += charLength(text, pos)) {
    starts.push_back(pos);
  }
  if (count == 0) {
    return {};
  }
  if (count >= starts.size()) {
    return std::string(text);
  }
  return std::string(text.substr(starts[starts.size() - count]));
}

std::string firstBytes(std::string_view text, std::size_t maxBytes, CharLength charLength) {
  std::size_t pos = 0;
  while (pos < text.size()) {
    const std::size_t next = pos + charLength(text, pos);
    // A character that would cross the limit ends the walk. For example, "aé" is 3 bytes, and with
    // maxBytes 2 it gives "a".
    if (next > maxBytes) break;
    pos = next;
  }
  return std::string(text.substr(0, pos));
}

std::string withArguments(std::string_view text, std::initializer_list<std::string_view> arguments) {
  std::string filled;
  std::size_t next = 0;
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t mark = text.find('%', at);
    filled.append(text.substr(at, mark == std::string_view::npos ? std::string_view::npos : mark - at));
    if (mark == std::string_view::npos) break;
    // "%s" takes the next argument, "%2$s" the second one.
    std::size_t end = mark + 1;
    std::size_t number = 0;
    // Digits are capped at 1000 so a long run cannot overflow; such an index is past any argument
    // list, so the mark stays as written.
    for (; end < text.size() && text[end] >= '0' && text[end] <= '9'; ++end)
      number = std::min<std::size_t>(number * 10 + static_cast<std::size_t>(text[end] - '0'), 1000);
    // A numbered mark needs at least one digit, then "$s". "%0$s" makes number - 1 wrap to the
    // largest size_t, so it stays as written too.
    const bool numbered = end > mark + 1 && end + 1 < text.size() && text[end] == '$' && text[end + 1] == 's';
    std::size_t index = next;
    if (numbered) {
      index = number - 1;
      end += 2;
    } else if (end == mark + 1 && end < text.size() && text[end] == 's') {
      ++next;
      ++end;
    } else {
      // Any other '%' is copied alone and the scan resumes after it, so "100%" and "%d" stay as
      // they are.
      end = mark + 1;
      index = arguments.size();
    }
    if (index < arguments.size())
      filled.append(arguments.begin()[index]);
    else
      filled.append(text.substr(mark, end - mark));
    at = end;
  }
  return filled;
}

std::string singleLine(std::string_view text) {
  std::string result;
  result.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' || text[i] == '\n') {
      // CR LF is one break and gives a single space.
      if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      result += ' ';
    } else {
      result += text[i];
    }
  }
  return result;
}

std::string toLowerAscii(std::string_view text) {
  std::string result(text);
  for (char& c : result) {
    if (c >= 'A' && c <= 'Z') {
      c = static_cast<char>(c - 'A' + 'a');
    }
  }
  return result;
}

std::string toUpperAscii(std::string_view text) {
  std::string result(text);
  for (char& c : result) {
    if (c >= 'a' && c <= 'z') {
      c = static_cast<char>(c - 'a' + 'A');
    }
  }
  return result;
}

bool equalsIgnoreCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) {
    return false;
  }
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i];
    char y = b[i];
    if (x >= 'A' && x <= 'Z') {
      x = static_cast<char>(x - 'A' + 'a');
    }
    if (y >= 'A' && y <= 'Z') {
      y = static_cast<char>(y - 'A' + 'a');
    }
    if (x != y) {
      return false;
    }
  }
  return true;
}

bool endsWithIgnoreCase(std::string_view text, std::string_view suffix) {
  return text.size() >= suffix.size() && equalsIgnoreCase(text.substr(text.size() - suffix.size()), suffix);
}

std::string formatNumber(double value) {
  // -0 compares equal to 0, so it writes "0" too.
  if (value == 0.0) {
    return "0"; // also for -0
  }
  // Fixed notation: an exponent would not read back under the leading-number
  // rule. 400 characters hold every finite double in shortest fixed form.
  std::array<char, 400> buffer{};
  const auto [end, error] =
      std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, std::chars_format::fixed);
  if (error != std::errc{}) {
    return "0";
  }
  // Fixed format with no precision is the shortest form that reads back; for example, 1e21 writes
  // "1000000000000000000000".
  return std::string(buffer.data(), end);
}

std::string formatWhole(double value) {
  // std::round takes halves away from zero: 2512.5 gives "2513" and -0.5 gives "-1", while -0.4
  // rounds to -0, which writes "0".
  return formatNumber(std::round(value));
}

} // namespace qb
