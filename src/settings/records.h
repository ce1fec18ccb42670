#pragma once
// Button records of the settings file: path, section, tooltip, text and icon,
// separated by the byte 0xFF.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace qb {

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

} // namespace qb
