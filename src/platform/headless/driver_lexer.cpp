// The script lexer: the words of a line, numbers, and the dotted names that
// `get`, `set` and the event commands take.

#include "platform/headless/driver.h"

#include <charconv>
#include <system_error>

#include "platform/headless/driver_impl.h"

namespace qb {

namespace {

bool isBlank(char c) {
  return c == ' ' || c == '\t';
}

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

} // namespace

// Splits a line into words at runs of spaces and tabs. A word that starts with a double quote is
// quoted: it runs to the next unescaped quote, and its escapes are decoded. For example, `set a "x
// y"` gives the words set, a and x y, the last marked quoted. A quote inside a bare word is kept
// as text, and a blank line gives no words.
std::vector<ScriptWord> splitScriptLine(std::string_view line) {
  std::vector<ScriptWord> words;
  std::size_t i = 0;
  const std::size_t n = line.size();
  for (;;) {
    while (i < n && isBlank(line[i])) ++i;
    if (i == n) break;
    ScriptWord word;
    if (line[i] != '"') {
      while (i < n && !isBlank(line[i])) word.text += line[i++];
      words.push_back(std::move(word));
      continue;
    }
    // The quoted flag lets callers tell a quoted word from a bare one, even when the quoted text
    // is empty.
    word.quoted = true;
    ++i;
    for (;;) {
      if (i == n) throw ScriptError("unterminated quote");
      const char c = line[i++];
      if (c == '"') break;
      if (c != '\\') {
        word.text += c;
        continue;
      }
      // A backslash as the last character leaves the quote unclosed.
      if (i == n) throw ScriptError("unterminated quote");
      const char escape = line[i++];
      switch (escape) {
      case '"':
      case '\\':
        word.text += escape;
        break;
      case 'n':
        word.text += '\n';
        break;
      case 'r':
        word.text += '\r';
        break;
      case 't':
        word.text += '\t';
        break;
      case 'x': {
        // Exactly two hex digits follow \x, in either case. For example, \x41 gives high 4 and low
        // 1, so the character is 4*16+1 = 65; \x4" fails because the quote is not a hex digit.
        const int high = i < n ? hexDigit(line[i]) : -1;
        const int low = i + 1 < n ? hexDigit(line[i + 1]) : -1;
        if (high < 0 || low < 0) throw ScriptError("\\x needs two hex digits");
        word.text += static_cast<char>(high * 16 + low);
        i += 2;
        break;
      }
      default:
        throw ScriptError(std::string("unknown escape \\") + escape);
      }
    }
    // Text right after a closing quote, as in "a"b, is refused rather than joined to the word.
    if (i < n && !isBlank(line[i])) throw ScriptError("a blank must follow a closing quote");
    words.push_back(std::move(word));
  }
  return words;
}

// The &H form takes one to eight hex digits into an unsigned 32-bit value and reads the bits as
// signed. So &H10 gives 16 and &HFFFFFFFF gives -1. "&H" alone fails the decimal check on '&'.
std::optional<double> parseScriptNumber(std::string_view text) {
  if (text.size() > 2 && text[0] == '&' && (text[1] == 'H' || text[1] == 'h')) {
    const auto digits = text.substr(2);
    if (digits.size() > 8) return std::nullopt;
    std::uint32_t value = 0;
    for (const char c : digits) {
      const int digit = hexDigit(c);
      if (digit < 0) return std::nullopt;
      value = value * 16 + static_cast<std::uint32_t>(digit);
    }
    return static_cast<double>(static_cast<std::int32_t>(value));
  }
  std::string_view rest = text;
  // After a leading '+' is dropped, rest no longer starts at text, so the minus test refuses "+-5"
  // while still taking "-5".
  if (!rest.empty() && rest.front() == '+') rest.remove_prefix(1);
  // Only digits, one point and a leading '-': from_chars alone would take "inf" and "1e5".
  std::size_t digits = 0, points = 0;
  for (std::size_t i = 0; i < rest.size(); ++i) {
    const char c = rest[i];
    if (c >= '0' && c <= '9')
      ++digits;
    else if (c == '.')
      ++points;
    else if (!(c == '-' && i == 0 && rest.data() == text.data()))
      return std::nullopt;
  }
  // At least one digit and at most one point: "." and "-" fail, and so does "1.2.3".
  if (digits == 0 || points > 1) return std::nullopt;
  double value = 0;
  const auto [end, error] = std::from_chars(rest.data(), rest.data() + rest.size(), value);
  // from_chars must use up the whole remainder; any error it reports also gives no number.
  if (error != std::errc() || end != rest.data() + rest.size()) return std::nullopt;
  return value;
}

// "buttonObj(3)" gives name buttonObj and index 3; text without '(' is all name. The index is read
// by from_chars into an int, so "(-1)" gives -1, while "( 3)", "()" and "(3" throw. An empty name,
// as in "(3)" or "", throws too.
ScriptDriver::Impl::NamePart ScriptDriver::Impl::parseNamePart(std::string_view text) {
  NamePart part;
  const auto open = text.find('(');
  if (open == std::string_view::npos) {
    part.name = std::string(text);
  } else {
    if (text.back() != ')') throw ScriptError("bad name " + std::string(text));
    part.name = std::string(text.substr(0, open));
    const auto inside = text.substr(open + 1, text.size() - open - 2);
    int index = 0;
    const auto [end, error] = std::from_chars(inside.data(), inside.data() + inside.size(), index);
    if (error != std::errc() || end != inside.data() + inside.size())
      throw ScriptError("bad index in " + std::string(text));
    part.index = index;
  }
  if (part.name.empty()) throw ScriptError("bad name " + std::string(text));
  return part;
}

// Splits at dots outside parentheses, so "Form1.List(1).Caption" gives three parts. A dot in an
// index does not split the text, and the index then fails to parse. A trailing dot makes an empty
// last part, which throws.
std::vector<ScriptDriver::Impl::NamePart> ScriptDriver::Impl::splitExpression(std::string_view text) {
  std::vector<NamePart> parts;
  std::size_t start = 0;
  int depth = 0;
  // The loop goes one past the end so that the last part is flushed.
  for (std::size_t i = 0; i <= text.size(); ++i) {
    if (i < text.size() && text[i] == '(') ++depth;
    if (i < text.size() && text[i] == ')') --depth;
    if (i == text.size() || (text[i] == '.' && depth == 0)) {
      parts.push_back(parseNamePart(text.substr(start, i - start)));
      start = i + 1;
    }
  }
  return parts;
}

} // namespace qb
