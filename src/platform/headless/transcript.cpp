/*
 * Turns texts and values into the transcript's visible form and writes each line, followed by a
 * newline, to the stream. Quoted texts escape quotes as well, and formatValue picks flag, number
 * or quoted text by the variant's held type.
 */
#include "platform/headless/transcript.h"

#include "platform/values.h"

namespace qb {

std::string escapeBytes(std::string_view text, bool escapeQuotes) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string result;
  result.reserve(text.size());
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    // This range includes every UTF-8 byte, so "é" becomes two escapes; a tab becomes \x09.
    if (byte < 0x20 || byte >= 0x7F) {
      result += "\\x";
      result += kHex[byte >> 4];
      result += kHex[byte & 0xF];
    } else if (c == '\\' || (escapeQuotes && c == '"')) {
      result += '\\';
      result += c;
    } else {
      result += c;
    }
  }
  return result;
}

std::string quoteText(std::string_view text) {
  return '"' + escapeBytes(text, true) + '"';
}

std::string formatFlag(bool value) {
  return value ? "True" : "False";
}

std::string formatValue(const Variant& value) {
  if (const auto* b = std::get_if<bool>(&value)) return formatFlag(*b);
  if (const auto* d = std::get_if<double>(&value)) return formatNumber(*d);
  return quoteText(std::get<std::string>(value));
}

void Transcript::line(std::string_view text) {
  out_ << text << '\n';
}

} // namespace qb
