// The settings file changed under the running bar by another program: made
// unreadable for a while, emptied by an editor that saves in place, or edited
// between the bar's read and its rename. The bar never publishes a save
// built on a file that changed under it, and never loses the edit.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "faults/bar_runs.h"

namespace qb {
namespace {

using namespace faults;

// A file made unreadable (its mode changed, and its opening refused as for
// another user's file) is not read into the bar, and not written over.
TEST(ChangedFile, AnUnreadableFileIsKeptOutAndLeftAsItIs) {
  TempFolder work;
  TempFolder original;
  layOutBar(original);
  const std::string bar = work.file("bar");
  copyFolder(original.path(), bar);
  const std::string flag = work.file("unreadable");
  const std::string script =
      "start\nfile \"" + flag +
      "\" u\nreadonly Quillbay.ini\nchanged Quillbay.ini\nget SectionCount\nget ButtonCount\n"
      "set MenuIndex 0\nanswer input Office\nrenamesection_Click\nget SectionName(0)\nclose\n";
  const BarRun run =
      runBar(work, bar, script, {"QB_FAULT_FLAG=" + flag, "QB_UNREADABLE=" + bar + "/Quillbay.ini"});
  ASSERT_EQ(run.status, 0) << run.transcript;
  EXPECT_EQ(count(run.transcript, "msgbox \"Quillbay.ini can no longer be read."), 1) << run.transcript;
  EXPECT_EQ(count(run.transcript, "msgbox \"The settings could not be saved"), 1) << run.transcript;
  EXPECT_NE(run.transcript.find("SectionCount = 3\nButtonCount = 12\n"), std::string::npos) << run.transcript;
  EXPECT_NE(run.transcript.find("SectionName(0) = \"Office\""), std::string::npos) << run.transcript;
  EXPECT_TRUE(meaningOf(bar) == meaningOf(original.path())) << describe(meaningOf(bar));
}

// An editor that saves in place empties the file first; a save of the bar
// that falls in that moment finds the empty file, which holds nothing of the
// bar, and writes its whole state rather than its change alone.
TEST(ChangedFile, AFileEmptiedBeforeASaveGetsTheWholeState) {
  TempFolder work;
  TempFolder original;
  layOutBar(original);
  const std::string bar = work.file("bar");
  copyFolder(original.path(), bar);
  // Emptied after the first rename (at the folder's sync), before the second
  // save reads it.
  const std::string script = "start\nset MenuIndex 0\nanswer input Office\nrenamesection_Click\n"
                             "set MenuIndex 1\nanswer input Games\nrenamesection_Click\nclose\n";
  const BarRun run = runBar(work, bar, script, {"QB_EDIT_FILE=" + bar + "/Quillbay.ini", "QB_EDIT_AT=2"});
  ASSERT_EQ(run.status, 0) << run.transcript;
  const Meaning saved = meaningOf(bar);
  EXPECT_EQ(saved.sections, (std::vector<std::string>{"Office", "Games", "Tools"}));
  EXPECT_EQ(saved.buttons.size(), meaningOf(original.path()).buttons.size());
  EXPECT_EQ(saved.home, "Games");
}

// An edit that lands between the bar's read and its rename is taken in, and
// the bar's change goes on top of it.
TEST(ChangedFile, AnEditBetweenReadAndRenameIsTakenInFirst) {
  TempFolder work;
  TempFolder original;
  layOutBar(original);
  const std::string bar = work.file("bar");
  copyFolder(original.path(), bar);
  TempFolder edited;
  layOutBar(edited);
  const std::string editedFile = edited.file("Quillbay.ini");
  {
    std::string bytes = readAll(editedFile);
    bytes.replace(bytes.find("Section3Name=Tools"), 18, "Section3Name=Gadgets");
    bytes += "Button13=/bin/added\xFF"
             "3\xFF\xFF\xFF\r\n";
    std::ofstream(editedFile, std::ios::binary) << bytes;
  }
  const std::string script = "start\nset MenuIndex 0\nanswer input Office\nrenamesection_Click\n"
                             "get SectionName(2)\nget ButtonCount\nclose\n";
  const BarRun run =
      runBar(work, bar, script,
             {"QB_EDIT_FILE=" + bar + "/Quillbay.ini", "QB_EDIT_AT=1", "QB_EDIT_BYTES=" + editedFile});
  ASSERT_EQ(run.status, 0) << run.transcript;
  EXPECT_NE(run.transcript.find("SectionName(2) = \"Gadgets\"\nButtonCount = 13\n"), std::string::npos)
      << run.transcript;
  EXPECT_EQ(count(run.transcript, "msgbox"), 0) << run.transcript;
  const Meaning saved = meaningOf(bar);
  EXPECT_EQ(saved.sections, (std::vector<std::string>{"Office", "Play", "Gadgets"}));
  ASSERT_EQ(saved.buttons.size(), 13u);
  EXPECT_EQ(saved.buttons.back(), (std::pair<std::string, std::string>{"/bin/added", "Gadgets"}));
}

} // namespace
} // namespace qb
