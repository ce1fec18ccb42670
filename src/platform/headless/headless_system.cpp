// The system services: session, drives, eject, tray, sound, the previous
// instance and the environment, as the script sets them up.

#include "platform/headless/headless_services.h"

#include "platform/values.h"

namespace qb {

namespace {

// Windows XP (5.1, build 2600) and Windows 98 (4.10) as GetVersion packs them.
constexpr std::uint32_t kVersionNT = 0x0A280105;
constexpr std::uint32_t kVersion95 = 0xC0000A04;

// These names appear in the privilege lines; "?" covers any value outside the four cases.
const char* stepName(Session::PrivilegeStep step) {
  switch (step) {
  case Session::PrivilegeStep::GetCurrentProcess:
    return "GetCurrentProcess";
  case Session::PrivilegeStep::OpenProcessToken:
    return "OpenProcessToken";
  case Session::PrivilegeStep::LookupPrivilegeValue:
    return "LookupPrivilegeValue";
  case Session::PrivilegeStep::AdjustTokenPrivileges:
    return "AdjustTokenPrivileges";
  }
  return "?";
}

} // namespace

// The script's familyNT setting picks which packed version is reported, and the state starts with
// the NT value.
std::uint32_t HeadlessSession::version() {
  return s.familyNT ? kVersionNT : kVersion95;
}

namespace {

// The next refusal queued, recorded after the call's line; none: done.
ServiceResult takeRefusal(HeadlessState& s, std::deque<std::string>& refusals, const std::string& call) {
  // Each call uses at most one refusal. With the queue empty the call is recorded plainly and is
  // done. Otherwise the front reason moves into the result and the line ends with "-> refused" and
  // that quoted reason.
  if (refusals.empty()) {
    s.record(call);
    return ServiceResult::done();
  }
  ServiceResult result = ServiceResult::refusedFor(std::move(refusals.front()));
  refusals.pop_front();
  s.record(call + " -> refused " + quoteText(result.reason));
  return result;
}

} // namespace

// All exit requests share one queue, so the next queued refusal goes to the next request, whatever
// its flags.
ServiceResult HeadlessSession::exitWindows(std::uint32_t flags, std::uint32_t reserved) {
  return takeRefusal(s, s.exitRefusals,
                     "exitwindows " + std::to_string(flags) + " " + std::to_string(reserved));
}

// A step with a scripted error overwrites lastError, and other steps leave it unchanged. An
// earlier error is therefore reported again until clearLastError sets it to zero. For example,
// with only OpenProcessToken mapped to 5, a later LookupPrivilegeValue also records and returns
// error=5.
std::uint32_t HeadlessSession::privilegeStep(PrivilegeStep step) {
  if (auto it = s.stepErrors.find(step); it != s.stepErrors.end()) s.lastError = it->second;
  s.record(std::string("privilege ") + stepName(step) + " error=" + std::to_string(s.lastError));
  return s.lastError;
}

void HeadlessSession::clearLastError() {
  s.lastError = 0;
}

// The letters come from the map, so they are listed in ascending order, such as "c:" then "d:".
std::vector<std::string> HeadlessDrives::list() {
  std::vector<std::string> entries;
  for (const auto& [letter, drive] : s.drives) entries.push_back(std::string(1, letter) + ":");
  return entries;
}

// A positive lateQueries count makes type queries answer DriveUnknown that many times before the
// configured type shows. For example, a count of 2 gives DriveUnknown twice, then the real type. A
// letter with no drive gives DriveNoRoot.
int HeadlessDrives::driveType(const std::string& root) {
  const char letter = letterOf(root);
  if (auto late = s.lateQueries.find(letter); late != s.lateQueries.end() && late->second > 0) {
    --late->second;
    return DriveUnknown;
  }
  auto it = s.drives.find(letter);
  return it == s.drives.end() ? DriveNoRoot : it->second.type;
}

std::uint64_t HeadlessDrives::totalBytes(const std::string& root) {
  auto it = s.drives.find(letterOf(root));
  const std::uint64_t bytes = it == s.drives.end() ? 0 : it->second.bytes;
  s.record("freespace " + quoteText(root) + " -> " + std::to_string(bytes));
  return bytes;
}

// Only the first character counts, lower-cased, so "C:\" and "c:" find the same drive. An empty
// root gives the null character.
char HeadlessDrives::letterOf(const std::string& root) {
  return root.empty() ? '\0' : toLowerAscii(root.substr(0, 1))[0];
}

// The code is read as a drive letter and lower-cased to choose that letter's queue. Operator[]
// creates an empty queue for a letter that was never set up, so such ejects are done.
ServiceResult HeadlessEjector::eject(int driveNumber, int code) {
  const char letter = toLowerAscii(std::string(1, static_cast<char>(code)))[0];
  return takeRefusal(s, s.ejectRefusals[letter],
                     "eject " + std::to_string(driveNumber) + " " + std::to_string(code));
}

// The form is ignored; additions and removals share one line shape, named "add" and "delete".
void HeadlessTray::add(Form&, int id, int flags, int callbackMessage, const std::string& tip) {
  record("add", id, flags, callbackMessage, tip);
}

void HeadlessTray::remove(Form&, int id, int flags, int callbackMessage, const std::string& tip) {
  record("delete", id, flags, callbackMessage, tip);
}

void HeadlessTray::record(const char* what, int id, int flags, int message, const std::string& tip) {
  s.record(std::string("tray ") + what + " " + std::to_string(id) + " " + std::to_string(flags) + " " +
           std::to_string(message) + " " + quoteText(tip));
}

void HeadlessSound::play(const std::string& file, int flags) {
  s.record("sound " + quoteText(file) + " " + std::to_string(flags));
}

bool HeadlessInstance::previousInstance() {
  return s.previousInstance;
}

bool HeadlessInstance::activate(const std::string& title) {
  s.record("activate " + quoteText(title));
  return true;
}

// Only the variables the script set are looked up, and a missing name gives none.
std::optional<std::string> HeadlessEnvironment::get(const std::string& name) {
  auto it = s.environment.find(name);
  if (it == s.environment.end()) return std::nullopt;
  return it->second;
}

} // namespace qb
