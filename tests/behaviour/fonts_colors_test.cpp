// Fonts of the application and section buttons, and section colours.

#include "bar_fixture.h"

namespace qb::testing_support {
namespace {

// startBar writes a fresh settings file and restarts the bar, so each call begins from that file
// and not from state left by an earlier call in the same test.
class FontsColors : public BarFixture {
protected:
  // Three sections, the second current; a button in each.
  void startBar(const std::vector<std::string>& options = {}) {
    // LastSection=2 makes the second section current, which is sectionButton(1) because the
    // section controls count from zero.
    std::vector<std::string> lines = {"[Options]", "SectionNum=3", "LastSection=2", "EnableColors=1",
                                      "EnableSound=0"};
    // Caller options follow the built-in [Options] keys, so a caller can add more keys there or
    // open another section such as "[Sections]" before [Buttons] is written.
    lines.insert(lines.end(), options.begin(), options.end());
    lines.push_back("[Buttons]");
    // Each record is a path followed by fields split by 0xFF bytes; the second field is k, so
    // button k lands in section k and each of the three sections gets one button.
    for (int k = 1; k <= 3; ++k)
      lines.push_back("Button" + std::to_string(k) + "=/usr/bin/p" + std::to_string(k) + "\xFF" +
                      std::to_string(k) + "\xFF\xFF\xFF");
    writeSettings(lines);
    // The restart is needed so the bar reads the file just written; "start" then runs its
    // start-up.
    restart();
    run("start\n");
  }
};

// A size picked in either dialog is stored as an integer with halves rounded to the even neighbour
// (8.5 gives 8, 7.5 gives 8, 6.5 gives 6); sizes off the half round to the nearest (4.4 gives 4,
// 8.6 gives 9).
TEST_F(FontsColors, FontSizesAreRoundedWithTiesToEven) {
  struct Case {
    double chosen;
    int stored;
  };
  for (const Case& c : {Case{8.5, 8}, Case{7.5, 8}, Case{6.5, 6}, Case{4.4, 4}, Case{8.6, 9}}) {
    SCOPED_TRACE(c.chosen);
    startBar();
    // std::to_string writes six decimals, so the dialogs are answered with values like "8.500000";
    // the button dialog and then the section dialog get the same size.
    run("answer font \"Liberation Serif\" " + std::to_string(c.chosen) + " 0 0\nbFont_Click\n" +
        "answer font \"Liberation Sans\" " + std::to_string(c.chosen) + " 0 0\nfonts_Click\n");
    EXPECT_EQ(module().bFontSize, c.stored);
    EXPECT_EQ(module().sFontSize, c.stored);
    EXPECT_EQ(bar().buttonObj(0).FontSize(), c.stored);
    EXPECT_EQ(bar().sectionButton(0).FontSize(), c.stored);
  }
}

TEST_F(FontsColors, TheButtonFontReachesTheTwoHundredButtonsAndIsPresetNextTime) {
  startBar();
  // In the transcript line, what comes before "->" is what the dialog was opened with (an empty
  // name, size 8, not bold, not italic on a first open), and what comes after it is the answer.
  const auto first = run("answer font \"Liberation Serif\" 9 1 1\nbFont_Click\n");
  EXPECT_TRUE(contains(first,
                       "fontdialog \"Set Button Font\" \"\" 8 False False 4 9 9219 -> \"Liberation Serif\" 9 "
                       "True True"))
      << transcript();
  Module1& m = module();
  EXPECT_EQ(m.bFontName, "Liberation Serif");
  // A chosen bold or italic is stored as -1, while an unchosen one stays 0 (see sFontBold in the
  // next test).
  EXPECT_EQ(m.bFontBold, -1);
  EXPECT_EQ(m.bFontItalic, -1);
  // Slots 0, 2, 150 and 199 sample the first, the middle and the last of the 200 button slots that
  // receive the font.
  for (int slot : {0, 2, 150, 199}) {
    const Control& button = bar().buttonObj(slot);
    EXPECT_EQ(button.FontName(), "Liberation Serif") << slot;
    EXPECT_EQ(button.FontSize(), 9) << slot;
    EXPECT_TRUE(button.FontBold()) << slot;
    EXPECT_TRUE(button.FontItalic()) << slot;
  }
  // The control past the 200 slots keeps its design font; the section buttons theirs.
  EXPECT_EQ(bar().buttonObj(200).FontName(), "Arial");
  EXPECT_EQ(bar().buttonObj(200).FontSize(), 6.75);
  EXPECT_EQ(bar().sectionButton(0).FontName(), "Arial");

  // The cancelled second open proves the stored font is handed back to the dialog as its preset.
  const auto second = run("answer font cancel\nbFont_Click\n");
  EXPECT_TRUE(
      contains(second, "fontdialog \"Set Button Font\" \"Liberation Serif\" 9 True True 4 9 9219 -> cancel"))
      << transcript();
}

TEST_F(FontsColors, ASectionFontKeepsTheCurrentSectionBold) {
  startBar();
  const auto lines = run("answer font \"Liberation Sans\" 7 0 1\nfonts_Click\n");
  EXPECT_TRUE(contains(
      lines, "fontdialog \"Set Section Button Font\" \"\" 8 False False 4 9 9219 -> \"Liberation Sans\" 7 "
             "False True"))
      << transcript();
  EXPECT_EQ(module().sFontBold, 0);
  // All twelve section controls take the font, including the nine that have no section here; with
  // bold not chosen, only index 1, the current section, is bold.
  for (int i = 0; i < 12; ++i) {
    const Control& section = bar().sectionButton(i);
    EXPECT_EQ(section.FontName(), "Liberation Sans") << i;
    EXPECT_EQ(section.FontBold(), i == 1) << i;
    EXPECT_TRUE(section.FontItalic()) << i;
  }
  // The application buttons keep theirs.
  EXPECT_EQ(bar().buttonObj(0).FontName(), "Arial");
}

// With a bold section font every section button is bold: the current one is
// shown pressed instead, and the mark moves with the section shown.
TEST_F(FontsColors, ABoldSectionFontMarksTheCurrentSectionPressed) {
  startBar();
  run("answer font \"Liberation Sans\" 7 1 0\nfonts_Click\n");
  for (int i = 0; i < 3; ++i) {
    EXPECT_TRUE(bar().sectionButton(i).FontBold()) << i;
    EXPECT_EQ(bar().sectionButton(i).Value(), i == 1 ? 1 : 0) << i;
  }
  // sectionButton_Click 2 moves the current section to the third one, so the pressed mark (Value
  // 1) moves from index 1 to index 2 while index 1 stays bold.
  run("set ButtonDown -1\nsectionButton_Click 2\n");
  EXPECT_TRUE(bar().sectionButton(1).FontBold());
  EXPECT_EQ(bar().sectionButton(1).Value(), 0);
  EXPECT_EQ(bar().sectionButton(2).Value(), 1);
  // Back to a plain font: the bold face marks it again, and nothing is pressed.
  run("answer font \"Liberation Sans\" 7 0 0\nfonts_Click\n");
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(bar().sectionButton(i).FontBold(), i == 2) << i;
    EXPECT_EQ(bar().sectionButton(i).Value(), 0) << i;
  }
}

TEST_F(FontsColors, CancelInTheFontDialogKeepsEverything) {
  // sFontBold is not set, yet sectionButton(1) must still be bold, because a plain section font
  // marks the current section with bold.
  startBar({"bFontName=Liberation Mono", "bFontSize=7", "bFontBold=-1", "sFontName=Liberation Sans",
            "sFontSize=9", "sFontItalic=1"});
  run("answer font cancel\nbFont_Click\nfonts_Click\n");
  Module1& m = module();
  EXPECT_EQ(m.bFontName, "Liberation Mono");
  EXPECT_EQ(m.bFontSize, 7);
  EXPECT_EQ(m.bFontBold, -1);
  EXPECT_EQ(m.sFontName, "Liberation Sans");
  EXPECT_EQ(m.sFontSize, 9);
  EXPECT_EQ(m.sFontItalic, 1);
  EXPECT_EQ(bar().buttonObj(0).FontName(), "Liberation Mono");
  EXPECT_TRUE(bar().sectionButton(1).FontBold());
}

TEST_F(FontsColors, ChosenFontsSurviveARestart) {
  startBar();
  // "close" writes the settings out, and the restart reads them back in; controls other than index
  // 0 are checked so the result is not a leftover of the first slot.
  run("answer font \"Liberation Serif\" 6 0 1\nbFont_Click\nanswer font \"Liberation Mono\" 9 1 "
      "0\nfonts_Click\n"
      "close\n");
  restart();
  run("start\n");
  EXPECT_EQ(bar().buttonObj(1).FontName(), "Liberation Serif");
  EXPECT_EQ(bar().buttonObj(1).FontSize(), 6);
  EXPECT_TRUE(bar().buttonObj(1).FontItalic());
  EXPECT_EQ(bar().sectionButton(2).FontName(), "Liberation Mono");
  EXPECT_TRUE(bar().sectionButton(2).FontBold());
}

TEST_F(FontsColors, ARightPressOnTheBackgroundOffersTheColourMenu) {
  startBar();
  // ButtonDown is set to -1 before each press so the test can see that both a left and a right
  // press clear it; only the right press pops up colormenu.
  const auto left = run("set ButtonDown -1\nbuttonBG_MouseDown 1 0 0 0\n");
  EXPECT_FALSE(module().ButtonDown);
  EXPECT_FALSE(contains(left, "popup colormenu"));
  const auto right = run("set ButtonDown -1\nbuttonBG_MouseDown 2 0 0 0\n");
  EXPECT_FALSE(module().ButtonDown);
  EXPECT_TRUE(contains(right, "popup colormenu"));
}

TEST_F(FontsColors, AColourStaysWithTheSectionItWasChosenIn) {
  startBar();
  // Clicking index 2 makes section 3 current, so the chosen 255 goes to SectionColor[3], which
  // counts from 1; the other sections keep the default 0x808080, and the background follows
  // whichever section is current.
  run("sectionButton_Click 2\nanswer color 255\ncolors_Click 0\n");
  Module1& m = module();
  EXPECT_EQ(m.SectionColor[3], 255);
  for (std::size_t n : {1u, 2u, 4u, 12u}) EXPECT_EQ(m.SectionColor[n], 0x808080) << n;
  EXPECT_EQ(bar().buttonBG().BackColor(), 255);
  run("sectionButton_Click 0\n");
  EXPECT_EQ(bar().buttonBG().BackColor(), 0x808080);
  run("sectionButton_Click 2\nclose\n");
  EXPECT_EQ(bar().buttonBG().BackColor(), 255);
  // After close, the colour is in the [Sections] key Color3.
  EXPECT_EQ(run("ini Quillbay.ini Sections Color3\n"),
            std::vector<std::string>{"[Sections] Color3 = \"255\""});
}

TEST_F(FontsColors, CancelInTheColourDialogLeavesTheColour) {
  // Section 2 is current and preset to 65280, so a right press opens the dialog on 65280, and
  // cancelling writes nothing back.
  startBar({"[Sections]", "Color2=65280"});
  const auto lines = run("buttonBG_MouseDown 2 0 0 0\nanswer color cancel\ncolors_Click 0\n");
  EXPECT_TRUE(contains(lines, "colordialog 65280 -> cancel")) << transcript();
  EXPECT_EQ(module().SectionColor[2], 65280);
  EXPECT_EQ(bar().buttonBG().BackColor(), 65280);
}

TEST_F(FontsColors, TheColourDialogOpensOnTheColourTheBackgroundShows) {
  startBar({"[Sections]", "Color1=255", "Color2=65280"});
  struct Step {
    const char* script;
    const char* dialog;
  };
  // The steps share state in order: step 1 opens on section 2's 65280; step 2 opens on the
  // 16711680 just chosen; step 3 right-presses section 1 and opens on 255; step 4 left-presses
  // section 2, which remembers nothing, so the dialog still opens on 255.
  for (const Step& step : {
           // The right press remembers the current section's colour.
           Step{"buttonBG_MouseDown 2 0 0 0\nanswer color 16711680\ncolors_Click 0\n",
                "colordialog 65280 -> 16711680"},
           // Chosen again without a press: the colour last chosen.
           Step{"answer color cancel\ncolors_Click 0\n", "colordialog 16711680 -> cancel"},
           // Another section's background, pressed: its own colour.
           Step{"sectionButton_Click 0\nbuttonBG_MouseDown 2 0 0 0\nanswer color cancel\ncolors_Click 0\n",
                "colordialog 255 -> cancel"},
           // A left press opens no menu and remembers nothing.
           Step{"sectionButton_Click 1\nbuttonBG_MouseDown 1 0 0 0\nanswer color cancel\ncolors_Click 0\n",
                "colordialog 255 -> cancel"},
       }) {
    const auto lines = run(step.script);
    EXPECT_TRUE(contains(lines, step.dialog)) << step.script << transcript();
  }
}

} // namespace
} // namespace qb::testing_support
