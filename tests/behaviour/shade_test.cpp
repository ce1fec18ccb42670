// The window shade: to the top, to a side with the edge strip, and back.

#include "bar_fixture.h"
#include "window/form2.h"

namespace qb::testing_support {
namespace {

using Shade = BarFixture;

// Concatenates the parts in order into one list of positions.
std::vector<double> join(std::vector<std::vector<double>> parts) {
  std::vector<double> all;
  for (auto& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

TEST_F(Shade, ToTheTopAndBack) {
  // A drive, so that the eject button has one to show when it comes back.
  run("drive a 2\nstart\ntrace on move\n");
  const auto shade = run("Form_Click\n");
  EXPECT_TRUE(contains(shade, cueLine("shade.wav")));
  // The top moves from 10 in strides of 650 (10, -640, and so on), then lands at -4700 twice.
  EXPECT_EQ(tracedMoves(shade, "Form1.Top"), join({steps(10, -4700, -650), {-4700, -4700}}));
  EXPECT_TRUE(contains(shade, "topmost Form1 on"));
  Module1& m = module();
  EXPECT_EQ(m.WindowShade, 1);
  EXPECT_EQ(m.ShadeBusy, 0);
  EXPECT_FALSE(bar().MinBut().Enabled());
  EXPECT_FALSE(bar().reOrgBut().Enabled());
  // Shading saves at once, writing both the new top and the shade flag.
  const std::string saved = readFile("Quillbay.ini");
  EXPECT_NE(saved.find("WindowTop=-4700\r\n"), std::string::npos);
  EXPECT_NE(saved.find("WindowShade=1\r\n"), std::string::npos);

  const auto restore = run("Form_Click\n");
  EXPECT_EQ(std::count(restore.begin(), restore.end(), cueLine("shade.wav")), 1);
  // Restoring uses strides of 450 to -50, then strides of 10 to 0. Only the start of the traced
  // moves is compared, because more may follow.
  const auto tops = tracedMoves(restore, "Form1.Top");
  const auto expected = join({steps(-4700, -50, 450), steps(-50, 0, 10), {0}});
  ASSERT_GE(tops.size(), expected.size());
  EXPECT_EQ(std::vector<double>(tops.begin(), tops.begin() + static_cast<long>(expected.size())), expected);
  EXPECT_EQ(bar().Top(), 0);
  EXPECT_EQ(m.WindowShade, 0);
  EXPECT_TRUE(contains(restore, "topmost Form1 off"));
  EXPECT_TRUE(bar().MinBut().Enabled());
  EXPECT_NE(readFile("Quillbay.ini").find("WindowShade=0\r\n"), std::string::npos);
}

TEST_F(Shade, EachStepYieldsFiveTimesAndSleepsOneMillisecond) {
  run("start\ntrace on all\n");
  const auto lines = run("Form_Click\n");
  // Tracing all events shows what happens between the first two moves of the shade.
  const auto first = std::find(lines.begin(), lines.end(), "move Form1.Top = 10");
  ASSERT_NE(first, lines.end()) << transcript();
  const std::vector<std::string> expected{
      "move Form1.Top = 10", "yield", "yield", "yield", "yield", "yield", "sleep 1", "move Form1.Top = -640"};
  EXPECT_EQ(std::vector<std::string>(first, first + 8), expected);
}

TEST_F(Shade, ToTheLeftWithTheEdgeStripAndBack) {
  writeSettings({"[Options]", "WindowShadeMode=1"});
  run("start\ntrace on move\n");
  const auto shade = run("Form_Click\n");
  // The left edge moves in strides of 350, then 5, and ends at -2500. The edge strip is placed
  // once, at -85.
  EXPECT_EQ(tracedMoves(shade, "Form1.Left"),
            join({steps(10, -2450, -350), steps(-2410, -2485, -5), {-2500}}));
  EXPECT_EQ(tracedMoves(shade, "Form2.Left"), std::vector<double>{-85});
  EXPECT_TRUE(contains(shade, "show Form2"));
  EXPECT_TRUE(contains(shade, "topmost Form2 on"));
  EXPECT_EQ(module().WindowShade, 1);
  // The strip takes the bar's height and top.
  EXPECT_EQ(module().form2().Height(), 5000);
  EXPECT_EQ(module().form2().Top(), 10);

  // A mouse-up on the strip unloads it and brings the bar back, ending at left 1 rather than its
  // old 10.
  const auto restore = run("Form2.Form_MouseUp 1 0 0 0\n");
  EXPECT_TRUE(contains(restore, "unload Form2"));
  EXPECT_EQ(tracedMoves(restore, "Form1.Left"), join({steps(-2500, -50, 650), steps(-50, 1, 10), {1}}));
  EXPECT_EQ(bar().Left(), 1);
  EXPECT_EQ(module().WindowShade, 0);

  // Left = 1 lies in the left half: the next shade goes left again.
  const auto again = run("Form_Click\n");
  EXPECT_EQ(tracedMoves(again, "Form1.Left").front(), 1);
  EXPECT_EQ(bar().Left(), -2500);
}

TEST_F(Shade, TheSideIsChosenByTheLeftEdgeAgainstHalfTheScreen) {
  struct Case {
    std::string left;
    double shaded;
    double restored;
  };
  // A left edge of 9600 shades right to 19200 and restores at 16700 (19200 - 2500). A left edge of
  // 9599 shades left to -2500 and restores at 1.
  for (const Case& c : {Case{"9600", 19200, 19200 - 2500}, Case{"9599", -2500, 1}}) {
    writeSettings({"[Options]", "WindowShadeMode=1", "WindowLeft=" + c.left});
    run("start\nForm_Click\n");
    EXPECT_EQ(bar().Left(), c.shaded) << c.left;
    run("Form2.Form_MouseUp 1 0 0 0\n");
    EXPECT_EQ(bar().Left(), c.restored) << c.left;
    run("close\n");
    // The bar is closed and the fixture rebuilt so the next case writes and starts from scratch.
    TearDown();
    SetUp();
  }
}

TEST_F(Shade, AnOddShadeModeUsesTheRightEdgeAndTheStripNeverRestores) {
  writeSettings({"[Options]", "WindowShadeMode=2"});
  // Mode 2 shades to the right edge even though the default left of 10 lies in the left half.
  run("start\nForm_Click\n");
  EXPECT_EQ(bar().Left(), 19200);
  EXPECT_EQ(module().WindowShade, 1);
  run("Form2.Form_MouseUp 1 0 0 0\n");
  EXPECT_EQ(module().WindowShade, 1);
  EXPECT_EQ(bar().Left(), 19200);
  // Only a direct ShadeToggle brings the bar back, to 2500 short of the right edge.
  run("call ShadeToggle\n");
  EXPECT_EQ(bar().Left(), 19200 - 2500);
}

TEST_F(Shade, ClicksDuringAnAnimationAreIgnored) {
  run("start\n");
  // Each "atyield" fires its event at that yield during the shade. A second Form_Click, a
  // background click and a section press all land mid-animation and change nothing.
  run("atyield 3 Form_Click\natyield 8 buttonBG_Click\natyield 12 sectionButton_MouseDown 0 1 0 0 "
      "0\nForm_Click\n");
  EXPECT_EQ(module().WindowShade, 1);
  EXPECT_EQ(bar().Top(), -4700);
}

TEST_F(Shade, NoCueAnywhereWithSoundOff) {
  writeSettings({"[Options]", "EnableSound=0"});
  const auto lines = run("start\nForm_Click\nForm_Click\n");
  // With sound off, no line in the whole run may start with "sound".
  for (const auto& line : lines) EXPECT_EQ(line.rfind("sound", 0), std::string::npos) << line;
}

TEST_F(Shade, ABarSavedShadedStartsShadedWithoutACue) {
  // Shading saves at once, so the close leaves a file saved in the shaded state.
  run("start\nForm_Click\nclose\n");
  restart();
  const auto lines = run("start\n");
  EXPECT_EQ(module().WindowShade, 1);
  EXPECT_EQ(bar().Top(), -4700);
  EXPECT_FALSE(contains(lines, cueLine("shade.wav")));
  // Starting shaded skips the cue, but sound stays enabled.
  EXPECT_EQ(module().EnableSound, 1);
  run("Form_Click\n");
  EXPECT_EQ(bar().Top(), 0);
}

TEST_F(Shade, ShadeAfterUseButNotOnControlClick) {
  writeSettings({"[Options]", "EnableShade=1", "[Buttons]",
                 "Button1=/bin/true\xFF"
                 "1\xFF\xFF\xFF"});
  // A press whose third argument is 2 runs the button without shading the bar.
  run("start\nbuttonObj_MouseDown 0 1 2 0 0\nbuttonObj_MouseUp 0 1 2 0 0\n");
  EXPECT_EQ(module().WindowShade, 0);
  // A plain press and release on the same button shades the bar afterwards, because EnableShade=1.
  run("buttonObj_MouseDown 0 1 0 0 0\nbuttonObj_MouseUp 0 1 0 0 0\n");
  EXPECT_EQ(module().WindowShade, 1);
}

} // namespace
} // namespace qb::testing_support
