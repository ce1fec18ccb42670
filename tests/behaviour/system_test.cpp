// The eject button and the system buttons: which drive is shown and
// ejected, and what is asked of the session, in which order.

#include "bar_fixture.h"

namespace qb::testing_support {
namespace {

using Eject = BarFixture;
using SystemButtons = BarFixture;

// Returns, in their original order, the lines that start with the prefix. An empty result means no
// such line.
std::vector<std::string> matching(const std::vector<std::string>& lines, const std::string& prefix) {
  std::vector<std::string> found;
  for (const auto& line : lines)
    if (line.rfind(prefix, 0) == 0) found.push_back(line);
  return found;
}

// Returns the index of the first line that starts with the prefix, or lines.size() if none does.
// Order checks can compare indices, and a missing line sorts last.
std::size_t firstWith(const std::vector<std::string>& lines, const std::string& prefix) {
  for (std::size_t i = 0; i < lines.size(); ++i)
    if (lines[i].rfind(prefix, 0) == 0) return i;
  return lines.size();
}

// A removable a:, a fixed c:, a CD-ROM d: and a removable e:.
constexpr const char* kDrives = "drive a 2\ndrive c 3 1000000\ndrive d 5 650000000\ndrive e 2 4000000000\n";

// A right press (button 2) moves to the next of the three ejectable drives and wraps from e back
// to a. It only gives focus to hider.
TEST_F(Eject, RightPressesCycleThroughTheDrivesAndBackToTheStart) {
  run(std::string(kDrives) + "start\n");
  ASSERT_EQ(module().EjectDriveCount, 3);
  ASSERT_EQ(bar().MinBut().Caption(), "a: disk");
  for (const char* caption : {"d: cd", "e: disk", "a: disk"}) {
    const auto lines = run("MinBut_MouseDown 2 0 0 0\n");
    EXPECT_EQ(lines, std::vector<std::string>{"focus hider"});
    EXPECT_EQ(bar().MinBut().Caption(), caption);
  }
  EXPECT_EQ(module().EjectIndex, 0);
}

TEST_F(Eject, TheShownDriveIsSavedAndShownAtTheNextStart) {
  // Two right presses leave e shown. Closing saves it as EjectDefault=e, and the next start shows
  // it again at index 2.
  run(std::string(kDrives) + "start\nMinBut_MouseDown 2 0 0 0\nMinBut_MouseDown 2 0 0 0\nclose\n");
  EXPECT_NE(readFile("Quillbay.ini").find("EjectDefault=e\r\n"), std::string::npos);
  restart();
  run(std::string(kDrives) + "start\n");
  EXPECT_EQ(module().EjectIndex, 2);
  EXPECT_EQ(bar().MinBut().Caption(), "e: disk");
}

// Buttons 1, 4 and 0 all eject at once, even for a, which was scripted without a size.
TEST_F(Eject, AnyOtherPressEjectsTheShownDriveAtOnceEvenWithoutAMedium) {
  run(std::string(kDrives) + "start\n");
  for (const char* button : {"1", "4", "0"}) {
    const auto lines = run(std::string("MinBut_MouseDown ") + button + " 0 0 0\n");
    EXPECT_EQ(lines, (std::vector<std::string>{"focus hider", "eject 1 65"})) << button;
  }
  run("MinBut_MouseDown 2 0 0 0\n");
  // After one right press d is shown, so the next left press ejects d instead.
  EXPECT_EQ(run("MinBut_MouseDown 1 1 0 0\n"), (std::vector<std::string>{"focus hider", "eject 4 68"}));
}

TEST_F(Eject, WithoutAnEjectableDriveBothPressesDoNothing) {
  run("drive c 3 1000000\nstart\n");
  EXPECT_EQ(bar().MinBut().Caption(), "");
  // The button is disabled: a press reaches the form, which does nothing
  // with it.
  EXPECT_FALSE(bar().MinBut().Enabled());
  // Neither press changes the index or the caption when no drive can be ejected.
  for (const char* button : {"1", "2", "2", "1"}) {
    EXPECT_EQ(run(std::string("MinBut_MouseDown ") + button + " 0 0 0\n"), std::vector<std::string>{});
    EXPECT_EQ(module().EjectIndex, 0);
    EXPECT_EQ(bar().MinBut().Caption(), "");
  }
}

TEST_F(Eject, EjectAllWaitsTwoSecondsForAnEmptyDriveAndSkipsIt) {
  run(std::string(kDrives) + "start\n");
  // Each drive is checked for free space before being ejected.
  const auto lines = run("call EjectAllDrives\n");
  const auto emptyDrive = matching(lines, "freespace \"A:\\\\\"");
  // Asked again and again, without a yield or a sleep, for two seconds of
  // the clock, which moves 1 ms at each read.
  EXPECT_GE(emptyDrive.size(), 999u);
  EXPECT_LE(emptyDrive.size(), 2001u);
  EXPECT_TRUE(matching(lines, "yield").empty());
  EXPECT_TRUE(matching(lines, "eject 1 ").empty());
  // Drives with a medium are ejected once they report it; sizes above 4 GB too.
  const std::vector<std::string> rest(lines.begin() + static_cast<long>(emptyDrive.size()), lines.end());
  EXPECT_EQ(rest, (std::vector<std::string>{"freespace \"D:\\\\\" -> 650000000", "eject 4 68",
                                            "freespace \"E:\\\\\" -> 4000000000", "eject 5 69"}));
}

// ---- system buttons

struct Button {
  // The handler called on the bar, and the exit request it must end with. The flag marks the
  // handlers that adjust privileges first.
  const char* handler;
  const char* request;
  bool privilege; // on the NT family
};
const Button kButtons[] = {
    {"buttonLogoff_Click", "exitwindows 4 4294967295", false},
    {"buttonRestart_Click", "exitwindows 2 4294967295", true},
    {"buttonShutdown_Click", "exitwindows 5 4294967295", true},
};

// Each button is run from a fresh start for both platform families. Each must play the cue, give
// focus to hider and delete the leftover temporary files before asking.
TEST_F(SystemButtons, EachAsksForItsOwnExitAndTheBarGoesOn) {
  for (const char* family : {"nt", "95"}) {
    for (const Button& b : kButtons) {
      restart();
      run(std::string("family ") + family + "\nstart\n");
      const auto lines = run(std::string(b.handler) + "\n");
      const std::vector<std::string> expected = [&] {
        std::vector<std::string> all = {cueLine("bleep.wav"), "focus hider",
                                        "delete " + writtenPathOf(".temp/~*.tmp")};
        // Only restart and shutdown adjust privileges, and only on the NT family, in these four
        // steps. Each step reports error 0.
        if (b.privilege && std::string(family) == "nt") {
          for (const char* step :
               {"GetCurrentProcess", "OpenProcessToken", "LookupPrivilegeValue", "AdjustTokenPrivileges"})
            all.push_back(std::string("privilege ") + step + " error=0");
        }
        all.push_back(b.request);
        return all;
      }();
      EXPECT_EQ(lines, expected) << b.handler << " " << family;
      // The request is only passed on. The bar neither ends nor hides itself.
      EXPECT_FALSE(module().ended);
      EXPECT_TRUE(bar().Visible());
    }
  }
}

TEST_F(SystemButtons, AnErrorOfOneStepIsReportedAgainByTheLaterOnes) {
  struct Case {
    const char* step;
    std::vector<std::string> reported;
  };
  const Case cases[] = {
      {"GetCurrentProcess",
       {"GetCurrentProcess", "OpenProcessToken", "LookupPrivilegeValue", "AdjustTokenPrivileges"}},
      {"LookupPrivilegeValue", {"LookupPrivilegeValue", "AdjustTokenPrivileges"}},
      {"AdjustTokenPrivileges", {"AdjustTokenPrivileges"}},
  };
  for (const Case& c : cases) {
    restart();
    // Error 1300 is injected at one step. That step and every later step show a message with the
    // code, while earlier steps show none.
    run(std::string("lasterror ") + c.step + " 1300\nstart\n");
    const auto lines = run("buttonShutdown_Click\n");
    std::vector<std::string> expected;
    for (const auto& step : c.reported)
      expected.push_back("msgbox \"" + step + " error==1300\" ok \"Ostra Quillbay\" -> ok");
    EXPECT_EQ(matching(lines, "msgbox"), expected) << c.step;
    // The request is made all the same.
    EXPECT_EQ(lines.back(), "exitwindows 5 4294967295") << c.step;
  }
}

TEST_F(SystemButtons, EjectHideAndShadeComeFirstInThisOrder) {
  // All three options are on, so the order of every step before the request can be checked.
  run(std::string(kDrives) + "start\nset EjectAll 1\nset EnableHide 1\nset EnableShade 1\n");
  const auto lines = run("buttonRestart_Click\n");
  const std::size_t bleep = firstWith(lines, "sound " + writtenPathOf("bleep.wav"));
  const std::size_t eject = firstWith(lines, "eject 4 68");
  const std::size_t hide = firstWith(lines, "hide Form1");
  const std::size_t shade = firstWith(lines, "topmost Form1 on");
  const std::size_t focus = firstWith(lines, "focus hider");
  const std::size_t request = firstWith(lines, "exitwindows 2");
  EXPECT_LT(bleep, eject);
  EXPECT_LT(eject, hide);
  EXPECT_LT(hide, shade);
  EXPECT_LT(shade, focus);
  EXPECT_LT(focus, request);
  EXPECT_LT(request, lines.size());
  EXPECT_EQ(module().WindowShade, 1);
  EXPECT_FALSE(bar().Visible());

  // The shade is a toggle: the next press restores the bar first.
  run("buttonLogoff_Click\n");
  // The second press, which is a logoff, first restores the shade that the restart left on.
  EXPECT_EQ(module().WindowShade, 0);
}

TEST_F(SystemButtons, NothingHappensWhileTheShadeRuns) {
  run("start\n");
  for (const Button& b : kButtons) {
    // The handler fires at yield 2, which happens while the shade that Form_Click starts is still
    // running. Neither the request nor the cue may occur.
    const auto lines = run(std::string("atyield 2 ") + b.handler + "\nForm_Click\n");
    EXPECT_TRUE(matching(lines, "exitwindows").empty()) << b.handler;
    EXPECT_TRUE(matching(lines, "sound " + writtenPathOf("bleep.wav")).empty()) << b.handler;
    // A second click toggles the shade back before the next button is tried.
    run("Form_Click\n");
  }
}

TEST_F(SystemButtons, TheLeftoverTemporaryFilesAreDeleted) {
  // Files are made both before start-up and after it. Only names that match ~*.tmp in .temp are
  // removed at logoff, so keep.tmp and ~keep.txt stay.
  run("file .temp/~one.tmp x\nfile .temp/keep.tmp x\nfile .temp/~keep.txt x\nstart\n"
      "file .temp/~late.tmp x\nbuttonLogoff_Click\n");
  EXPECT_FALSE(std::filesystem::exists(pathOf(".temp/~late.tmp")));
  EXPECT_FALSE(std::filesystem::exists(pathOf(".temp/~one.tmp")));
  EXPECT_TRUE(std::filesystem::exists(pathOf(".temp/keep.tmp")));
  EXPECT_TRUE(std::filesystem::exists(pathOf(".temp/~keep.txt")));
}

} // namespace
} // namespace qb::testing_support
