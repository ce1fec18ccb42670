#pragma once
// Button records of the settings file: path, section, tooltip, text and icon,
// separated by the byte 0xFF.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/services.h"

namespace qb {

// Records are read with a buffer of this many bytes: at most 511 come back.
inline constexpr std::size_t kRecordBuffer = 512;

struct ButtonRecord {
  std::string path;
  std::int16_t section = 0;
  std::string tooltip;
  std::string text;
  std::string icon;
};

// Parses a record as read from the file (already cut to the read buffer).
// Nothing when the record is not valid: no separator, or an empty path.
// Records of any other shape are read by the same steps and never fail.
std::optional<ButtonRecord> parseButtonRecord(std::string_view raw);

// The record as the program writes it; every field but the path trimmed.
std::string formatButtonRecord(const ButtonRecord& record);

// Why a record's text, as it would be stored, would not read back as it is.
enum class RecordFault {
  none,
  lineBreak, // a line break would end the record's line early
  separator, // a field holds the separator byte 0xFF
  tooLong,   // one read gives back only the first 511 bytes
  shape,     // no path, too few fields, or ends that reading takes off
  unkept,    // the settings file, kept in UTF-16, would not give it back as it is
};
RecordFault recordFault(std::string_view text);
// The part of a record a message speaks of: what the user gave.
enum class RecordPart { pathAndName, path, text, tooltip, icon };
// Why a record with `fault` cannot be kept, as a message says it, naming
// the part the user gave.
std::string faultReason(const Catalog& catalog, RecordFault fault, RecordPart part = RecordPart::pathAndName);

} // namespace qb
