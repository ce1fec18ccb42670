// Any bytes may be a button record of a hand-edited settings file, and any
// texts may be a button's fields. Besides not misbehaving: a record whose
// text the program may store (no fault) survives writing it to the file and
// reading it back, as the reading rules give it.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/profile.h"
#include "platform/values.h"
#include "scratch_folder.h"
#include "settings/records.h"

namespace {

void require(bool holds) {
  if (!holds) __builtin_trap();
}

// A tooltip or text reads back trimmed, and empty below two characters.
std::string readBackField(std::string_view field) {
  const std::string trimmed = qb::trimSpaces(field);
  return qb::charCount(trimmed) >= 2 ? trimmed : std::string();
}

// Writes a record the program may store and reads it back through the file.
void requireRoundTrip(const qb::ButtonRecord& record) {
  static const qb::fuzz::ScratchFolder scratch;
  const std::string text = qb::formatButtonRecord(record);
  if (qb::recordFault(text) != qb::RecordFault::none) return;
  qb::ProfileStore store;
  require(store.write(scratch.file("Quillbay.ini"), "Buttons", "Button1", text));
  const auto back = qb::parseButtonRecord(
      store.read(scratch.file("Quillbay.ini"), "Buttons", "Button1", "", qb::kRecordBuffer));
  require(back.has_value());
  require(back->path == record.path);
  require(back->section == record.section);
  require(back->tooltip == readBackField(record.tooltip));
  require(back->text == readBackField(record.text));
  require(back->icon == qb::trimSpaces(record.icon));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);

  // The bytes as a record read from the file, cut as the read cuts it.
  if (const auto record = qb::parseButtonRecord(qb::firstBytes(bytes, qb::kRecordBuffer - 1)))
    requireRoundTrip(*record);

  // The bytes as five fields a button may hold, split at NUL bytes: the
  // section from the second field's first two bytes.
  std::string_view fields[5];
  std::string_view rest = bytes;
  for (std::string_view& field : fields) {
    const std::size_t end = rest.find('\0');
    field = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
  }
  qb::ButtonRecord record{std::string(fields[0]), 0, std::string(fields[2]), std::string(fields[3]),
                          std::string(fields[4])};
  if (fields[1].size() >= 2)
    record.section = static_cast<std::int16_t>(static_cast<unsigned char>(fields[1][0]) << 8 |
                                               static_cast<unsigned char>(fields[1][1]));
  requireRoundTrip(record);
  return 0;
}
