// The set-up commands: the program folder, screen and monitors, drives,
// environment, clock and files the program finds when it starts.

#include "platform/headless/driver_impl.h"

#include <charconv>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <system_error>

#include "platform/shortcut.h"

namespace qb {

namespace {

namespace fs = std::filesystem;

// The script's set-up commands: each one checks how many words follow the command with arity,
// converts them with numberOf, wholeOf, driveLetterOf or pathOf, and hands the result to the host
// or writes into the file tree. Commands that call beforeStart are set-up only. Monitor, drive,
// refuse, clock and file commands skip that check, so a script can change them while the program
// runs. Changed and drivesChanged call requireRunning, and the folder has to come before start and
// before any command that used the program folder. privilegeSteps maps the step names a lastError
// line may give, matched exactly and case-sensitively, to Session's steps.
const std::map<std::string, Session::PrivilegeStep, std::less<>>& privilegeSteps() {
  static const std::map<std::string, Session::PrivilegeStep, std::less<>> steps = {
      {"GetCurrentProcess", Session::PrivilegeStep::GetCurrentProcess},
      {"OpenProcessToken", Session::PrivilegeStep::OpenProcessToken},
      {"LookupPrivilegeValue", Session::PrivilegeStep::LookupPrivilegeValue},
      {"AdjustTokenPrivileges", Session::PrivilegeStep::AdjustTokenPrivileges},
  };
  return steps;
}

} // namespace

void ScriptDriver::Impl::setFolder(const std::string& dir) {
  // module is set once the program has started, and folderUsed once a command has resolved a path
  // against the folder, so a later change would leave earlier paths pointing elsewhere.
  if (module) throw ScriptError("folder must come before start");
  if (folderUsed) throw ScriptError("folder must come before any command that uses the program folder");
  std::error_code ec;
  // The error_code overload makes a missing or unreadable path take this message instead of
  // throwing filesystem_error.
  if (!fs::is_directory(dir, ec)) throw ScriptError(dir + " is not a directory");
  // lexically_normal drops "." and folds "..", so "work/./a/../b/" becomes "<current>/work/b/",
  // whose empty filename the next step removes.
  fs::path absolute = fs::absolute(dir, ec).lexically_normal();
  // No separator at the end, but for a root ("/", "C:\").
  if (!absolute.has_filename() && absolute.has_relative_path()) absolute = absolute.parent_path();
  host.setProgramFolder(absolute.string());
}

void ScriptDriver::Impl::folderCommand(const std::vector<ScriptWord>& words) {
  arity(words, 1, 1, "DIR");
  setFolder(words[1].text);
}

void ScriptDriver::Impl::screenCommand(const std::vector<ScriptWord>& words) {
  // Both numbers are twips, and the host turns them into one screen at 0, 0 that replaces any
  // monitors described so far.
  arity(words, 2, 2, "WIDTH HEIGHT");
  beforeStart(words);
  host.setScreen(numberOf(words[1]), numberOf(words[2]));
}

// Any time: after start a monitor is plugged in while the bar runs.
void ScriptDriver::Impl::monitorCommand(const std::vector<ScriptWord>& words) {
  arity(words, 4, 5, "X Y WIDTH HEIGHT [primary]");
  // Only the literal word "primary" may fill the optional fifth place; anything else there is an
  // error rather than being ignored.
  if (words.size() > 5 && words[5].text != "primary")
    throw ScriptError("monitor takes primary or nothing last");
  const ScreenRect area{numberOf(words[1]), numberOf(words[2]), numberOf(words[3]), numberOf(words[4])};
  // Only the size is checked: a negative Left or Top is allowed, for a monitor placed left of or
  // above another.
  if (area.Width <= 0 || area.Height <= 0) throw ScriptError("a monitor has a width and a height");
  // words.size() > 5 is true only when "primary" was given.
  host.addMonitor(area, words.size() > 5);
}

void ScriptDriver::Impl::unplugCommand(const std::vector<ScriptWord>& words) {
  arity(words, 2, 2, "X Y");
  // The host answers false both when no monitor's corner matches exactly and when only one monitor
  // is left, so this message covers both cases.
  if (!host.unplugMonitor(numberOf(words[1]), numberOf(words[2])))
    throw ScriptError("no monitor other than the last one has its corner at " + words[1].text + ", " +
                      words[2].text);
}

void ScriptDriver::Impl::driveCommand(const std::vector<ScriptWord>& words) {
  arity(words, 2, 3, "LETTER TYPE [BYTES]");
  // A drive given without BYTES gets 0, which the host takes as no medium.
  std::uint64_t bytes = 0;
  if (words.size() > 3) {
    const std::string& text = words[3].text;
    // from_chars on an unsigned type rejects a sign, an empty word and anything above 2^64 - 1,
    // and the end check rejects trailing text such as "12k".
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), bytes);
    if (error != std::errc() || end != text.data() + text.size())
      throw ScriptError(text + " is not a byte count");
  }
  // The host lowercases the letter, so "D" and "d" name the same drive and a second line for it
  // replaces the first.
  host.addDrive(driveLetterOf(words[1]), wholeOf(words[2]), bytes);
}

void ScriptDriver::Impl::undriveCommand(const std::vector<ScriptWord>& words) {
  arity(words, 1, 1, "LETTER");
  // Removing a letter that has no drive does nothing and raises no error.
  host.removeDrive(driveLetterOf(words[1]));
}

// Any time: the next request of that kind is refused for REASON.
void ScriptDriver::Impl::refuseCommand(const std::vector<ScriptWord>& words) {
  // The size test comes before words[1] is read, so a bare "refuse" falls through to the usage
  // message instead of reading past the end.
  if (words.size() > 1 && words[1].text == "exitwindows") {
    arity(words, 2, 2, "exitwindows REASON");
    // Each line appends one reason to the host's list.
    host.refuseExit(words[2].text);
  } else if (words.size() > 1 && words[1].text == "eject") {
    arity(words, 3, 3, "eject LETTER REASON");
    // Reasons are kept per drive letter, lowercased.
    host.refuseEject(driveLetterOf(words[2]), words[3].text);
  } else {
    throw ScriptError("refuse takes exitwindows REASON or eject LETTER REASON");
  }
}

void ScriptDriver::Impl::driveLateCommand(const std::vector<ScriptWord>& words) {
  arity(words, 2, 2, "LETTER QUERIES");
  beforeStart(words);
  // QUERIES counts the type queries that answer 0 before the drive's real type shows.
  host.setDriveLate(driveLetterOf(words[1]), wholeOf(words[2]));
}

void ScriptDriver::Impl::envCommand(const std::vector<ScriptWord>& words) {
  arity(words, 2, 2, "NAME VALUE");
  beforeStart(words);
  // Names are kept as given; setting or removing TEMP stops the host from making its own ".temp"
  // folder.
  host.setEnvironment(words[1].text, words[2].text);
}

void ScriptDriver::Impl::unenvCommand(const std::vector<ScriptWord>& words) {
  arity(words, 1, 1, "NAME");
  beforeStart(words);
  host.unsetEnvironment(words[1].text);
}

void ScriptDriver::Impl::clockCommand(const std::vector<ScriptWord>& words) {
  arity(words, 2, 2, "YYYY-MM-DD HH:MM:SS");
  DateTime t;
  char dash1 = 0, dash2 = 0, colon1 = 0, colon2 = 0;
  std::istringstream date(words[1].text + " " + words[2].text);
  // Each separator is read as a single char, and every field skips whitespace before it, so the
  // space that joins the date and the time is passed over.
  date >> t.year >> dash1 >> t.month >> dash2 >> t.day >> t.hour >> colon1 >> t.minute >> colon2 >> t.second;
  using namespace std::chrono;
  // Built from whatever was read, but only looked at once the stream tests before it in the
  // condition have passed, because || stops at the first true test.
  const year_month_day valid{year{t.year}, month{static_cast<unsigned>(t.month)},
                             day{static_cast<unsigned>(t.day)}};
  // The eof test after skipping whitespace rejects trailing text or a third word part. valid.ok()
  // rejects month 13 or day 31 of a 30-day month, and a 60th second is refused too.
  if (!date || !(date >> std::ws).eof() || dash1 != '-' || dash2 != '-' || colon1 != ':' || colon2 != ':' ||
      !valid.ok() || t.hour < 0 || t.hour > 23 || t.minute < 0 || t.minute > 59 || t.second < 0 ||
      t.second > 59)
    throw ScriptError("clock takes YYYY-MM-DD HH:MM:SS");
  host.setClock(t);
}

void ScriptDriver::Impl::familyCommand(const std::vector<ScriptWord>& words) {
  arity(words, 1, 1, "nt or 95");
  beforeStart(words);
  // Only the exact lowercase words are taken; "NT" is an error.
  if (words[1].text != "nt" && words[1].text != "95") throw ScriptError("family takes nt or 95");
  host.setFamilyNT(words[1].text == "nt");
}

void ScriptDriver::Impl::previnstanceCommand(const std::vector<ScriptWord>& words) {
  arity(words, 0, 0, "no arguments");
  beforeStart(words);
  // No command sets this back to false.
  host.setPreviousInstance(true);
}

void ScriptDriver::Impl::lastErrorCommand(const std::vector<ScriptWord>& words) {
  arity(words, 2, 2, "STEP CODE");
  beforeStart(words);
  auto it = privilegeSteps().find(words[1].text);
  if (it == privilegeSteps().end()) throw ScriptError("no privilege step " + words[1].text);
  // The number is narrowed to 32 bits by keeping its low bits, so -1 becomes 4294967295 and -5
  // becomes 4294967291.
  host.setLastError(it->second, static_cast<std::uint32_t>(static_cast<std::int64_t>(wholeOf(words[2]))));
}

void ScriptDriver::Impl::fileCommand(const std::vector<ScriptWord>& words) {
  arity(words, 1, 2, "PATH [TEXT]");
  const std::string path = pathOf(words[1]);
  // Without TEXT the file is written empty, and an existing file is truncated.
  writeFile(path, words.size() > 2 ? words[2].text : std::string());
}

// Missing folders on the way are made, so that a script can lay out a tree in one line.
void ScriptDriver::Impl::writeFile(const std::string& path, const std::string& bytes) {
  std::error_code ec;
  // The error is ignored: if the parents cannot be made, opening the file fails and the check
  // below reports it.
  fs::create_directories(fs::path(path).parent_path(), ec);
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
  // Closing before the test flushes the buffer, so a failed write shows in the stream state.
  out.close();
  if (!out) throw ScriptError("cannot write " + path);
}

void ScriptDriver::Impl::mkdirCommand(const std::vector<ScriptWord>& words) {
  arity(words, 1, 1, "PATH");
  const std::string path = pathOf(words[1]);
  std::error_code ec;
  fs::create_directories(path, ec);
  // An existing folder is no error here, because create_directories leaves ec clear; a file in the
  // way fails is_directory.
  if (ec || !fs::is_directory(path, ec)) throw ScriptError("cannot make the folder " + path);
}

void ScriptDriver::Impl::lnkCommand(const std::vector<ScriptWord>& words) {
  arity(words, 2, 4, "PATH TARGET [WORKDIR [ARGS]]");
  const std::string path = pathOf(words[1]);
  const std::string target = pathOf(words[2]);
  // An empty WORKDIR word leaves the working folder empty rather than resolving "" against the
  // program folder, so ARGS can be given without a folder.
  const std::string workingFolder = words.size() > 3 && !words[3].text.empty() ? pathOf(words[3]) : "";
  const std::string arguments = words.size() > 4 ? words[4].text : "";
  // Written through writeFile, so the link's missing parent folders are made too.
  writeFile(path, makeShellLink(target, workingFolder, arguments));
}

void ScriptDriver::Impl::readonlyCommand(const std::vector<ScriptWord>& words) {
  arity(words, 1, 1, "PATH");
  const std::string path = pathOf(words[1]);
  std::error_code ec;
  // Only the three write bits are removed; read and execute bits stay as they were.
  fs::permissions(path, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                  fs::perm_options::remove, ec);
  if (ec) throw ScriptError("cannot make " + path + " read-only: " + ec.message());
}

// The change notice of a watched file, after `file` edited it by hand.
void ScriptDriver::Impl::changedCommand(const std::vector<ScriptWord>& words) {
  arity(words, 1, 1, "PATH");
  requireRunning();
  // report answers false when nothing watches that path, so a notice nobody would see is an error.
  if (!watcher.report(pathOf(words[1]))) throw ScriptError("no one watches " + words[1].text);
}

// The notice that a drive came or went, after `drive` or `undrive`.
void ScriptDriver::Impl::drivesChangedCommand(const std::vector<ScriptWord>& words) {
  arity(words, 0, 0, "no arguments");
  requireRunning();
  // As with changed, a notice with no watcher fails the script.
  if (!driveWatcher.report()) throw ScriptError("no one watches the drives");
}

} // namespace qb
