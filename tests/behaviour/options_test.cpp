// The options panel: opening it slides it out beside the bar, closing it
// (by the options button or by anything else that closes it) stores and
// applies its check boxes; the shade-mode buttons act at once.

#include "bar_fixture.h"
#include "options/frmoptions.h"

namespace qb::testing_support {
namespace {

class Options : public BarFixture {
protected:
  frmOptions& panel() { return module().optionsPanel(); }

  // The values the panel's Left was given, in order.
  static std::vector<double> lefts(const std::vector<std::string>& lines) {
    std::vector<double> values;
    const std::string prefix = "move frmOptions.Left = ";
    for (const auto& line : lines) {
      // A prefix match at position 0 means the line starts with the prefix. The text after the
      // prefix is parsed as a number, so "move frmOptions.Left = 185" yields 185.
      if (line.rfind(prefix, 0) == 0) values.push_back(std::stod(line.substr(prefix.size())));
    }
    return values;
  }

  // Counts from `from` toward `to`, keeping `to` only if a step lands on it exactly. The sign of
  // `step` picks the comparison, and a zero step must not be passed. For example, steps(2525,
  // 5050, 150) gives 17 values ending at 4925, so 5050 comes only from the separate end push.
  static std::vector<double> steps(double from, double to, double step) {
    std::vector<double> values;
    for (double v = from; step > 0 ? v <= to : v >= to; v += step) values.push_back(v);
    return values;
  }

  std::string ini(const std::string& key) {
    // Returns the last printed line, or an empty string when the command printed nothing. The
    // tests expect that line in the form [Options] Key = "value".
    const auto lines = run("ini Quillbay.ini Options " + key + "\n");
    return lines.empty() ? std::string() : lines.back();
  }
};

TEST_F(Options, TheSideAndTheSlideFollowTheBarsPlaceAndWidth) {
  struct Case {
    const char* what;
    std::string left;
    std::string width;
    double start;
    double end;
    double step;
  };
  // Each case sets the bar's saved left edge and width. The start, end and step describe which
  // side the panel takes and how far it slides.
  for (const Case& c : {
           // The panel's right edge under the bar's right edge, out to 50 twips beyond it.
           Case{"left edge at exactly 2500: to the right", "2500", "2500", 2525, 5050, 150},
           // Its left edge under the bar's left edge, out to 50 twips before it.
           Case{"left edge at 2501: to the left", "2501", "2500", 2501, -24, -150},
           // Wider than the bar: the far edges line up at the start.
           Case{"wider panel to the right", "10", "1600", 10, 1660, 150},
           Case{"wider panel to the left", "5000", "1600", 4125, 2475, -150},
       }) {
    // Settings are written before start so the bar opens at the case's position.
    writeSettings({"[Options]", "WindowLeft=" + c.left, "WindowWidth=" + c.width, "WindowTop=700"});
    // Tracing begins after start, so only the moves caused by the click are recorded.
    run("start\ntrace on move\n");
    const auto lines = run("oButton_Click\n");
    // Placed at the start before it shows, then slid, then put at the end.
    std::vector<double> expected{c.start};
    // The start value appears twice, once for the placement before showing and once as the first
    // slide step. In the 2501 case the steps run 2501, 2351, and so on down to 101, since the next
    // step, -49, passes -24. Then -24 itself is appended.
    for (double v : steps(c.start, c.end, c.step)) expected.push_back(v);
    expected.push_back(c.end);
    EXPECT_EQ(lefts(lines), expected) << c.what;
    // Top is the same in every case, whichever side the panel takes.
    EXPECT_EQ(panel().Top(), 1050) << c.what;
    EXPECT_EQ(panel().Left(), c.end) << c.what;
    // Closing, then tearing down and setting up again, gives each case a fresh fixture and
    // settings file.
    run("close\n");
    TearDown();
    SetUp();
  }
}

TEST_F(Options, LoopBoundsAreWholeTwipsAndTheEndIsExact) {
  // A fractional bar position shows that the loop bounds are rounded while the first placement and
  // the final position keep the half twip.
  run("start\nset Form1.Left 1000.5\ntrace on move\n");
  const auto lines = run("oButton_Click\n");
  // Start 1025.5 rounds to 1026 (a half to the even neighbour), the end
  // 3550.5 to 3550.
  std::vector<double> expected{1025.5};
  for (double v : steps(1026, 3550, 150)) expected.push_back(v);
  expected.push_back(3550.5);
  EXPECT_EQ(lefts(lines), expected);
}

TEST_F(Options, EachStepYieldsOnceAndSleepsTenMilliseconds) {
  run("start\ntrace on all\n");
  const auto lines = run("oButton_Click\n");
  // The comparison starts at the show call, so set-up lines traced before it do not matter.
  const auto first = std::find(lines.begin(), lines.end(), "show frmOptions");
  ASSERT_NE(first, lines.end()) << transcript();
  const std::vector<std::string> expected{"show frmOptions", "move frmOptions.Left = 35",  "yield",
                                          "sleep 10",        "move frmOptions.Left = 185", "yield",
                                          "sleep 10",        "move frmOptions.Left = 335"};
  EXPECT_EQ(std::vector<std::string>(first, first + 8), expected);
}

TEST_F(Options, TheBarIsTopmostWhileThePanelSlidesThenAsTheUserChose) {
  for (const std::string onTop : {"0", "1"}) {
    writeSettings({"[Options]", "EnableOnTop=" + onTop});
    run("start\ntrace on move\n");
    const auto lines = run("oButton_Click\n");
    std::vector<std::string> calls;
    for (const auto& line : lines) {
      // Every move line is dropped, leaving the other calls in the order they were made.
      if (line.rfind("move ", 0) != 0) calls.push_back(line);
    }
    const std::string restored = onTop == "1" ? "topmost Form1 on" : "topmost Form1 off";
    EXPECT_EQ(calls,
              (std::vector<std::string>{cueLine("optionopen.wav"), "topmost Form1 on", "load frmOptions",
                                        "show frmOptions", restored, "focus hider"}))
        << onTop;
    // The user's choice comes back once the panel stands beside the bar.
    const auto last = std::find(lines.rbegin(), lines.rend(), restored);
    ASSERT_NE(last, lines.rend()) << onTop;
    // On a reverse iterator, std::next steps toward the front. The line just before the restore,
    // in forward order, must therefore be the final move to 2560.
    EXPECT_EQ(*std::next(last), "move frmOptions.Left = 2560") << onTop;
    run("close\n");
    TearDown();
    SetUp();
  }
}

TEST_F(Options, ASecondClickDuringTheSlideClosesThePanelAndEndsTheSlide) {
  run("start\ntrace on move\n");
  // The trace holds the placement at 35 and three steps, 35, 185 and 335. So the second click
  // arrived mid-slide and no later move followed.
  const auto lines = run("atyield 3 oButton_Click\noButton_Click\n");
  EXPECT_EQ(module().OptionsOpen, 0);
  EXPECT_FALSE(panel().Loaded());
  EXPECT_EQ(lefts(lines), (std::vector<double>{35, 35, 185, 335}));
  // Closing put the bar back in the user's band; nothing after it moves or
  // loads the panel again.
  const auto unload = std::find(lines.begin(), lines.end(), "unload frmOptions");
  ASSERT_NE(unload, lines.end());
  // Two lines before the unload, the bar has already left the topmost band, because the user's
  // setting is off.
  EXPECT_EQ(*std::prev(unload, 2), "topmost Form1 off");
  // The focus goes to hider after the closing click, and after the opening one.
  EXPECT_EQ(std::vector<std::string>(std::next(unload), lines.end()),
            (std::vector<std::string>{"focus hider", "focus hider"}));
  EXPECT_FALSE(bar().TopMost());
  // The next click opens it again, from the start.
  run("oButton_Click\n");
  EXPECT_EQ(module().OptionsOpen, 1);
  // Reopening runs the whole slide again and ends at the usual 2560.
  EXPECT_EQ(panel().Left(), 2560);
}

TEST_F(Options, ActivatingTheOpenPanelAgainNeitherSlidesNorResetsIt) {
  // The boxes are changed while the panel is open. Activation must then produce no trace and keep
  // those changes rather than reload them from the settings.
  run("start\noButton_Click\nset frmOptions.Check1.Value 0\nset frmOptions.Check7.Value 0\ntrace on move\n");
  const auto lines = run("frmOptions.Form_Activate\n");
  EXPECT_TRUE(lines.empty()) << transcript();
  EXPECT_EQ(panel().Check(1).Value(), 0);
  EXPECT_EQ(panel().Check(7).Value(), 0);
  EXPECT_EQ(panel().Left(), 2560);
}

TEST_F(Options, TheShadeModeTakesEffectAtOnceEvenWhenAShadeClosesThePanel) {
  run("start\noButton_Click\n");
  EXPECT_TRUE(panel().Option1(0).OptionValue());
  EXPECT_FALSE(panel().Option1(1).OptionValue());
  run("frmOptions.Option1_Click 1\n");
  EXPECT_EQ(module().WindowShadeMode, 1);
  EXPECT_FALSE(panel().Option1(0).OptionValue());
  EXPECT_TRUE(panel().Option1(1).OptionValue());
  // Right after the click the mode is live in memory, but the file still holds an empty value. It
  // is written only when the shade runs (checked at 164).
  EXPECT_EQ(ini("WindowShadeMode"), "[Options] WindowShadeMode = \"\"");
  // The shade closes the panel first, then goes to the nearer side.
  const auto lines = run("Form_Click\n");
  EXPECT_FALSE(panel().Loaded());
  EXPECT_EQ(module().OptionsOpen, 0);
  EXPECT_LT(std::find(lines.begin(), lines.end(), "unload frmOptions"),
            std::find(lines.begin(), lines.end(), "show Form2"));
  // With mode 1 the shade put the bar one bar-width past the left edge.
  EXPECT_EQ(bar().Left(), -2500);
  EXPECT_EQ(ini("WindowShadeMode"), "[Options] WindowShadeMode = \"1\"");

  // Opened again, the panel shows the mode the bar has.
  run("Form2.Form_MouseUp 1 0 0 0\noButton_Click\n");
  EXPECT_FALSE(panel().Option1(0).OptionValue());
  EXPECT_TRUE(panel().Option1(1).OptionValue());
}

TEST_F(Options, EachBoxReachesItsSettingAndTheSixKeysTheFile) {
  // All keys start at 0 except EnableHide, which has no box, so every box begins unticked.
  writeSettings({"[Options]", "EnableSound=0", "EnableColors=0", "EnableOnTop=0", "EnableHide=1",
                 "EnableShade=0", "EnableSystemButtons=0", "EjectAll=0", "UseHomeSection=0"});
  struct Box {
    int number;
    const char* key;
  };
  const Box boxes[] = {{1, "EnableSound"},         {2, "EnableColors"}, {3, "EnableOnTop"},
                       {4, "EnableSystemButtons"}, {5, "EnableShade"},  {6, "EjectAll"},
                       {7, "UseHomeSection"}};
  run("start\noButton_Click\n");
  for (const Box& box : boxes) {
    EXPECT_EQ(panel().Check(box.number).Value(), 0) << box.key;
    run("set frmOptions.Check" + std::to_string(box.number) + ".Value 1\n");
  }
  run("oButton_Click\n");
  for (const Box& box : boxes) {
    EXPECT_EQ(module().getVariable(box.key, -1), Variant(1.0)) << box.key;
    // EjectAll and UseHomeSection take effect in memory at once but still read 0 in the file after
    // closing. They reach the file only through SaveSettings at 196.
    const bool waits = std::string(box.key) == "EjectAll" || std::string(box.key) == "UseHomeSection";
    EXPECT_EQ(ini(box.key), std::string("[Options] ") + box.key + " = \"" + (waits ? "0" : "1") + "\"")
        << box.key;
  }
  // EnableHide has no box: it is written back as it was.
  EXPECT_EQ(ini("EnableHide"), "[Options] EnableHide = \"1\"");
  run("call SaveSettings\n");
  EXPECT_EQ(ini("EjectAll"), "[Options] EjectAll = \"1\"");
  EXPECT_EQ(ini("UseHomeSection"), "[Options] UseHomeSection = \"1\"");
}

TEST_F(Options, ClosingAppliesTheBoxesToTheBar) {
  // Section 2 is the last one shown, and its colour 255 should appear on the background button
  // once colours are ticked.
  writeSettings({"[Options]", "EnableColors=0", "EnableOnTop=0", "EnableSystemButtons=1", "LastSection=2",
                 "SectionNum=2", "[Sections]", "Color2=255"});
  run("start\noButton_Click\n");
  EXPECT_FALSE(bar().buttonBG().Visible());
  EXPECT_TRUE(bar().buttonRestart().Visible());
  run("set frmOptions.Check2.Value 1\nset frmOptions.Check3.Value 1\nset frmOptions.Check4.Value 0\n");
  const auto lines = run("oButton_Click\n");
  EXPECT_TRUE(contains(lines, "topmost Form1 on"));
  EXPECT_TRUE(bar().TopMost());
  EXPECT_TRUE(bar().buttonBG().Visible());
  EXPECT_EQ(bar().buttonBG().BackColor(), 255);
  EXPECT_FALSE(bar().buttonRestart().Visible());
  // Unticking Always on Top takes the bar out of the topmost band.
  run("oButton_Click\nset frmOptions.Check3.Value 0\noButton_Click\n");
  EXPECT_FALSE(bar().TopMost());
}

TEST_F(Options, EverythingThatClosesThePanelStoresItsBoxes) {
  // The one button entry gives the launch closer something to press. SectionNum=2 gives the
  // section-button closer a second section.
  writeSettings({"[Options]", "EnableSound=0", "SectionNum=2", "[Buttons]",
                 "Button1=/bin/true\xFF"
                 "1\xFF\xFF\xFF"});
  struct Closer {
    const char* what;
    const char* script;
  };
  for (const Closer& closer :
       {Closer{"the options button", "oButton_Click\n"}, Closer{"a shade", "Form_Click\n"},
        Closer{"a launch", "buttonObj_MouseDown 0 1 0 0 0\nbuttonObj_MouseUp 0 1 0 0 0\n"},
        Closer{"the scroll bar", "HScroll1_Change\n"}, Closer{"a section button", "sectionButton_Click 1\n"},
        Closer{"Escape", "frmOptions.Form_KeyDown 27 0\n"}, Closer{"closing the bar", "close\n"}}) {
    run("start\noButton_Click\nset frmOptions.Check1.Value 1\n");
    run(closer.script);
    EXPECT_FALSE(panel().Loaded()) << closer.what;
    EXPECT_EQ(module().OptionsOpen, 0) << closer.what;
    EXPECT_EQ(module().EnableSound, 1) << closer.what;
    EXPECT_EQ(ini("EnableSound"), "[Options] EnableSound = \"1\"") << closer.what;
    // Some closers end the program themselves, and a second close is skipped for them.
    run(module().ended ? "" : "close\n");
    TearDown();
    SetUp();
    // The settings are written again after SetUp so that every closer starts from the same file.
    writeSettings({"[Options]", "EnableSound=0", "SectionNum=2", "[Buttons]",
                   "Button1=/bin/true\xFF"
                   "1\xFF\xFF\xFF"});
  }
}

TEST_F(Options, ValuesOnlyAHandEditedFileHoldsShowTickedAndStoreOne) {
  // The values are outside 0 and 1. Any nonzero value shows ticked, except 2, which the check box
  // keeps as its greyed state.
  writeSettings({"[Options]", "EnableSound=-1", "EnableColors=7", "EnableOnTop=2", "EnableShade=-32768",
                 "EjectAll=0", "UseHomeSection=-1"});
  run("start\noButton_Click\n");
  EXPECT_EQ(panel().Check(1).Value(), 1);
  EXPECT_EQ(panel().Check(2).Value(), 1);
  // 2 is a check box's own greyed state.
  EXPECT_EQ(panel().Check(3).Value(), 2);
  EXPECT_EQ(panel().Check(5).Value(), 1);
  EXPECT_EQ(panel().Check(6).Value(), 0);
  EXPECT_EQ(panel().Check(7).Value(), 1);
  run("oButton_Click\n");
  Module1& m = module();
  EXPECT_EQ(m.EnableSound, 1);
  EXPECT_EQ(m.EnableColors, 1);
  // A greyed box stores 2, while every other ticked box stores 1, whatever odd value the file
  // held.
  EXPECT_EQ(m.EnableOnTop, 2);
  EXPECT_EQ(m.EnableShade, 1);
  EXPECT_EQ(m.UseHomeSection, 1);
  EXPECT_EQ(ini("EnableSound"), "[Options] EnableSound = \"1\"");
}

TEST_F(Options, TheOptionsButtonDoesNothingWhileTheShadeRuns) {
  run("start\n");
  // The click is injected at the shade's second yield. The panel must not load while the shade is
  // moving.
  const auto lines = run("atyield 2 oButton_Click\nForm_Click\n");
  EXPECT_FALSE(contains(lines, "load frmOptions"));
  EXPECT_EQ(module().OptionsOpen, 0);
}

TEST_F(Options, ThePanelHasItsCaptionsPlacesAndSizes) {
  run("start\noButton_Click\n");
  frmOptions& p = panel();
  EXPECT_EQ(p.Caption(), "Options");
  EXPECT_EQ(p.border(), Form::Border::None);
  EXPECT_FALSE(p.showInTaskbar());
  EXPECT_EQ(p.Width(), 2475);
  EXPECT_EQ(p.Height(), 3000);
  struct Expected {
    Control& control;
    const char* caption;
    double top;
  };
  for (const Expected& e :
       {Expected{p.Check(1), "Enable Sound Effects", 105}, Expected{p.Check(3), "Always on Top", 330},
        Expected{p.Check(2), "Enable Background Colors", 570},
        Expected{p.Check(5), "Windowshade after use", 810},
        Expected{p.Check(4), "Show Restart, etc. buttons", 1050},
        Expected{p.Check(6), "Eject all on restart, etc.", 1290},
        Expected{p.Check(7), "Use Home Section feature", 1530},
        Expected{p.Option1(0), "Shade to the Top", 1905}, Expected{p.Option1(1), "Shade left or right", 2175},
        Expected{p.Label1(), "Tip: Right-click all section and object buttons for more features!", 2450}}) {
    EXPECT_EQ(e.control.Caption(), e.caption);
    EXPECT_EQ(e.control.Top(), e.top) << e.caption;
    EXPECT_EQ(e.control.Left(), 150) << e.caption;
    EXPECT_EQ(e.control.Width(), 2200) << e.caption;
    // Only check boxes are held to the 270 height. The option buttons and the label keep their own
    // heights.
    if (e.control.kind() == ControlKind::CheckBox) {
      EXPECT_EQ(e.control.Height(), 270) << e.caption;
    }
  }
  // The tip lies below the last option and inside the panel, over no option.
  EXPECT_GE(p.Label1().Top(), p.Option1(1).Top() + p.Option1(1).Height());
  EXPECT_LE(p.Label1().Top() + p.Label1().Height(), p.Height());
  // The picture box is the panel's background and covers the whole panel exactly.
  const Control& background = p.Picture1();
  EXPECT_EQ(
      std::vector<double>({background.Left(), background.Top(), background.Width(), background.Height()}),
      std::vector<double>({0, 0, 2475, 3000}));
}

} // namespace
} // namespace qb::testing_support
