// Shortcut copies under their pending names: how they are named, and what
// start-up does with those an earlier run left behind.

#include <cctype>

#include "buttons/copy_names.h"
#include "platform/paths.h"
#include "platform/values.h"
#include "settings/module1.h"
#include "settings/records.h"

namespace qb {

namespace {

constexpr std::string_view kPendingStart = ".";
constexpr std::string_view kPendingEnd = ".pending";

// Takes a run of digits, at least one and at most `longest`, then `after`
// (when not NUL) from the front of `text`.
bool takeNumber(std::string_view& text, std::size_t longest, char after) {
  std::size_t digits = 0;
  while (digits < text.size() && digits < longest && std::isdigit(static_cast<unsigned char>(text[digits])))
    ++digits;
  if (digits == 0) return false;
  text.remove_prefix(digits);
  if (after == '\0') return true;
  if (text.empty() || text.front() != after) return false;
  text.remove_prefix(1);
  return true;
}

} // namespace

bool isDatedCopyName(std::string_view name) {
  const std::string extension = copiedExtension(name);
  if (extension.empty()) return false;
  name.remove_suffix(extension.size());
  // month-day-year hour-minutes-seconds-counter
  return takeNumber(name, 2, '-') && takeNumber(name, 2, '-') && takeNumber(name, 4, ' ') &&
         takeNumber(name, 2, '-') && takeNumber(name, 2, '-') && takeNumber(name, 2, '-') &&
         takeNumber(name, 5, '\0') && name.empty();
}

std::string pendingCopyName(std::string_view name) {
  return std::string(kPendingStart).append(name).append(kPendingEnd);
}

std::string copyNameOfPending(std::string_view entry) {
  if (entry.size() <= kPendingStart.size() + kPendingEnd.size() || !entry.starts_with(kPendingStart) ||
      !entry.ends_with(kPendingEnd))
    return {};
  const std::string_view name =
      entry.substr(kPendingStart.size(), entry.size() - kPendingStart.size() - kPendingEnd.size());
  return isDatedCopyName(name) ? std::string(name) : std::string();
}

bool Module1::RecordNamesCopy(const std::string& name) {
  const ProfileReads reads(profile, settingsPath());
  for (int k = 1; k <= kMaxButtons; ++k) {
    const auto record =
        parseButtonRecord(ReadKey("Buttons", "Button" + std::to_string(k), "", kRecordBuffer));
    if (record &&
        (kHostPathRules == PathRules::Windows ? equalsIgnoreCase(record->path, name) : record->path == name))
      return true;
  }
  return false;
}

void Module1::SettlePendingCopies() {
  const std::string& folder = platform.programFolder;
  const auto pending = [](const std::string& entry) { return !copyNameOfPending(entry).empty(); };
  for (const std::string& entry : platform.files.olderFiles(folder, pending)) {
    const std::string name = copyNameOfPending(entry);
    const std::string path = joinPath(folder, entry);
    const std::string named = joinPath(folder, name);
    // Killed after the save that recorded the copy, before it took its name:
    // it takes it now.
    if (RecordNamesCopy(name) && !platform.files.exists(named) && platform.files.rename(path, named))
      continue;
    platform.files.deleteFile(path);
  }
}

} // namespace qb
