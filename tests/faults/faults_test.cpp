// The bar run as a child process under a library that stands between it and
// the disk: killed before each file call of an action in turn, on a full disk
// and on a read-only one. Whatever happens, the folder holds the bar's state
// from before the action or from after it, never a mix.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "platform/profile.h"
#include "settings/records.h"
#include "support/temp_folder.h"

extern char** environ;

namespace qb {
namespace {

namespace fs = std::filesystem;
using test::TempFolder;

constexpr int kKilled = 128 + SIGKILL;

std::string readAll(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::stringstream bytes;
  bytes << file.rdbuf();
  return bytes.str();
}

struct BarRun {
  int status = -1;
  std::string transcript;
};

// Runs quillbay-headless on `script` for the program folder `folder`, with
// the fault library and `settings` (NAME=VALUE) in its environment.
BarRun runBar(const TempFolder& work, const std::string& folder, const std::string& script,
              std::vector<std::string> settings) {
  const std::string scriptFile = work.write("script.qbs", "folder \"" + folder + "\"\n" + script);
  settings.push_back("QB_FAULT_DIR=" + folder);
  const std::string output = work.file("transcript.txt");
  std::vector<std::string> environment{std::string("LD_PRELOAD=") + QUILLBAY_FILE_FAULTS};
  for (char** entry = environ; *entry; ++entry) {
    if (std::string_view(*entry).starts_with("LD_PRELOAD=") || std::string_view(*entry).starts_with("QB_"))
      continue;
    environment.emplace_back(*entry);
  }
  environment.insert(environment.end(), settings.begin(), settings.end());
  std::vector<char*> envp;
  for (auto& entry : environment) envp.push_back(entry.data());
  envp.push_back(nullptr);
  std::string program = QUILLBAY_HEADLESS;
  std::vector<char*> argv{program.data(), const_cast<char*>(scriptFile.c_str()), nullptr};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = -1;
  BarRun run;
  if (::posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0) return run;
  posix_spawn_file_actions_destroy(&actions);
  int status = 0;
  ::waitpid(pid, &status, 0);
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  run.transcript = readAll(output);
  return run;
}

void copyFolder(const std::string& from, const std::string& to) {
  fs::remove_all(to);
  fs::copy(from, to, fs::copy_options::recursive);
}

// What the user sees of a settings file: each button (its path) under its
// section's name, the home section's name, and which buttons' shortcut
// copies are missing.
struct Meaning {
  std::vector<std::string> sections;
  std::vector<std::pair<std::string, std::string>> buttons;
  std::string home;
  std::vector<std::string> lostCopies;

  bool operator==(const Meaning& other) const {
    return sections == other.sections && buttons == other.buttons && home == other.home;
  }
};

std::string describe(const Meaning& meaning) {
  std::string text = "sections";
  for (const std::string& name : meaning.sections) text += " " + name;
  text += "; ";
  for (const auto& [path, section] : meaning.buttons) text += path + " in " + section + "; ";
  return text + "home " + meaning.home;
}

Meaning meaningOf(const std::string& folder) {
  const std::string bytes = readAll(folder + "/Quillbay.ini");
  auto key = [&](const std::string& section, const std::string& name, const std::string& fallback,
                 std::size_t buffer) {
    return ProfileStore::readFromBytes(bytes, section, name, fallback, buffer);
  };
  auto sectionName = [&](int n) {
    const std::string fallback = "Section " + std::to_string(n);
    const std::string name = key("Options", "Section" + std::to_string(n) + "Name", fallback, 128);
    return name.empty() ? fallback : name;
  };
  Meaning meaning;
  const int sections = std::stoi(key("Options", "SectionNum", "1", 128));
  for (int n = 1; n <= sections; ++n) meaning.sections.push_back(sectionName(n));
  for (int k = 1; k <= 200; ++k) {
    const auto record = parseButtonRecord(key("Buttons", "Button" + std::to_string(k), "", kRecordBuffer));
    if (!record || record->section < 1 || record->section > 12) break;
    meaning.buttons.emplace_back(record->path, sectionName(record->section));
    if (record->path.ends_with(".lnk") && !fs::exists(folder + "/" + record->path))
      meaning.lostCopies.push_back(record->path);
  }
  meaning.home = sectionName(std::stoi(key("Options", "HomeSection", "1", 128)));
  return meaning;
}

// Three sections of buttons, some of them shortcut copies of the folder.
void layOutBar(const TempFolder& folder) {
  std::string ini = "[Options]\r\nSectionNum=3\r\nLastSection=1\r\nHomeSection=2\r\nUseHomeSection=1\r\n"
                    "Section1Name=Work\r\nSection2Name=Play\r\nSection3Name=Tools\r\n[Buttons]\r\n";
  const char* sections = "123123112233";
  for (int k = 1; k <= 12; ++k) {
    const std::string name =
        k % 3 == 0 ? "copy-" + std::to_string(k) + ".lnk" : "/bin/program" + std::to_string(k);
    if (name.ends_with(".lnk")) folder.write(name, "a shortcut");
    ini += "Button" + std::to_string(k) + "=" + name + "\xFF" + sections[k - 1] + "\xFF\xFF" + "Button " +
           std::to_string(k) + "\xFF\r\n";
  }
  folder.write("Quillbay.ini", ini);
}

struct Action {
  const char* name;
  std::string script;
};

const Action kActions[] = {
    {"a section moved in edit mode", "start\nreOrgBut_Click\ndrag sectionButton(2) sectionButton(0)\n"},
    {"a section deleted", "start\nset MenuIndex 1\nanswer msgbox yes\ndeletesection_Click\n"},
    {"a button deleted", "start\nsectionButton_Click 2\nset MenuIndex 5\ndelete_Click\n"},
    {"all buttons of a section deleted",
     "start\nsectionButton_Click 2\nanswer msgbox yes\ndeleteall_Click\n"},
};

TEST(KilledActions, LeaveTheFileAsItWasBeforeOrAfterNeverBetween) {
  for (const Action& action : kActions) {
    SCOPED_TRACE(action.name);
    TempFolder work;
    TempFolder original;
    layOutBar(original);
    const Meaning before = meaningOf(original.path());
    const std::string bar = work.file("bar");

    // One whole run gives the state after the action and the number of calls.
    copyFolder(original.path(), bar);
    const std::string countFile = work.file("count");
    const BarRun whole = runBar(work, bar, action.script, {"QB_COUNT_FILE=" + countFile});
    ASSERT_EQ(whole.status, 0) << whole.transcript;
    const Meaning after = meaningOf(bar);
    ASSERT_FALSE(after == before) << describe(after);
    const long calls = std::stol(readAll(countFile));
    ASSERT_GT(calls, 0);

    for (long n = 1; n <= calls; ++n) {
      SCOPED_TRACE("killed before file call " + std::to_string(n));
      copyFolder(original.path(), bar);
      const BarRun killed = runBar(work, bar, action.script, {"QB_KILL_AT=" + std::to_string(n)});
      ASSERT_EQ(killed.status, kKilled);
      const Meaning left = meaningOf(bar);
      EXPECT_TRUE(left == before || left == after) << describe(left);
      EXPECT_TRUE(left.lostCopies.empty()) << left.lostCopies.front();
    }
  }
}

long count(const std::string& transcript, const std::string& text) {
  long found = 0;
  for (std::size_t at = transcript.find(text); at != std::string::npos; at = transcript.find(text, at + 1))
    ++found;
  return found;
}

// A disk that fills up, or turns read-only, while the bar runs: one message,
// the bar keeps what it shows, nothing stale is read back, and once the disk
// takes writes again the whole state reaches it.
TEST(FailedSaves, AreToldOnceAndRecoverWhenTheDiskTakesWritesAgain) {
  struct Case {
    const char* what;
    char mode;
    const char* reason;
  };
  for (const Case& c : {Case{"a full disk", 'f', "the disk is full"},
                        Case{"a read-only disk", 'r', "the disk is read-only"}}) {
    SCOPED_TRACE(c.what);
    TempFolder work;
    const std::string bar = work.file("bar");
    TempFolder original;
    layOutBar(original);
    copyFolder(original.path(), bar);
    const std::string flag = work.file("disk");
    const std::string script = "start\nfile \"" + flag + "\" " + c.mode +
                               "\n"
                               // Tools and its buttons go; two of them are shortcut copies.
                               "set MenuIndex 2\nanswer msgbox yes\ndeletesection_Click\n"
                               "get SectionCount\nget ButtonCount\nget SectionName(1)\n"
                               "set MenuIndex 0\nanswer input Office\nrenamesection_Click\n"
                               "ini Quillbay.ini Options SectionNum\n"
                               "file \"" +
                               flag + "\" -\nclose\n";
    const BarRun run = runBar(work, bar, script, {"QB_FAULT_FLAG=" + flag});
    ASSERT_EQ(run.status, 0) << run.transcript;
    EXPECT_EQ(count(run.transcript, "msgbox \"The settings could not be saved: " + std::string(c.reason)), 1)
        << run.transcript;
    EXPECT_EQ(count(run.transcript, "msgbox \"The settings could not be saved"), 1) << run.transcript;
    // The bar shows the deletion; the file still held the old sections.
    EXPECT_NE(run.transcript.find("SectionCount = 2\nButtonCount = 8\nSectionName(1) = \"Play\"\n"),
              std::string::npos)
        << run.transcript;
    EXPECT_NE(run.transcript.find("[Options] SectionNum = \"3\""), std::string::npos) << run.transcript;
    const Meaning saved = meaningOf(bar);
    EXPECT_EQ(saved.sections, (std::vector<std::string>{"Office", "Play"}));
    EXPECT_EQ(saved.buttons.size(), 8u);
    EXPECT_EQ(saved.home, "Play");
    EXPECT_FALSE(fs::exists(bar + "/copy-3.lnk"));
    EXPECT_TRUE(fs::exists(bar + "/copy-9.lnk"));
  }
}

// An old settings file converted while the bar is killed at each file call
// in turn: the next start always shows the converted buttons.
TEST(KilledConversion, NeverLosesTheOldButtons) {
  TempFolder work;
  TempFolder original;
  original.write("Tidewell.ini",
                 "[Options]\r\nSectionNum=2\r\nSection2Name=Games\r\n[Buttons]\r\n"
                 "Button1Path=/bin/a\r\nButton1Section=1\r\nButton2Path=/bin/b\r\nButton2Section=2\r\n");
  const std::string bar = work.file("bar");
  copyFolder(original.path(), bar);
  const std::string countFile = work.file("count");
  ASSERT_EQ(runBar(work, bar, "start\n", {"QB_COUNT_FILE=" + countFile}).status, 0);
  EXPECT_FALSE(fs::exists(bar + "/Tidewell.ini"));
  const long calls = std::stol(readAll(countFile));
  ASSERT_GT(calls, 0);
  for (long n = 1; n <= calls; ++n) {
    SCOPED_TRACE("killed before file call " + std::to_string(n));
    copyFolder(original.path(), bar);
    ASSERT_EQ(runBar(work, bar, "start\n", {"QB_KILL_AT=" + std::to_string(n)}).status, kKilled);
    ASSERT_EQ(runBar(work, bar, "start\nclose\n", {}).status, 0);
    const Meaning next = meaningOf(bar);
    EXPECT_EQ(next.sections, (std::vector<std::string>{"Section 1", "Games"}));
    EXPECT_EQ(next.buttons.size(), 2u);
  }
}

// The two ways a conversion can fail keep the old file: a new file that
// cannot be written, and an old file that cannot be read.
TEST(FailedConversion, KeepsTheOldFile) {
  struct Case {
    const char* what;
    std::string setting;
    const char* message;
  };
  TempFolder work;
  const std::string bar = work.file("bar");
  const std::string old = bar + "/Tidewell.ini";
  for (const Case& c : {Case{"a full disk", "QB_FAULT_FLAG=" + work.write("disk", "f"), "could not be saved"},
                        Case{"an unreadable old file", "QB_UNREADABLE=" + old, "could not be read"}}) {
    SCOPED_TRACE(c.what);
    fs::remove_all(bar);
    fs::create_directory(bar);
    const std::string bytes = "[Buttons]\r\nButton1Path=/bin/a\r\nButton1Section=1\r\n";
    std::ofstream(old, std::ios::binary) << bytes;
    const BarRun run = runBar(work, bar, "start\nclose\n", {c.setting});
    ASSERT_EQ(run.status, 0) << run.transcript;
    EXPECT_NE(run.transcript.find(c.message), std::string::npos) << run.transcript;
    EXPECT_EQ(readAll(old), bytes);
    EXPECT_EQ(meaningOf(bar).buttons.size(), 0u);
  }
}

} // namespace
} // namespace qb
