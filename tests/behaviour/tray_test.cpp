// The tray icon: added at start, removed at exit, and a left or right click
// on it brings the bar back.

#include "bar_fixture.h"
#include "window/form2.h"
#include "window/frmtray.h"

namespace qb::testing_support {
namespace {

using Tray = BarFixture;

constexpr const char* kLeftUp = "514";
constexpr const char* kRightUp = "517";

std::string mouseMove(const std::string& message) {
  return "frmTray.Form_MouseMove 0 0 " + message + " 0\n";
}

std::size_t indexOf(const std::vector<std::string>& lines, const std::string& line) {
  return static_cast<std::size_t>(std::find(lines.begin(), lines.end(), line) - lines.begin());
}

TEST_F(Tray, TheIconComesBeforeTheBarIsShownAndGoesAtExit) {
  const auto started = run("start\n");
  const std::string added = R"(tray add 1 7 512 "Ostra Quillbay")";
  ASSERT_TRUE(contains(started, added));
  EXPECT_LT(indexOf(started, "load frmTray"), indexOf(started, added));
  EXPECT_LT(indexOf(started, added), indexOf(started, "show Form1"));
  EXPECT_TRUE(module().tray().Loaded());
  EXPECT_FALSE(module().tray().Visible());
  EXPECT_TRUE(module().tray().scalePixels());

  const TrayIconData& record = module().tray().iconData();
  EXPECT_EQ(std::string(record.szTip.begin(), record.szTip.end()),
            std::string("Ostra Quillbay") + '\0' + std::string(64 - 15, ' '));

  const auto closed = run("close\n");
  const std::string removed = R"(tray delete 1 7 512 "Ostra Quillbay")";
  ASSERT_TRUE(contains(closed, removed));
  EXPECT_LT(indexOf(closed, removed), indexOf(closed, "unload frmTray"));
  EXPECT_LT(indexOf(closed, "unload frmTray"), indexOf(closed, "end"));
}

TEST_F(Tray, AClickOnAShownBarOnlyShowsItAgain) {
  run("start\ntrace on move\n");
  for (const char* message : {kLeftUp, kRightUp}) {
    EXPECT_TRUE(run(mouseMove(message)).empty()) << message;
    EXPECT_EQ(module().WindowShade, 0);
    EXPECT_TRUE(bar().Visible());
  }
}

TEST_F(Tray, AHiddenBarComesBackWithABleep) {
  run("start\n");
  const std::string bleep = cueLine("bleep.wav");
  for (const char* message : {kLeftUp, kRightUp}) {
    run("set Form1.Visible False\nset Form1.WindowState 1\n");
    const auto lines = run(mouseMove(message));
    EXPECT_EQ(lines, (std::vector<std::string>{bleep, "show Form1"})) << message;
    EXPECT_TRUE(bar().Visible());
    EXPECT_EQ(bar().WindowState(), 0);
  }
  // No cue for a bar that is already shown.
  EXPECT_FALSE(contains(run(mouseMove(kLeftUp)), bleep));
}

TEST_F(Tray, EitherClickRestoresAShadedBarInsideTheScreen) {
  struct Case {
    const char* name;
    int mode;
    double left; // before the shade
    double restoredLeft;
    double restoredTop;
  };
  const Case cases[] = {
      {"top", 0, 10, 10, 0},
      {"left", 1, 10, 1, 10},
      {"right", 1, 15000, 19200 - 2500, 10},
  };
  for (const Case& c : cases) {
    for (const char* message : {kLeftUp, kRightUp}) {
      restart();
      // A drive, so that the eject button has one to show when it comes back.
      run("drive a 2\nstart\nset WindowShadeMode " + std::to_string(c.mode) +
          "\nset Form1.Top 10\nset Form1.Left " + std::to_string(c.left) + "\nForm_Click\n");
      ASSERT_EQ(module().WindowShade, 1) << c.name;
      const auto lines = run(mouseMove(message));
      EXPECT_TRUE(contains(lines, cueLine("shade.wav"))) << c.name << message;
      EXPECT_EQ(module().WindowShade, 0) << c.name << message;
      EXPECT_EQ(bar().Left(), c.restoredLeft) << c.name << message;
      EXPECT_EQ(bar().Top(), c.restoredTop) << c.name << message;
      EXPECT_FALSE(module().form2().Loaded()) << c.name << message;
      EXPECT_TRUE(bar().MinBut().Enabled()) << c.name << message;
    }
  }
}

TEST_F(Tray, PressesMovesDoubleClicksAndTheMiddleButtonDoNothing) {
  run("start\nForm_Click\nset Form1.Visible False\n");
  for (const char* message : {"512", "513", "515", "516", "518", "519", "520", "0", "-1", "99999999999"}) {
    EXPECT_TRUE(run(mouseMove(message)).empty()) << message;
    EXPECT_EQ(module().WindowShade, 1) << message;
    EXPECT_FALSE(bar().Visible()) << message;
  }
}

TEST_F(Tray, ABarStickingOutOnTheRightIsPulledInOnlyByARightClick) {
  struct Case {
    const char* message;
    double left;
  };
  // Top mode, the bar inside the screen but for its right part.
  for (const Case& c : {Case{kLeftUp, 17500}, Case{kRightUp, 19200 - 2500}}) {
    restart();
    run("start\nset Form1.Left 17500\nset Form1.Top 300\n");
    run(mouseMove(c.message));
    EXPECT_EQ(bar().Top(), 0) << c.message; // went through the restore from the top
    EXPECT_EQ(bar().Left(), c.left) << c.message;
    EXPECT_EQ(module().WindowShade, 0);
  }
}

TEST_F(Tray, ABarBeyondAnEdgeComesBackInside) {
  struct Case {
    const char* message;
    double left;
    double restoredLeft;
    double restoredTop;
  };
  const Case cases[] = {
      // The restore lays the bar out, which brings a bar beyond the right
      // edge back 100 twips inside it; a bar beyond the left edge is pulled
      // in to 1 twip from it.
      {kLeftUp, 30000, 19200 - 2500 - 100, 100},
      {kRightUp, 30000, 19200 - 2500 - 100, 100},
      {kLeftUp, -5000, 1, 0},
      {kRightUp, -5000, 1, 0},
  };
  for (const Case& c : cases) {
    restart();
    run("start\nset Form1.Left " + std::to_string(c.left) + "\n");
    run(mouseMove(c.message));
    EXPECT_EQ(bar().Left(), c.restoredLeft) << c.message << " " << c.left;
    EXPECT_EQ(bar().Top(), c.restoredTop) << c.message << " " << c.left;
    EXPECT_EQ(module().WindowShade, 0);
  }
}

TEST_F(Tray, ASecondMessageDuringTheRestoreIsIgnored) {
  run("start\nForm_Click\n");
  const auto lines = run("atyield 3 get frmTray.TrayBusy\natyield 4 " + mouseMove(kRightUp) + "atyield 5 " +
                         mouseMove(kLeftUp) + "atyield 6 call frmTray.BringBack\n" + mouseMove(kLeftUp) +
                         "get frmTray.TrayBusy\n");
  EXPECT_TRUE(contains(lines, "frmTray.TrayBusy = True"));
  EXPECT_EQ(std::count(lines.begin(), lines.end(), cueLine("shade.wav")), 1);
  EXPECT_EQ(lines.back(), "frmTray.TrayBusy = False");
  EXPECT_EQ(module().WindowShade, 0);
  EXPECT_EQ(bar().Top(), 0);
}

TEST_F(Tray, AnotherCopyStartingBringsBackAHiddenShadedBarAsALeftClickDoes) {
  run("start\nset WindowShadeMode 1\nset Form1.Left 15000\nForm_Click\nset Form1.Visible False\n");
  ASSERT_EQ(module().WindowShade, 1);
  // A request for another window's title leaves the bar alone.
  EXPECT_TRUE(run("call ActivatedByLaterCopy \"Other\"\n").empty());
  const auto lines = run("call ActivatedByLaterCopy \"Ostra Quillbay\"\n");
  EXPECT_EQ(lines.front(), cueLine("bleep.wav"));
  EXPECT_TRUE(bar().Visible());
  EXPECT_EQ(module().WindowShade, 0);
  EXPECT_EQ(bar().Left(), 19200 - 2500);
}

TEST_F(Tray, ALaterCopyDuringStartUpChangesNothing) {
  // Before the icon is loaded the bar is about to be shown anyway.
  const auto starting = run("atyield 1 call ActivatedByLaterCopy \"Ostra Quillbay\"\nstart\n");
  EXPECT_FALSE(contains(starting, cueLine("bleep.wav")));
  EXPECT_TRUE(bar().Visible());
}

} // namespace
} // namespace qb::testing_support
