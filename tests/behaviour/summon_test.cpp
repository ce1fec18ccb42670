// A later copy started by the user summons the running bar: it comes back
// with the keyboard on the first button in sight of its current section (on
// its section button when it has none), where the bar also starts; started
// with --toggle, it shades a bar that is already in front.

#include <algorithm>

#include "bar_fixture.h"
#include "window/frmtray.h"

namespace qb::testing_support {
namespace {

class Summon : public BarFixture {
protected:
  // Two buttons in the first section, one in the second, and a third
  // section with none.
  void startWithSections() {
    writeSettings({"[Options]", "EnableSound=1", "UseHomeSection=0", "SectionNum=3", "Section1Name=One",
                   "Section2Name=Two", "Section3Name=Three", "[Buttons]",
                   "Button1=/bin/a\xFF"
                   "1\xFF"
                   "A\xFF\xFF",
                   "Button2=/bin/b\xFF"
                   "2\xFF"
                   "B\xFF\xFF",
                   "Button3=/bin/c\xFF"
                   "1\xFF"
                   "C\xFF\xFF"});
    run("start\n");
  }
  std::string shadeCue() const { return cueLine("shade.wav"); }
};

TEST_F(Summon, TheKeyboardGoesToTheFirstButtonInSightOfTheCurrentSection) {
  startWithSections();
  struct Case {
    const char* section; // the section button's index
    std::int16_t current;
    const char* focus;
  };
  for (const Case& c : {Case{"0", 1, "focus buttonObj(0)"}, Case{"1", 2, "focus buttonObj(1)"},
                        Case{"2", 3, "focus sectionButton(2)"}}) {
    run(std::string("set ButtonDown -1\nsectionButton_Click ") + c.section + "\nset Form1.Visible False\n");
    ASSERT_EQ(module().CurrentSection, c.current);
    const auto lines = run("call ActivatedByLaterCopy \"Ostra Quillbay\"\n");
    EXPECT_TRUE(bar().Visible()) << c.current;
    ASSERT_FALSE(lines.empty()) << c.current;
    EXPECT_EQ(lines.back(), c.focus) << c.current;
  }
}

// Started, the bar has the keyboard where a summons puts it: on the open
// section's first button, or on its section button when it has none.
TEST_F(Summon, TheBarStartsWithTheKeyboardOnTheOpenSectionsFirstButton) {
  struct Case {
    const char* lastSection;
    const char* focus;
  };
  for (const Case& c :
       {Case{"LastSection=2", "focus buttonObj(1)"}, Case{"LastSection=3", "focus sectionButton(2)"}}) {
    writeSettings({"[Options]", "UseHomeSection=0", "SectionNum=3", c.lastSection, "[Buttons]",
                   "Button1=/bin/a\xFF"
                   "1\xFF"
                   "A\xFF\xFF",
                   "Button2=/bin/b\xFF"
                   "2\xFF"
                   "B\xFF\xFF"});
    std::vector<std::string> focused;
    for (const std::string& line : run("start\n"))
      if (line.rfind("focus ", 0) == 0) focused.push_back(line);
    EXPECT_EQ(focused, std::vector<std::string>{c.focus}) << c.lastSection;
    restart();
  }
}

TEST_F(Summon, ATogglePutsAwayABarInFrontAndBringsItBackOtherwise) {
  startWithSections();
  // In front: shaded as a click on the bar shades it.
  auto lines = run("call ToggledByLaterCopy \"Ostra Quillbay\" True\n");
  EXPECT_TRUE(contains(lines, shadeCue()));
  EXPECT_EQ(module().WindowShade, 1);
  EXPECT_FALSE(contains(lines, "focus buttonObj(0)"));

  // Shaded, even in front: rolled down again, with the keyboard.
  lines = run("call ToggledByLaterCopy \"Ostra Quillbay\" True\n");
  EXPECT_EQ(module().WindowShade, 0);
  EXPECT_EQ(lines.back(), "focus buttonObj(0)");

  // Behind other windows: brought to the front, not shaded.
  lines = run("call ToggledByLaterCopy \"Ostra Quillbay\" False\n");
  EXPECT_EQ(module().WindowShade, 0);
  EXPECT_FALSE(contains(lines, shadeCue()));
  EXPECT_EQ(lines.back(), "focus buttonObj(0)");

  // Hidden after use or minimized: shown again, whatever the desktop said.
  for (const char* hide : {"set Form1.Visible False\n", "set Form1.WindowState 1\n"}) {
    run(hide);
    lines = run("call ToggledByLaterCopy \"Ostra Quillbay\" True\n");
    EXPECT_TRUE(bar().Visible()) << hide;
    EXPECT_EQ(bar().WindowState(), 0) << hide;
    EXPECT_EQ(module().WindowShade, 0) << hide;
  }

  // Another window's title leaves the bar alone.
  EXPECT_TRUE(run("call ToggledByLaterCopy \"Other\" True\n").empty());
}

// Whatever puts the bar out of sight gives the keyboard back, and keys that
// still reach it start nothing.
struct PutAwayCase {
  const char* name;
  const char* option;
  const char* putAway;
};

class PutAway : public Summon, public ::testing::WithParamInterface<PutAwayCase> {};

TEST_P(PutAway, GivesBackTheKeyboardAndTakesNoKeys) {
  writeSettings({"[Options]", "EnableSound=0", "UseHomeSection=0", GetParam().option, "[Buttons]",
                 "Button1=/bin/a\xFF"
                 "1\xFF"
                 "A\xFF\xFF"});
  run("start\ncall ActivatedByLaterCopy \"Ostra Quillbay\"\n");
  EXPECT_TRUE(contains(run(GetParam().putAway), "release focus Form1"));
  for (const char* keys : {"Form_KeyDown 13 0\n", "Form_KeyDown 65 0\nForm_KeyDown 13 0\n"}) {
    const auto lines = run(keys);
    EXPECT_TRUE(std::none_of(lines.begin(), lines.end(), [](const std::string& line) {
      return line.rfind("shellexecute", 0) == 0;
    })) << keys;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Summon, PutAway,
    ::testing::Values(PutAwayCase{"Toggle", "", "call ToggledByLaterCopy \"Ostra Quillbay\" True\n"},
                      PutAwayCase{"ClickOnTheEmptyArea", "", "Form_Click\n"},
                      PutAwayCase{"SideShade", "WindowShadeMode=1", "Form_Click\n"},
                      PutAwayCase{"ShadeAfterUse", "EnableShade=1",
                                  "buttonObj_MouseDown 0 1 0 0 0\nbuttonObj_MouseUp 0 1 0 0 0\n"},
                      PutAwayCase{"HideAfterUse", "EnableHide=1",
                                  "buttonObj_MouseDown 0 1 0 0 0\nbuttonObj_MouseUp 0 1 0 0 0\n"}),
    [](const ::testing::TestParamInfo<PutAwayCase>& param) { return std::string(param.param.name); });

// A shaded bar that a layout put back at its saved place comes back from a
// summon with the buttons the shade disabled, and laid out.
TEST_F(Summon, AShadedBarBackOnTheScreenEndsItsShadeWhereItStands) {
  // A drive, so that the eject button has one to show when it comes back.
  run("drive a 2\n");
  startWithSections();
  run("call ToggledByLaterCopy \"Ostra Quillbay\" True\n");
  ASSERT_EQ(module().WindowShade, 1);
  ASSERT_FALSE(bar().MinBut().Enabled());
  run("set Form1.Top 1500\ncall ToggledByLaterCopy \"Ostra Quillbay\" True\n");
  EXPECT_EQ(module().WindowShade, 0);
  EXPECT_TRUE(bar().MinBut().Enabled());
  EXPECT_TRUE(bar().reOrgBut().Enabled());
  EXPECT_EQ(bar().Top(), 1500);
  EXPECT_TRUE(bar().buttonObj(0).Visible());
}

TEST_F(Summon, ALaterCopyDuringStartUpNeitherShadesNorFocuses) {
  writeSettings({"[Options]", "EnableSound=1"});
  const auto lines = run("atyield 1 call ToggledByLaterCopy \"Ostra Quillbay\" True\nstart\n");
  EXPECT_FALSE(contains(lines, shadeCue()));
  EXPECT_FALSE(contains(lines, "focus Form1"));
  EXPECT_EQ(module().WindowShade, 0);
  EXPECT_TRUE(bar().Visible());
}

} // namespace
} // namespace qb::testing_support
