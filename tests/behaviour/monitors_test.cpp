// The bar on a desktop of several monitors: it is arranged, shaded,
// restored and brought back on the monitor it stands on, and comes onto the
// primary one when that monitor is unplugged.

#include <sstream>

#include "bar_fixture.h"
#include "help/about.h"
#include "help/tour.h"
#include "options/frmoptions.h"
#include "platform/headless/driver.h"
#include "window/form2.h"

namespace qb::testing_support {
namespace {

// The primary monitor at 0, 0 and a second one of the same size to its right.
constexpr const char* kRightOfPrimary = "monitor 0 0 19200 14400 primary\nmonitor 19200 0 19200 14400\n";
// A second monitor to the left of the primary one, at negative coordinates.
constexpr const char* kLeftOfPrimary = "monitor 0 0 19200 14400 primary\nmonitor -19200 0 19200 14400\n";
// The primary one between two others.
constexpr const char* kBetweenTwo =
    "monitor -19200 0 19200 14400\nmonitor 0 0 19200 14400 primary\nmonitor 19200 0 19200 14400\n";
// A shorter second monitor to the right, its top edge level with the primary's.
constexpr const char* kShorterRight = "monitor 0 0 19200 14400 primary\nmonitor 19200 0 19200 9600\n";
// A shorter second monitor to the right, its bottom edge level with the primary's.
constexpr const char* kLowerRight = "monitor 0 0 19200 14400 primary\nmonitor 19200 4800 19200 9600\n";
// A smaller primary monitor, and a second one to its right.
constexpr const char* kSmallPrimary = "monitor 0 0 12000 9000 primary\nmonitor 12000 0 19200 14400\n";

constexpr const char* kStripUp = "Form2.Form_MouseUp 1 0 0 0\n";

class Monitors : public BarFixture {
protected:
  // Starts the bar of 2500 x 5000 twips at left, top on these monitors.
  void startOn(const std::string& monitors, double left, double top, int shadeMode = 1) {
    writeSettings({"[Options]", "WindowLeft=" + number(left), "WindowTop=" + number(top),
                   "WindowShadeMode=" + std::to_string(shadeMode)});
    run(monitors + "start\n");
  }

  // The same program folder on the same monitors, as the next start.
  void restartOn(const std::string& monitors) {
    run("close\n");
    restart();
    run(monitors + "start\n");
  }

  static std::string number(double value) {
    std::ostringstream text;
    text << value;
    return text.str();
  }

  static std::string trayClick(const char* message) {
    return std::string("frmTray.Form_MouseMove 0 0 ") + message + " 0\n";
  }

  bool saved(const std::string& line) {
    return readFile("Quillbay.ini").find(line + "\r\n") != std::string::npos;
  }

  void nextCase() {
    TearDown();
    SetUp();
  }
};

constexpr const char* kLeftUp = "514";
constexpr const char* kRightUp = "517";

TEST_F(Monitors, ABarOnAnyMonitorStaysWhereItIsAndOneOnNoneComesOntoThePrimary) {
  struct Case {
    const char* what;
    const char* monitors;
    double left;
    double arrangedLeft;
    double arrangedTop;
    double screenLeft;
  };
  for (const Case& c : {
           Case{"on the right-hand monitor", kRightOfPrimary, 25000, 25000, 3000, 19200},
           Case{"exactly at the desktop's right edge", kRightOfPrimary, 38400, 38400, 3000, 19200},
           Case{"beyond every monitor", kRightOfPrimary, 40000, 19200 - 2500 - 100, 100, 0},
           Case{"on a monitor at negative coordinates", kLeftOfPrimary, -10000, -10000, 3000, -19200},
           Case{"beyond a primary that is not at 0, 0",
                "monitor 0 0 19200 14400\nmonitor 19200 0 19200 14400 primary\n", 40000, 38400 - 2600, 100,
                19200},
       }) {
    startOn(c.monitors, c.left, 3000);
    EXPECT_EQ(bar().Left(), c.arrangedLeft) << c.what;
    EXPECT_EQ(bar().Top(), c.arrangedTop) << c.what;
    EXPECT_EQ(run("get Form1.Screen.Left\n"),
              std::vector<std::string>{"Form1.Screen.Left = " + number(c.screenLeft)})
        << c.what;
    // It comes back where it was left.
    restartOn(c.monitors);
    EXPECT_EQ(bar().Left(), c.arrangedLeft) << c.what;
    EXPECT_EQ(bar().Top(), c.arrangedTop) << c.what;
    nextCase();
  }
}

TEST_F(Monitors, TheSideShadeTakesTheEdgeBeyondWhichNoMonitorLies) {
  struct Case {
    const char* what;
    const char* monitors;
    double left;
    double top;
    double shadedLeft;
    double restoredLeft;
  };
  for (const Case& c : {
           // The left edge is in the left half, but the primary lies beyond it.
           Case{"the right-hand monitor", kRightOfPrimary, 25000, 3000, 38400, 38400 - 2500},
           Case{"the primary, another monitor to its right", kRightOfPrimary, 15000, 3000, -2500, 1},
           Case{"a monitor at negative coordinates", kLeftOfPrimary, -10000, 3000, -19200 - 2500, -19199},
           Case{"the primary, another monitor to its left", kLeftOfPrimary, 2000, 3000, 19200, 19200 - 2500},
           // Neither edge is free: the nearer one, by the half of the monitor.
           Case{"between two, in the left half", kBetweenTwo, 2000, 3000, -2500, 1},
           Case{"between two, in the right half", kBetweenTwo, 15000, 3000, 19200, 19200 - 2500},
           // Below the shorter monitor the right edge is free too.
           Case{"beside a shorter monitor, level with it", kShorterRight, 15000, 2000, -2500, 1},
           Case{"beside a shorter monitor, below it", kShorterRight, 15000, 11000, 19200, 19200 - 2500},
       }) {
    startOn(c.monitors, c.left, c.top);
    run("Form_Click\n");
    ASSERT_EQ(module().WindowShade, 1) << c.what;
    EXPECT_EQ(bar().Left(), c.shadedLeft) << c.what;
    // 15 twips of the strip show at the monitor's edge.
    const bool toLeft = c.shadedLeft < c.left;
    EXPECT_EQ(module().form2().Left(), toLeft ? c.shadedLeft + 2500 - 85 : c.shadedLeft - 15) << c.what;
    EXPECT_EQ(module().form2().Top(), c.top) << c.what;

    run(kStripUp);
    EXPECT_EQ(module().WindowShade, 0) << c.what;
    EXPECT_EQ(bar().Left(), c.restoredLeft) << c.what;
    EXPECT_EQ(bar().Top(), c.top) << c.what;
    EXPECT_FALSE(module().form2().Loaded()) << c.what;
    nextCase();
  }
}

TEST_F(Monitors, TheTopShadeRollsUpToTheTopOfItsMonitor) {
  struct Case {
    const char* what;
    const char* monitors;
    double left;
    double top;
    double shadedTop;
    double restoredTop;
  };
  for (const Case& c : {
           Case{"the right-hand monitor", kRightOfPrimary, 25000, 3000, -4700, 0},
           Case{"a lower monitor", kLowerRight, 25000, 6000, 4800 - 5000 + 300, 4800},
       }) {
    startOn(c.monitors, c.left, c.top, 0);
    run("Form_Click\n");
    EXPECT_EQ(bar().Top(), c.shadedTop) << c.what;
    EXPECT_EQ(bar().Left(), c.left) << c.what;
    run("Form_Click\n");
    EXPECT_EQ(bar().Top(), c.restoredTop) << c.what;
    EXPECT_EQ(bar().Left(), c.left) << c.what;
    nextCase();
  }
}

TEST_F(Monitors, ABarSavedShadedOnASecondMonitorStartsShadedThereAndRestoresThere) {
  struct Case {
    const char* what;
    const char* monitors;
    double left;
    double top;
    int mode;
    double shadedLeft;
    double shadedTop;
    double restoredLeft;
    double restoredTop;
  };
  for (const Case& c : {
           Case{"to the right", kRightOfPrimary, 25000, 3000, 1, 38400, 3000, 38400 - 2500, 3000},
           Case{"to the left at negative coordinates", kLeftOfPrimary, -10000, 3000, 1, -21700, 3000, -19199,
                3000},
           Case{"to the top of a lower monitor", kLowerRight, 25000, 6000, 0, 25000, 100, 25000, 4800},
       }) {
    startOn(c.monitors, c.left, c.top, c.mode);
    run("Form_Click\n");
    restartOn(c.monitors);
    ASSERT_EQ(module().WindowShade, 1) << c.what;
    EXPECT_EQ(bar().Left(), c.shadedLeft) << c.what;
    EXPECT_EQ(bar().Top(), c.shadedTop) << c.what;
    EXPECT_EQ(module().form2().Loaded(), c.mode == 1) << c.what;
    run(c.mode == 1 ? kStripUp : "Form_Click\n");
    EXPECT_EQ(module().WindowShade, 0) << c.what;
    EXPECT_EQ(bar().Left(), c.restoredLeft) << c.what;
    EXPECT_EQ(bar().Top(), c.restoredTop) << c.what;
    nextCase();
  }
}

TEST_F(Monitors, TheTrayBringsTheBarBackInsideItsOwnMonitor) {
  struct Case {
    const char* what;
    const char* monitors;
    double left;
    double top;
    int mode;
    bool shade; // shaded before the click
    const char* message;
    double left2;
    double top2;
  };
  for (const Case& c : {
           Case{"shown inside the right-hand monitor", kRightOfPrimary, 25000, 3000, 0, false, kLeftUp, 25000,
                3000},
           Case{"shown inside it, right click", kRightOfPrimary, 25000, 3000, 0, false, kRightUp, 25000,
                3000},
           Case{"sticking out of it, left click", kRightOfPrimary, 37000, 300, 0, false, kLeftUp, 37000, 0},
           Case{"sticking out of it, right click", kRightOfPrimary, 37000, 300, 0, false, kRightUp, 35900, 0},
           Case{"shaded to its right edge", kRightOfPrimary, 25000, 3000, 1, true, kLeftUp, 35900, 3000},
           Case{"shaded to the left edge at negative coordinates", kLeftOfPrimary, -10000, 3000, 1, true,
                kRightUp, -19199, 3000},
           Case{"shaded to the top of a lower monitor", kLowerRight, 25000, 6000, 0, true, kLeftUp, 25000,
                4800},
       }) {
    startOn(c.monitors, c.left, c.top, c.mode);
    if (c.shade) run("Form_Click\n");
    const auto lines = run(trayClick(c.message));
    EXPECT_EQ(contains(lines, cueLine("shade.wav")), c.shade || c.left == 37000) << c.what;
    EXPECT_EQ(module().WindowShade, 0) << c.what;
    EXPECT_EQ(bar().Left(), c.left2) << c.what;
    EXPECT_EQ(bar().Top(), c.top2) << c.what;
    nextCase();
  }
}

TEST_F(Monitors, ABarWhoseMonitorIsUnpluggedComesOntoThePrimaryAtTheSamePlace) {
  struct Case {
    const char* what;
    const char* monitors;
    double left;
    double top;
    int mode;
    bool shade;
    const char* unplug;
    double left2;
    double top2;
  };
  // Halfway across the room the monitor leaves a bar: halfway across the
  // primary's, whatever its size.
  for (const Case& c : {
           Case{"shown", kSmallPrimary, 12000 + 8350, 4700, 1, false, "12000 0", 4750, 2000},
           Case{"shaded to the side", kSmallPrimary, 12000 + 8350, 4700, 1, true, "12000 0", 12000 - 2500,
                2000},
           Case{"shaded to the top", kSmallPrimary, 12000 + 8350, 4700, 0, true, "12000 0", 4750, 0},
           Case{"shown at negative coordinates", kLeftOfPrimary, -19200 + 8350, 4700, 1, false, "-19200 0",
                8350, 4700},
           Case{"the primary unplugged", kRightOfPrimary, 5000, 3000, 1, false, "0 0", 24200, 3000},
           Case{"another monitor unplugged", kBetweenTwo, 19200 + 5000, 3000, 1, false, "-19200 0", 24200,
                3000},
       }) {
    // A drive, so that the eject button has one to show when the bar comes back.
    startOn(std::string("drive a 2\n") + c.monitors, c.left, c.top, c.mode);
    if (c.shade) run("Form_Click\n");
    run(std::string("unplug ") + c.unplug + "\n");
    EXPECT_EQ(module().WindowShade, 0) << c.what;
    EXPECT_FALSE(module().form2().Loaded()) << c.what;
    EXPECT_TRUE(bar().MinBut().Enabled()) << c.what;
    EXPECT_EQ(bar().Left(), c.left2) << c.what;
    EXPECT_EQ(bar().Top(), c.top2) << c.what;
    if (c.left2 != c.left) {
      EXPECT_TRUE(saved("WindowLeft=" + number(c.left2))) << c.what;
    }
    nextCase();
  }
}

TEST_F(Monitors, AMonitorUnpluggedWhileTheBarSlidesMovesItOnceTheShadeEnds) {
  startOn(kRightOfPrimary, 25000, 3000);
  run("atyield 12 unplug 19200 0\nForm_Click\n");
  EXPECT_EQ(module().ShadeBusy, 0);
  EXPECT_EQ(module().WindowShade, 0);
  EXPECT_FALSE(module().form2().Loaded());
  // Restored at the right edge of the monitor that went, so at the primary's.
  EXPECT_EQ(bar().Left(), 19200 - 2500);
  EXPECT_EQ(bar().Top(), 3000);
  // A monitor plugged in later moves nothing.
  run("monitor 19200 0 19200 14400\n");
  EXPECT_EQ(bar().Left(), 19200 - 2500);
}

TEST_F(Monitors, OneScreenStaysTheScreenOfScreenAndMonitorsAreSetUpAsScriptsSayOrRefused) {
  run("screen 24000 18000\nmonitor 24000 0 19200 14400\nstart\n");
  EXPECT_EQ(run("get Screen.Width\nget Form1.Screen.Width\n"),
            (std::vector<std::string>{"Screen.Width = 19200", "Form1.Screen.Width = 19200"}));
  // Setting the primary screen's size keeps the other monitors.
  run("monitor 0 0 19200 14400 primary\nset Screen.Width 24000\n");
  EXPECT_EQ(module().forms.screens().all().size(), 2u);
  EXPECT_EQ(module().forms.screens().primary().area.Width, 24000);

  struct Case {
    const char* line;
    const char* reason;
  };
  for (const Case& c : {
           Case{"monitor 0 0 100", "monitor takes X Y WIDTH HEIGHT [primary]"},
           Case{"monitor 0 0 100 0", "a monitor has a width and a height"},
           Case{"monitor 0 0 100 100 main", "monitor takes primary or nothing last"},
           Case{"unplug 5 5", "no monitor other than the last one has its corner at 5, 5"},
           Case{"unplug 0 0", "no monitor other than the last one has its corner at 0, 0"},
           Case{"get Form1.Screen.Right", "Form1 has no control Screen"},
           Case{"set Form1.Screen.Left 5",
                "Form1.Screen.Left is the monitor the form stands on: set the monitors instead"},
       }) {
    std::ostringstream out, errors;
    ScriptDriver driver(out, errors);
    std::istringstream script(std::string("start\n") + c.line + "\n");
    EXPECT_EQ(driver.run(script), 2) << c.line;
    EXPECT_EQ(errors.str(), std::string("line 2: ") + c.reason + "\n") << c.line;
  }
}

TEST_F(Monitors, TheHelpWindowsAndTheOptionsPanelOpenOnTheBarsMonitor) {
  struct Case {
    const char* what;
    const char* monitors;
    double left;
    ScreenRect monitor;
    bool panelOnLeft;
  };
  for (const Case& c : {
           Case{"the primary monitor", kRightOfPrimary, 2000, {0, 0, 19200, 14400}, false},
           // 2000 twips into the right-hand monitor: the panel still opens to the right.
           Case{"near the left edge of the right-hand monitor",
                kRightOfPrimary,
                21200,
                {19200, 0, 19200, 14400},
                false},
           Case{
               "further into the right-hand monitor", kRightOfPrimary, 25000, {19200, 0, 19200, 14400}, true},
           Case{
               "a monitor at negative coordinates", kLeftOfPrimary, -17200, {-19200, 0, 19200, 14400}, false},
       }) {
    startOn(c.monitors, c.left, 3000);
    run("aButton_Click\n");
    const Form& about = module().about();
    // Centred as if 5500 twips high.
    EXPECT_EQ(about.Left(), c.monitor.Left + (c.monitor.Width - about.Width()) / 2) << c.what;
    EXPECT_EQ(about.Top(), c.monitor.Top + (c.monitor.Height - 5500) / 2) << c.what;
    run("frmAbout.Command3_Click\n");
    const Form& tour = module().tour();
    EXPECT_EQ(tour.Left(), c.monitor.Left + (c.monitor.Width - tour.Width()) / 2) << c.what;
    run("frmTour.Form_KeyDown 27 0\nfrmAbout.Form_KeyDown 27 0\n");

    run("oButton_Click\n");
    const Form& panel = module().optionsPanel();
    EXPECT_EQ(panel.Left() < bar().Left(), c.panelOnLeft) << c.what;
    nextCase();
  }
}

} // namespace
} // namespace qb::testing_support
