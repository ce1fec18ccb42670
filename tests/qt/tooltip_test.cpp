// Tooltips in the real window: the mouse resting on a control of the bar
// shows its tip, also while the user works in another window.

#include <QTest>
#include <QToolTip>
#include <QWindow>
#include <gtest/gtest.h>
#include <string>

#include "fixtures.h"
#include "headless_bar.h"

namespace qb {
namespace {

using testing::pumpEvents;

// Colours on, so that the background area shows; the system buttons on.
constexpr const char* kSettings = "[Options]\nEnableSound=0\nEnableColors=1\nEnableSystemButtons=1\n"
                                  "WindowLeft=1500\nWindowTop=1500\nWindowWidth=2500\nWindowHeight=5000\n"
                                  "SectionNum=1\nSection1Name=Tools\n[Buttons]\n"
                                  "Button1=/usr/bin/env\xFF"
                                  "1\xFF"
                                  "Shows the environment\xFF"
                                  "env\xFF\n";

class Tooltips : public testing::HeadlessBar {
protected:
  Tooltips() : HeadlessBar(kSettings) {}

  // The tip shown after the mouse came to rest at `where` in the window.
  std::string tipAt(QPoint where) {
    QToolTip::hideText();
    if (!QTest::qWaitFor([] { return !QToolTip::isVisible(); }, 3000)) return "(the last tip stays)";
    QTest::mouseMove(window().windowHandle(), QPoint(where.x(), 0));
    QTest::mouseMove(window().windowHandle(), where);
    return QTest::qWaitFor([] { return QToolTip::isVisible(); }, 3000) ? QToolTip::text().toStdString()
                                                                       : std::string();
  }
};

TEST_F(Tooltips, EveryControlWithATipShowsItWhileAnotherWindowIsActive) {
  QWidget other;
  other.setGeometry(400, 400, 100, 100);
  other.show();
  other.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
  ASSERT_FALSE(window().isActiveWindow());

  struct Case {
    const char* control;
    int index;
    const char* tip;
  };
  for (const Case& c :
       {Case{"oButton", -1, " Options "}, Case{"aButton", -1, " About Box and Help "},
        // The bar has no drive to eject: the button is disabled, and still
        // says why.
        Case{"MinBut", -1, "No drive to eject: plug one in and it shows here."},
        Case{"reOrgBut", -1, "Click to make buttons movable (to arrange them) and click again when done"},
        Case{"buttonLogoff", -1, "Log Off"}, Case{"buttonShutdown", -1, "Force Shut Down Computer"},
        Case{"buttonRestart", -1, "Force Restart Computer"}, Case{"buttonObj", 0, "Shows the environment"},
        Case{"buttonBG", -1, "Right-click to change color"}}) {
    QWidget& shown = widget(c.control, c.index);
    ASSERT_TRUE(shown.isVisibleTo(&window())) << c.control;
    // Low in the background area, clear of the buttons on it.
    const QPoint inside = c.index < 0 && std::string(c.control) == "buttonBG"
                              ? QPoint(shown.width() / 2, shown.height() - 8)
                              : shown.rect().center();
    EXPECT_EQ(tipAt(shown.mapTo(&window(), inside)), c.tip) << c.control;
  }
  QToolTip::hideText();
  EXPECT_FALSE(widget("MinBut", -1).isEnabled());
}

} // namespace
} // namespace qb
