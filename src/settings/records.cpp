/*
 * Reads, writes and checks the button records the settings file keeps, one line per button, with
 * fields split by the separator byte. parseButtonRecord is lenient and turns short or damaged
 * records into empty fields. formatButtonRecord always writes all four separators. recordFault
 * checks whether formatted text would read back unchanged through the file's trimming and the
 * parser's. faultReason turns that fault, with the part the user gave, into a translated sentence
 * from a table.
 */
#include "settings/records.h"

#include <algorithm>
#include <vector>

#include "platform/values.h"
#include "settings/module1.h"

namespace qb {

namespace {

// A tooltip or text field of fewer than two characters reads as empty.
std::string fieldOfTwoOrMore(std::string_view field) {
  // Empty and one-character fields both become the empty string; longer fields are copied whole.
  return charCount(field) >= 2 ? std::string(field) : std::string();
}

} // namespace

std::optional<ButtonRecord> parseButtonRecord(std::string_view raw) {
  // After the blanks are trimmed, trailing bytes below 14 (tabs, line ends and other control
  // bytes) are dropped, but never the last remaining byte.
  std::string text = trimSpaces(raw);
  while (text.size() > 1 && static_cast<unsigned char>(text.back()) < 14) text.pop_back();

  std::vector<std::size_t> separators;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == kFieldSeparator) separators.push_back(i);
  }
  // A record with exactly three separators has no icon field, so one is appended to give an empty
  // icon. With | for the separator, p|2|tip|Hi gives tooltip "tip", text "Hi" and no icon.
  if (separators.size() == 3) {
    text.push_back(kFieldSeparator);
    separators.push_back(text.size() - 1);
  }
  // No separator, or one at position 0 (an empty path), means there is no record.
  if (separators.empty() || separators[0] == 0) return std::nullopt;

  // A missing separator stands at the end of the text, so a short record
  // gives empty fields instead of failing.
  auto separator = [&](std::size_t n) { return n < separators.size() ? separators[n] : text.size(); };
  auto between = [&](std::size_t from, std::size_t to) {
    if (from >= text.size() || to <= from) return std::string_view();
    return std::string_view(text).substr(from + 1, to - from - 1);
  };

  ButtonRecord record;
  record.path = text.substr(0, separators[0]);
  // The section is the leading number of everything after the first separator, so p|2|tip reads 2,
  // rounded to 16 bits.
  record.section = roundToInt16(leadingNumber(std::string_view(text).substr(separators[0] + 1)));
  record.tooltip = fieldOfTwoOrMore(between(separator(1), separator(2)));
  record.text = fieldOfTwoOrMore(between(separator(2), separator(3)));
  // The icon is everything after the fourth separator, further separators included. A record
  // ending in a separator keeps an empty icon, as every three-separator record does after the
  // append above.
  if (separators.size() >= 4 && text.back() != kFieldSeparator) record.icon = text.substr(separators[3] + 1);
  return record;
}

// The path is written untrimmed, so blanks at its start reach the file and are caught by
// recordFault's shape check.
std::string formatButtonRecord(const ButtonRecord& record) {
  std::string out = record.path;
  out += kFieldSeparator;
  out += std::to_string(record.section);
  out += kFieldSeparator;
  out += trimSpaces(record.tooltip);
  out += kFieldSeparator;
  out += trimSpaces(record.text);
  out += kFieldSeparator;
  out += trimSpaces(record.icon);
  return out;
}

RecordFault recordFault(std::string_view text) {
  // Checks run in this order and the first match wins: a text with both a line break and five
  // separators reports lineBreak.
  if (text.find_first_of("\r\n") != std::string_view::npos) return RecordFault::lineBreak;
  const auto separators = std::count(text.begin(), text.end(), kFieldSeparator);
  if (separators > 4) return RecordFault::separator;
  // A text of 512 bytes or more fails, because one read gives back at most 511.
  if (text.size() >= kRecordBuffer) return RecordFault::tooLong;
  // The file's reading trims blanks and one pair of quotes off a value, and
  // the record's reading trailing control bytes.
  if (separators < 3 || text.front() == kFieldSeparator) return RecordFault::shape;
  // Fewer than three separators also covers empty text, so front and back are only reached on
  // non-empty text.
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\v'; };
  const bool quoted = (text.front() == '"' || text.front() == '\'') && text.back() == text.front();
  const bool controlAtEnd = static_cast<unsigned char>(text.back()) < 14;
  // unkept is never returned here; a text passing every check gives none.
  return blank(text.front()) || blank(text.back()) || controlAtEnd || quoted ? RecordFault::shape
                                                                             : RecordFault::none;
}

namespace {

// Why a record cannot be kept, by fault (in RecordFault's order, after none)
// and by the part the user gave (in RecordPart's order): whole sentences, so
// that each language says them its own way.
constexpr const char* kFaultReasons[5][5] = {
    {trLater("its name holds a line break, which the settings file cannot keep"),
     trLater("its path holds a line break, which the settings file cannot keep"),
     trLater("its text holds a line break, which the settings file cannot keep"),
     trLater("its tooltip holds a line break, which the settings file cannot keep"),
     trLater("the icon's path holds a line break, which the settings file cannot keep")},
    {trLater("its name holds the byte 0xFF, which the settings file keeps between fields"),
     trLater("its path holds the byte 0xFF, which the settings file keeps between fields"),
     trLater("its text holds the byte 0xFF, which the settings file keeps between fields"),
     trLater("its tooltip holds the byte 0xFF, which the settings file keeps between fields"),
     trLater("the icon's path holds the byte 0xFF, which the settings file keeps between fields")},
    {trLater("its path and name are longer than the 511 bytes the settings file keeps for a button"),
     trLater("its path is too long: the settings file keeps 511 bytes for a button's path, tooltip, text and "
             "icon together"),
     trLater("its text is too long: the settings file keeps 511 bytes for a button's path, tooltip, text and "
             "icon together"),
     trLater("its tooltip is too long: the settings file keeps 511 bytes for a button's path, tooltip, text "
             "and icon together"),
     trLater("the icon's path is too long: the settings file keeps 511 bytes for a button's path, tooltip, "
             "text and icon together")},
    {trLater("its name begins or ends in a way the settings file cannot keep"),
     trLater("its path begins or ends in a way the settings file cannot keep"),
     trLater("its text begins or ends in a way the settings file cannot keep"),
     trLater("its tooltip begins or ends in a way the settings file cannot keep"),
     trLater("the icon's path begins or ends in a way the settings file cannot keep")},
    {trLater("its name holds bytes that the settings file, kept in UTF-16, cannot keep as they are"),
     trLater("its path holds bytes that the settings file, kept in UTF-16, cannot keep as they are"),
     trLater("its text holds bytes that the settings file, kept in UTF-16, cannot keep as they are"),
     trLater("its tooltip holds bytes that the settings file, kept in UTF-16, cannot keep as they are"),
     trLater("the icon's path holds bytes that the settings file, kept in UTF-16, cannot keep as they are")},
};

} // namespace

std::string faultReason(const Catalog& catalog, RecordFault fault, RecordPart part) {
  if (fault == RecordFault::none) return {};
  // The row is the fault minus one, since none has no row, and the column is the part: tooLong
  // with RecordPart::icon is row 2, column 4. The sentence is translated at each call.
  return catalog.tr(kFaultReasons[static_cast<int>(fault) - 1][static_cast<int>(part)]);
}

} // namespace qb
