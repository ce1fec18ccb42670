// Files dropped onto buttons.

#include "launch_fixture.h"

namespace qb::testing_support {
namespace {

TEST_F(Launch, DropPaths) {
  struct Case {
    std::string name;
    std::string setup;    // script lines before the drop, as writtenInFolder reads them
    std::string stored;   // as inFolder reads it, with "<edit>" for the folder's program
    std::string expected; // as lineOf reads it, with "<program>" and "<files>" as quoted words
    // Cases marked WithDesktopEntries are skipped where runsHere says this host lacks them.
    Hosts hosts = Hosts::Both;
  };
  const std::vector<Case> cases = {
      {"program gets each file as one word", "", "<f>/<edit>", "process {<program> <files>} 1"},
      {"folder gets a copy", "", "<f>/target folder",
       "shellcopy {<f>/a b.txt} {<f>/c.txt} -> {<f>/target folder} = 0"},
      {"shortcut to a folder gets a copy", "lnk dir.lnk \"<f>/target folder\"\n", "dir.lnk",
       "shellcopy {<f>/a b.txt} {<f>/c.txt} -> {<f>/target folder} = 0"},
      {"shortcut to a program starts its target", "lnk prog.lnk \"<f>/<edit>\" \"<f>\" --flag\n", "prog.lnk",
       "process {<program> <files>} 1"},
      {"desktop entry takes the files into its Exec line",
       "file prog.desktop \"[Desktop Entry]\\nType=Application\\nName=Prog\\nExec=env A=1 <f>/<edit> "
       "%F\\n\"\n",
       "prog.desktop", "startentry {<f>/prog.desktop} {<files>}", Hosts::WithDesktopEntries},
      {"document opens with the files as parameters", "", "<f>/notes.txt",
       "shellexecute Form1 {open} {notes.txt} {<files>} {<f>/} 1"},
      {"missing target falls back to the stored path", "", "<f>/missing.doc",
       "shellexecute Form1 {open} {<f>/missing.doc} {<files>} {<f>} 1"},
      {"unreadable shortcut falls back", "", "gone.lnk",
       "shellexecute Form1 {open} {gone.lnk} {<files>} {<f>} 1"},
  };
  for (const Case& c : cases) {
    if (!runsHere(c.hosts)) continue;
    SCOPED_TRACE(c.name);
    // Each case has a program folder of its own.
    const std::string program = quoteArgument(pathOf(withEdit("<edit>")));
    const std::string files = quoteArgument(pathOf("a b.txt")) + " " + quoteArgument(pathOf("c.txt"));
    startWithButton(inFolder(withEdit(c.stored)));
    const auto lines = run(writtenInFolder(withEdit(c.setup)) + "drop buttonObj(0) \"a b.txt\" c.txt\n");
    const std::string expected =
        lineOf(replaced(replaced(c.expected, "<program>", program), "<files>", files));
    EXPECT_TRUE(contains(lines, expected)) << expected << "\n" << transcript();
    // rfind(…, 0) only matches at the start of a line, so this checks that no line of the drop
    // starts with "sound".
    for (const auto& line : lines) EXPECT_EQ(line.rfind("sound", 0), std::string::npos) << line;
    EXPECT_TRUE(bar().buttonObj(0).Enabled());
    run("close\n");
    // TearDown then SetUp give the next case a fresh fixture, because startWithButton and the
    // script expect a bar that has not yet started.
    TearDown();
    SetUp();
  }
}

// The answer line is scripted before the drop, so the copy onto the folder button gets that
// result. "copy 5" must bring the aborted message, and "copy 0 aborted" must bring the failed
// message.
TEST_F(Launch, CopyFailuresAreReported) {
  struct Case {
    std::string answer;
    std::string message;
  };
  for (const Case& c :
       {Case{"answer copy 5\n", "msgbox \"Copy operation aborted...\" ok \"Ostra Quillbay\" -> ok"},
        Case{"answer copy 0 aborted\n", "msgbox \"Copy operation Failed\" ok \"Ostra Quillbay\" -> ok"}}) {
    startWithButton(folder() + "/target folder");
    const auto lines = run(c.answer + "drop buttonObj(0) c.txt\n");
    EXPECT_TRUE(contains(lines, c.message)) << transcript();
    run("close\n");
    TearDown();
    SetUp();
  }
}

// The button starts in section 2 with section 1 as home. After the drop, the current section must
// be 1 and the bar still visible.
TEST_F(Launch, DroppedFilesReturnToTheHomeSectionWithoutACue) {
  startWithButton(folder() + "/tools/edit", {"SectionNum=2", "LastSection=2", "HomeSection=1"});
  run("set ButtonSection(0) 2\ndrop buttonObj(0) c.txt\n");
  EXPECT_EQ(module().CurrentSection, 1);
  EXPECT_TRUE(bar().Visible());
}

// droptext gives the button data without a file list. No line may start a process, a shell action
// or a message box.
TEST_F(Launch, DataWithoutAFileListDoesNothing) {
  startWithButton(folder() + "/tools/edit");
  for (const auto& line : run("droptext buttonObj(0)\n")) {
    EXPECT_EQ(line.rfind("process", 0), std::string::npos) << line;
    EXPECT_EQ(line.rfind("shell", 0), std::string::npos) << line;
    EXPECT_EQ(line.rfind("msgbox", 0), std::string::npos) << line;
  }
}

} // namespace
} // namespace qb::testing_support
