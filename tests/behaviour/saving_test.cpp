// Saves that fail and hand edits of the settings file while the bar runs:
// the user is told once an action, the bar keeps what it shows and writes it all at the
// next save that can, and an edit made outside the bar is taken in.

#include <sys/stat.h>

#include <algorithm>
#include <cstddef>
#include <functional>
#include <vector>

#include "bar_fixture.h"

namespace qb::testing_support {
namespace {

// Each test starts its own bar through startBar. It then uses the helpers below to read keys back
// from disk, count failure boxes and switch the settings file between writable and read-only.
class Saving : public BarFixture {
protected:
  // Writes three sections with Play (section 2) as home and four buttons, then starts the bar.
  // Button3 points at c.lnk in section 3, and Button4 shares that section. Each record's fields
  // are separated by the 0xFF byte.
  void startBar() {
    writeSettings({"[Options]", "SectionNum=3", "HomeSection=2", "Section1Name=Work", "Section2Name=Play",
                   "Section3Name=Tools", "[Buttons]",
                   "Button1=/bin/a\xFF"
                   "1\xFF\xFF"
                   "Aa\xff",
                   "Button2=/bin/b\xFF"
                   "2\xFF\xFF"
                   "Bb\xff",
                   "Button3=c.lnk\xFF"
                   "3\xFF\xFF"
                   "Cc\xff",
                   "Button4=/bin/d\xFF"
                   "3\xFF\xFF"
                   "Dd\xff"});
    // c.lnk must exist as a real file so that AShortcutCopyGoesOnlyOnceItsRecordIsGone can watch
    // whether removing its button deletes it.
    writeFile("c.lnk", "a shortcut");
    run("start\n");
  }
  // The "ini" command echoes "[section] key = value". Cutting off the prefix length leaves the
  // value exactly as printed, quotes and escapes included, which is why callers compare against
  // strings like "\"Office\"". It returns empty when the command prints nothing.
  std::string ini(const std::string& section, const std::string& key) {
    const auto lines = run("ini Quillbay.ini " + section + " " + key + "\n");
    const std::string prefix = "[" + section + "] " + key + " = ";
    return lines.empty() ? "" : lines.back().substr(prefix.size());
  }
  // Counts only lines that open a save-failure message box. This lets each step check that the
  // user was told exactly once, or not at all.
  static std::ptrdiff_t failureMessages(const std::vector<std::string>& lines) {
    return std::count_if(lines.begin(), lines.end(), [](const std::string& line) {
      return line.starts_with("msgbox \"The settings could not be saved: ");
    });
  }
  // Mode 0444 makes the bar's saves to the settings file fail, and 0644 lets them land again.
  void protect(bool readOnly) const { ::chmod(pathOf("Quillbay.ini").c_str(), readOnly ? 0444 : 0644); }
};

TEST_F(Saving, AFailedSaveIsToldOnceAnActionAndTheNextSaveThatCanWritesEverything) {
  startBar();
  protect(true);
  // This snapshot proves afterwards that no failing action touched a byte of the file.
  const std::string before = readFile("Quillbay.ini");
  // MenuIndex 0 picks the first section (Work). The answer line supplies the reply to the input
  // box before the rename asks for it.
  const auto failing = run("set MenuIndex 0\nanswer input Office\nrenamesection_Click\n");
  EXPECT_EQ(failureMessages(failing), 1) << transcript();
  // The message's line breaks appear in the transcript escaped as \x0A.
  EXPECT_TRUE(contains(failing, "msgbox \"The settings could not be saved: Quillbay.ini or its folder is "
                                "read-only.\\x0A\\x0AThe bar keeps your changes and saves them all with the "
                                "next change, or when it is closed.\" ok \"Ostra Quillbay\" -> ok"))
      << transcript();
  // Each later action that fails on the same file is told again, once,
  // though a new section saves more than once; a retry between them, or an
  // event that saves nothing, tells nothing.
  struct Step {
    // Label printed with a failed expectation.
    const char* what;
    // Commands run as one batch, so failureMessages sees only this step's output.
    const char* script;
    // Number of failure boxes this step must show.
    std::ptrdiff_t told;
  };
  // Steps share the bar and the read-only file, so their order matters. The press on index 0 is
  // the one that saves nothing, and Games is the section that saves more than once.
  for (const Step& step :
       {Step{"a retry", "call RetrySave\n", 0},
        Step{"a press that saves nothing", "sectionButton_MouseDown 0 1 0 0 0\ncall RetrySave\n", 0},
        Step{"a new section", "answer input Games\naddsection_Click\n", 1},
        Step{"another rename", "set MenuIndex 1\nanswer input Toys\nrenamesection_Click\n", 1}})
    EXPECT_EQ(failureMessages(run(step.script)), step.told) << step.what << "\n" << transcript();
  // Every step above failed to write, so the file still matches the earlier snapshot.
  EXPECT_EQ(readFile("Quillbay.ini"), before);
  // The flag stays set after every failed step, including the retries.
  EXPECT_TRUE(module().UnsavedChanges);
  // The bar keeps what it shows.
  EXPECT_EQ(module().SectionName[0], "Office");
  // Four sections are the three from the file plus Games, held only in memory.
  EXPECT_EQ(module().SectionCount, 4);

  // With the file writable again, this rename is the next save that can land. It writes its own
  // change together with Office, Games and the new count.
  protect(false);
  run("set MenuIndex 1\nanswer input \"Play more\"\nrenamesection_Click\n");
  EXPECT_FALSE(module().UnsavedChanges);
  // Each value reads back quoted because of how the ini command prints it.
  EXPECT_EQ(ini("Options", "Section1Name"), "\"Office\"");
  EXPECT_EQ(ini("Options", "Section2Name"), "\"Play more\"");
  EXPECT_EQ(ini("Options", "Section4Name"), "\"Games\"");
  EXPECT_EQ(ini("Options", "SectionNum"), "\"4\"");

  // A new episode is told again.
  protect(true);
  // The previous save landed, so a new failure starts a new episode and is told once more.
  EXPECT_EQ(failureMessages(run("set MenuIndex 0\nanswer input Desk\nrenamesection_Click\n")), 1);
}

TEST_F(Saving, TheCloseWritesWhatEarlierSavesCouldNot) {
  startBar();
  protect(true);
  // MenuIndex 2 is the third section, Tools. Its rename to Kit fails, and the pending change is
  // carried until close.
  run("set MenuIndex 2\nanswer input Kit\nrenamesection_Click\n");
  protect(false);
  run("close\n");
  EXPECT_EQ(ini("Options", "Section3Name"), "\"Kit\"");
}

// RetrySave is called directly here, as the face's retry timer would call it.
TEST_F(Saving, ARetryWritesOnceTheFileTakesWritesAgain) {
  startBar();
  protect(true);
  run("set MenuIndex 2\nanswer input Kit\nrenamesection_Click\n");
  // Retries while the file still refuses say nothing more.
  EXPECT_EQ(failureMessages(run("call RetrySave\ncall RetrySave\n")), 0);
  // The back() call takes the last printed line, which is the answer to "get".
  EXPECT_EQ(run("get UnsavedChanges\n").back(), "UnsavedChanges = True");
  protect(false);
  run("call RetrySave\n");
  EXPECT_EQ(run("get UnsavedChanges\n").back(), "UnsavedChanges = False");
  EXPECT_EQ(ini("Options", "Section3Name"), "\"Kit\"");
}

// A directory occupying the file's name is a different cause of failure from a read-only file, and
// the message names that cause.
TEST_F(Saving, AFolderInTheFilesPlaceIsNamedInTheMessage) {
  startBar();
  // The file is removed first, because create_directory cannot replace an existing file.
  std::filesystem::remove(pathOf("Quillbay.ini"));
  std::filesystem::create_directory(pathOf("Quillbay.ini"));
  const auto lines = run("set MenuIndex 0\nanswer input Office\nrenamesection_Click\n");
  EXPECT_EQ(failureMessages(lines), 1);
  EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const std::string& line) {
    return line.find("a folder stands where Quillbay.ini belongs") != std::string::npos;
  })) << transcript();
}

TEST_F(Saving, ADeletedSectionOnAFileThatCannotBeWrittenShowsNoStaleButtons) {
  startBar();
  protect(true);
  // Deleting section 1 (Work) removes Button1 and renumbers what follows. Play becomes section 1
  // and Tools section 2, so Button2 moves from 2 to 1 and Button4 from 3 to 2.
  run("set MenuIndex 0\nanswer msgbox yes\ndeletesection_Click\n");
  Module1& m = module();
  ASSERT_EQ(m.SectionCount, 2);
  EXPECT_EQ(m.SectionName[0], "Play");
  EXPECT_EQ(m.SectionName[1], "Tools");
  ASSERT_EQ(m.ButtonCount, 3);
  EXPECT_EQ(m.ButtonPath[0], "/bin/b");
  EXPECT_EQ(m.ButtonSection[0], 1);
  EXPECT_EQ(m.ButtonPath[2], "/bin/d");
  EXPECT_EQ(m.ButtonSection[2], 2);
  // A button added while the file cannot take it is not lost either.
  run("drop buttonBG /bin/e\n");
  EXPECT_EQ(m.ButtonCount, 4);

  protect(false);
  run("close\n");
  // A fresh start reads only the file. It shows that the close wrote the deletion, the dropped
  // button and HomeSection, which moved from 2 to 1 because a section before it went.
  restart();
  run("start\n");
  EXPECT_EQ(module().SectionCount, 2);
  EXPECT_EQ(module().ButtonCount, 4);
  EXPECT_EQ(module().ButtonPath[3], "/bin/e");
  EXPECT_EQ(module().HomeSection, 1);
}

TEST_F(Saving, AShortcutCopyGoesOnlyOnceItsRecordIsGone) {
  startBar();
  protect(true);
  // In this context MenuIndex 2 selects the third button, the one pointing at c.lnk. Its record
  // cannot yet leave the file, so the shortcut file must stay.
  run("set MenuIndex 2\ndelete_Click\n");
  EXPECT_TRUE(std::filesystem::exists(pathOf("c.lnk")));
  protect(false);
  // The first save that lands removes the record and only then deletes c.lnk.
  run("set MenuIndex 0\nanswer input Office\nrenamesection_Click\n");
  EXPECT_FALSE(std::filesystem::exists(pathOf("c.lnk")));
  // Button3 now holds what was Button4, because the saved list closes the gap; the 0xFF bytes
  // appear escaped in the printed value.
  EXPECT_EQ(ini("Buttons", "Button3"), "\"/bin/d\\xFF3\\xFF\\xFFDd\\xFF\"");
}

// Play starts as section 2 and is home. In each case HomeSection must follow Play to its new
// number, both in memory and in the file.
TEST_F(Saving, TheHomeSectionFollowsItsSection) {
  struct Case {
    const char* what;
    std::string commands;
    int home;
  };
  for (const Case& c : {
           // reOrgBut_Click enters edit mode. Dragging index 2 (Tools) onto index 0 gives Tools,
           // Work, Play, so Play becomes 3.
           Case{"moved before it", "reOrgBut_Click\ndrag sectionButton(2) sectionButton(0)\n", 3},
           Case{"moved itself", "reOrgBut_Click\ndrag sectionButton(1) sectionButton(2)\n", 3},
           Case{"a section before it deleted", "set MenuIndex 0\nanswer msgbox yes\ndeletesection_Click\n",
                1},
           Case{"a section after it deleted", "set MenuIndex 2\nanswer msgbox yes\ndeletesection_Click\n", 2},
       }) {
    // Labels any failure with the case name, because all cases share one test.
    SCOPED_TRACE(c.what);
    // Restarting gives each case a fresh bar from the same starting file.
    restart();
    startBar();
    run(c.commands);
    EXPECT_EQ(module().HomeSection, c.home);
    // HomeSection counts from 1 while SectionName counts from 0, hence the minus one.
    EXPECT_EQ(module().SectionName[static_cast<std::size_t>(c.home - 1)], "Play");
    EXPECT_EQ(ini("Options", "HomeSection"), "\"" + std::to_string(c.home) + "\"");
  }
}

TEST_F(Saving, ASectionMoveWritesTheButtonsSectionsWithIt) {
  startBar();
  // Tools moves to the front. Its button c.lnk goes from section 3 to 1, and Work's button /bin/a
  // goes from 1 to 2.
  run("reOrgBut_Click\ndrag sectionButton(2) sectionButton(0)\n");
  // Still in edit mode: the file already holds every button under its name.
  EXPECT_EQ(ini("Options", "Section1Name"), "\"Tools\"");
  EXPECT_EQ(ini("Buttons", "Button3"), "\"c.lnk\\xFF1\\xFF\\xFFCc\\xFF\"");
  EXPECT_EQ(ini("Buttons", "Button1"), "\"/bin/a\\xFF2\\xFF\\xFFAa\\xFF\"");
}

TEST_F(Saving, AHandEditIsTakenInWhileTheBarRuns) {
  startBar();
  // Replaces the file under the running bar with four sections, Section1 renamed to Office, and a
  // fifth button in a new section 4.
  writeSettings({"[Options]", "SectionNum=4", "HomeSection=2", "Section1Name=Office", "Section2Name=Play",
                 "Section3Name=Tools", "Section4Name=Extra", "[Buttons]",
                 "Button1=/bin/a\xFF"
                 "1\xFF\xFF"
                 "A\xFF",
                 "Button2=/bin/b\xFF"
                 "2\xFF\xFF"
                 "B\xFF",
                 "Button3=c.lnk\xFF"
                 "3\xFF\xFF"
                 "C\xFF",
                 "Button4=/bin/d\xFF"
                 "3\xFF\xFF"
                 "D\xFF",
                 "Button5=/bin/x\xFF"
                 "4\xFF\xFF"
                 "Xx\xFF"});
  // The "changed" command delivers the file-change notice the bar would get from the system.
  const auto lines = run("changed Quillbay.ini\n");
  // Nothing was pending, so the edit is taken in silently.
  EXPECT_FALSE(
      std::any_of(lines.begin(), lines.end(), [](const std::string& l) { return l.starts_with("msgbox"); }));
  Module1& m = module();
  EXPECT_EQ(m.SectionCount, 4);
  EXPECT_EQ(m.SectionName[0], "Office");
  // The fourth section button takes its caption from the edit and is shown.
  EXPECT_EQ(bar().sectionButton(3).Caption(), "Extra");
  EXPECT_TRUE(bar().sectionButton(3).Visible());
  EXPECT_EQ(m.ButtonCount, 5);
  EXPECT_EQ(m.ButtonSection[4], 4);

  // What the bar writes next keeps the edit.
  run("drop buttonBG /bin/y\nclose\n");
  EXPECT_EQ(ini("Options", "Section1Name"), "\"Office\"");
  EXPECT_EQ(ini("Buttons", "Button5"), "\"/bin/x\\xFF4\\xFF\\xFFXx\\xFF\"");
  // Only the start of the path is checked, and the eight characters include the escape backslash
  // that follows it.
  EXPECT_EQ(ini("Buttons", "Button6").substr(0, 8), "\"/bin/y\\");
}

TEST_F(Saving, AHandEditWinsOverChangesTheBarCouldNotSaveAndTheUserIsTold) {
  startBar();
  protect(true);
  // The rename to Lost fails, leaving a change that exists only in memory.
  run("set MenuIndex 0\nanswer input Lost\nrenamesection_Click\n");
  protect(false);
  writeSettings({"[Options]", "SectionNum=1", "Section1Name=Edited", "[Buttons]",
                 "Button1=/bin/z\xFF"
                 "1\xFF\xFF\xFF"});
  // A hand edit made while a change is pending replaces that change. The box tells the user,
  // UnsavedChanges clears, and Lost is gone for good.
  const auto lines = run("changed Quillbay.ini\n");
  EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const std::string& l) {
    return l.starts_with("msgbox \"Quillbay.ini was changed outside the bar while the bar could not save");
  })) << transcript();
  EXPECT_FALSE(module().UnsavedChanges);
  EXPECT_EQ(module().SectionName[0], "Edited");
  EXPECT_EQ(module().ButtonCount, 1);
  run("close\n");
  EXPECT_EQ(ini("Options", "Section1Name"), "\"Edited\"");
}

TEST_F(Saving, TheBarsOwnSavesAreNoHandEdits) {
  startBar();
  // Moves in edit mode wait in the model; a notice of the bar's own write
  // must not read them away.
  run("sectionButton_Click 2\nreOrgBut_Click\nset MenuIndex 0\nanswer input Office\nrenamesection_Click\n"
      "drag buttonObj(3) buttonObj(2)\nchanged Quillbay.ini\n");
  // Office comes from the rename. /bin/d at slot 2, where c.lnk was, shows the drag survived the
  // notice.
  EXPECT_EQ(module().SectionName[0], "Office");
  EXPECT_EQ(module().ButtonPath[2], "/bin/d");
}

// The face runs its retry timer only between a failed save and the next one
// that lands (or a hand edit that wins): the bar says when, once each way.
TEST_F(Saving, TheBarSaysWhenASaveRetryIsNeededAndWhenNoLonger) {
  startBar();
  std::vector<bool> told;
  // The callback is installed after start, so only changes caused by the steps below are recorded.
  module().whenSaveRetryNeeded = [&told](bool needed) { told.push_back(needed); };
  run("set MenuIndex 0\nanswer input Saved\nrenamesection_Click\n");
  EXPECT_TRUE(told.empty()) << "a save that lands needs no retry";

  // Each step's act changes the file's mode or runs commands, and toldSoFar is the whole expected
  // record after it.
  struct Step {
    const char* what;
    std::function<void()> act;
    std::vector<bool> toldSoFar;
  };
  // Need is told true at the first failure only. Repeated failures and failed retries add nothing.
  // A landing retry or a winning hand edit adds false.
  const std::vector<Step> steps = {
      {"a failed save",
       [&] {
         protect(true);
         run("set MenuIndex 0\nanswer input A\nrenamesection_Click\n");
       },
       {true}},
      {"another failed save", [&] { run("set MenuIndex 1\nanswer input B\nrenamesection_Click\n"); }, {true}},
      {"a failed retry", [&] { run("call RetrySave\n"); }, {true}},
      {"a retry that lands",
       [&] {
         protect(false);
         run("call RetrySave\n");
       },
       {true, false}},
      {"a failed save again",
       [&] {
         protect(true);
         run("set MenuIndex 0\nanswer input C\nrenamesection_Click\n");
       },
       {true, false, true}},
      {"a hand edit that wins",
       [&] {
         protect(false);
         // A minimal file is enough for the edit to win over the pending rename to C.
         writeSettings({"[Options]", "SectionNum=1", "Section1Name=Edited"});
         run("changed Quillbay.ini\n");
       },
       {true, false, true, false}},
  };
  // Steps run in listed order on one bar, and each check covers everything recorded so far.
  for (const Step& step : steps) {
    step.act();
    EXPECT_EQ(told, step.toldSoFar) << "after " << step.what << "\n" << transcript();
  }
}

} // namespace
} // namespace qb::testing_support
