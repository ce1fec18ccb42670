// The desktop's monitors and the monitor a window stands on.

#include <gtest/gtest.h>

#include "platform/forms.h"
#include "platform/screens.h"

namespace qb {
namespace {

// A primary monitor at 0, 0, a shorter one to its right and one to its left
// at negative coordinates.
Screens threeMonitors() {
  Screens screens;
  // Rects read left, top, width, height: monitor 3's right edge is 19200 + 15360 = 34560, and its
  // bottom is 9600 against the others' 14400.
  screens.set({Monitor{1, {-19200, 0, 19200, 14400}, false}, Monitor{2, {0, 0, 19200, 14400}, true},
               Monitor{3, {19200, 0, 15360, 9600}, false}});
  return screens;
}

// The centre decides first. In {17950, 3000, 2500, 5000} the centre x is 17950 + 1250 = 19200,
// monitor 3's left edge, so a shared edge goes to the right-hand monitor. A centre on no monitor
// goes to the one the window overlaps or touches, and one twip clear of all falls back to the
// primary.
TEST(Screens, AWindowStandsOnTheMonitorOfItsCentreElseTheNearestItMeetsElseThePrimary) {
  const Screens screens = threeMonitors();
  struct Case {
    const char* what;
    ScreenRect window;
    int monitor;
  };
  for (const Case& c : {
           Case{"inside the right-hand one", {25000, 3000, 2500, 5000}, 3},
           Case{"across an edge, centre on the left", {17000, 3000, 2500, 5000}, 2},
           Case{"its centre on the shared edge", {17950, 3000, 2500, 5000}, 3},
           Case{"at negative coordinates", {-10000, 3000, 2500, 5000}, 1},
           Case{"shaded beyond the right edge, touching it", {34560, 3000, 2500, 5000}, 3},
           Case{"shaded beyond the left edge, touching it", {-21700, 3000, 2500, 5000}, 1},
           Case{"shaded to the top, its bottom on the monitor", {25000, -4700, 2500, 5000}, 3},
           Case{"below the short one, centre on nothing", {25000, 9000, 2500, 5000}, 3},
           Case{"far beyond every edge", {60000, 3000, 2500, 5000}, 2},
           Case{"one twip away from the right edge", {34561, 3000, 2500, 5000}, 2},
       }) {
    EXPECT_EQ(screens.of(c.window).id, c.monitor) << c.what;
  }
}

// Only the first monitor marked primary keeps the mark, as find(6) shows, and with no mark the
// first listed becomes primary. An empty list leaves the last list in place, so two monitors
// remain and 5 is gone.
TEST(Screens, TheFirstMarkedPrimaryIsThePrimaryElseTheFirst) {
  Screens screens;
  screens.set({Monitor{4, {0, 0, 100, 100}, false}, Monitor{5, {100, 0, 100, 100}, true},
               Monitor{6, {200, 0, 100, 100}, true}});
  EXPECT_EQ(screens.primary().id, 5);
  EXPECT_FALSE(screens.find(6)->primary);
  screens.set({Monitor{7, {0, 0, 100, 100}, false}, Monitor{8, {100, 0, 100, 100}, false}});
  EXPECT_EQ(screens.primary().id, 7);
  // A desktop always has a screen.
  screens.set({});
  EXPECT_EQ(screens.all().size(), 2u);
  EXPECT_EQ(screens.find(5), nullptr);
}

// A touched edge with no shared area does not count here. At 19200, 9600 the window only touches
// monitor 2's right edge and monitor 3's bottom.
TEST(Screens, OnlyAreaCountsAsBeingOnAMonitor) {
  const Screens screens = threeMonitors();
  EXPECT_TRUE(screens.onAnyMonitor({34000, 3000, 2500, 5000}));
  // Touching the right edge, or below the short monitor, is on none.
  EXPECT_FALSE(screens.onAnyMonitor({34560, 3000, 2500, 5000}));
  EXPECT_FALSE(screens.onAnyMonitor({19200, 9600, 2500, 5000}));
}

// Forms start with one monitor 19200 wide. screensChanged gets the monitors as they were before
// each change, so setMonitors reports 1 and setScreen then reports the 3 just set.
TEST(Screens, FormsTellTheirChangesWithTheMonitorsBefore) {
  Forms forms;
  EXPECT_EQ(forms.screenWidth(), 19200);
  std::vector<std::size_t> counts;
  forms.screensChanged = [&](const Screens& before) { counts.push_back(before.all().size()); };
  forms.setMonitors(threeMonitors().all());
  forms.setScreen(24000, 18000);
  EXPECT_EQ(counts, (std::vector<std::size_t>{1, 3}));
  EXPECT_EQ(forms.screenWidth(), 24000);
  EXPECT_EQ(forms.screenHeight(), 18000);
}

} // namespace
} // namespace qb
