#pragma once
// The transcript of quillbay-headless: one line per platform call and per
// looking command, texts quoted so that every byte is visible.

#include <ostream>
#include <string>
#include <string_view>

#include "platform/forms.h"

namespace qb {

// Bytes below 0x20, 0x7F and above it as \xHH (upper-case hex), a backslash
// as \\; with `escapeQuotes` a double quote as \" too.
std::string escapeBytes(std::string_view text, bool escapeQuotes);
// A text in double quotes, escaped as above.
std::string quoteText(std::string_view text);
// Texts quoted, numbers in their shortest decimal form, booleans True/False.
std::string formatValue(const Variant& value);
std::string formatFlag(bool value);

class Transcript {
public:
  explicit Transcript(std::ostream& out) : out_(out) {}
  Transcript(const Transcript&) = delete;
  Transcript& operator=(const Transcript&) = delete;

  void line(std::string_view text);
  void flush() { out_.flush(); }

private:
  std::ostream& out_;
};

} // namespace qb
