// The bar run as a child process under a library that stands between it and
// the disk: killed before each file call of an action in turn, on a full disk
// and on a read-only one. Whatever happens, the folder holds the bar's state
// from before the action or from after it, never a mix.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "faults/bar_runs.h"

namespace qb {
namespace {

using namespace faults;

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

// A disk that fills up, or turns read-only, while the bar runs: one message
// for each action that fails, the bar keeps what it shows, nothing stale is read back, and once the disk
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
    // The deletion and the rename.
    EXPECT_EQ(count(run.transcript, "msgbox \"The settings could not be saved: " + std::string(c.reason)), 2)
        << run.transcript;
    EXPECT_EQ(count(run.transcript, "msgbox \"The settings could not be saved"), 2) << run.transcript;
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
