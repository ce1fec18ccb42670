// The shade in the real windows: a window whose rectangle leaves the screen
// loses its frame and stands exactly where the program puts it, shown all
// along in the one native window, with the model's Left and Top untouched.

#include <QApplication>
#include <QScreen>
#include <QTest>
#include <cstdint>
#include <gtest/gtest.h>
#include <memory>
#include <sstream>

#include "bar/form1.h"
#include "fixtures.h"
#include "headless_bar.h"
#include "platform/headless/headless_platform.h"
#include "platform/qt/face.h"
#include "settings/module1.h"
#include "window/form2.h"
#include "window_checks.h"

namespace qb {
namespace {

using testing::pumpEvents;
using testing::TempFolder;

// After this the face takes a position the window reports as the user's.
constexpr int kWindowSystemAnswerMilliseconds = 1600;

// The bar at 100, 100 pixels, 2500 x 5000 twips, with two buttons.
constexpr const char* kSettings = "[Options]\nEnableSound=0\nWindowLeft=1500\nWindowTop=1500\n"
                                  "WindowWidth=2500\nWindowHeight=5000\nSectionNum=1\nSection1Name=Tools\n"
                                  "[Buttons]\nButton1=/usr/bin/env\xFF"
                                  "1\xFF"
                                  "env\xFF"
                                  "env\xFF\nButton2=/bin/sh\xFF"
                                  "1\xFF"
                                  "sh\xFF"
                                  "sh\xFF\n";

class Shade : public testing::HeadlessBar {
protected:
  Shade() : HeadlessBar(kSettings) {
    frame = QPoint(window().geometry().topLeft() - window().frameGeometry().topLeft());
    frameBottom = window().frameGeometry().bottom() - window().geometry().bottom();
    inside = window().size();
  }

  // No frame is drawn around a window the program places beyond the edge.
  static bool frameless(const QWidget& window) {
    return window.windowFlags().testFlag(Qt::FramelessWindowHint);
  }
  double screenWidth() const { return module->forms.screenWidth(); }
  double screenHeight() const { return module->forms.screenHeight(); }

  // The inside's corner within the frame, the frame's lower edge and the
  // inside's size, as the window was framed.
  QPoint frame;
  int frameBottom = 0;
  QSize inside;
};

TEST_F(Shade, OnlyWindowsLeavingTheScreenLoseTheirFrame) {
  struct Case {
    const char* where;
    double left;
    double top;
    bool frameless;
  };
  const double sw = screenWidth();
  const double sh = screenHeight();
  // One after another, so that each case also takes the last one's hint away
  // or gives it.
  for (const Case& c :
       {Case{"shown", 1500, 1500, false}, Case{"shaded to the top", 1500, -4700, true},
        Case{"back at the top edge", 1500, 0, false}, Case{"past the right edge", sw, 0, true},
        Case{"flush with the right edge", sw - 2500, 0, false}, Case{"past the left edge", -2500, 0, true},
        Case{"one twip from the left", 1, 0, false}, Case{"half below the bottom", 1500, sh - 2500, true},
        Case{"shown again", 3000, 1500, false}}) {
    form().setLeft(c.left);
    form().setTop(c.top);
    pumpEvents();
    EXPECT_EQ(frameless(window()), c.frameless) << c.where;
    EXPECT_TRUE(window().isVisible()) << c.where;
    // The inside stays where the frame holds it, frame drawn or not.
    const QPoint outer(static_cast<int>(std::lround(c.left / 15)), static_cast<int>(std::lround(c.top / 15)));
    EXPECT_EQ(window().geometry().topLeft(), outer + frame) << c.where;
    EXPECT_EQ(window().size(), inside) << c.where;
    EXPECT_EQ(form().Left(), c.left) << c.where;
    EXPECT_EQ(form().Top(), c.top) << c.where;
  }
}

TEST_F(Shade, ShadeToTheTopLeavesTheBottomOnScreenAndComesBack) {
  module->WindowShadeMode = 0;
  module->ShadeToggle();
  pumpEvents();
  EXPECT_EQ(module->WindowShade, 1);
  EXPECT_EQ(form().Top(), -5000 + 300);
  EXPECT_TRUE(frameless(window()));
  EXPECT_TRUE(window().isVisible());
  EXPECT_TRUE(window().windowFlags().testFlag(Qt::WindowStaysOnTopHint));
  // 300 twips of the outer rectangle, 20 pixels down from the top edge:
  // the inside shows down to where the frame's lower edge would begin.
  EXPECT_EQ(window().geometry().bottom() + 1, 20 - frameBottom);

  module->ShadeToggle();
  pumpEvents();
  EXPECT_EQ(module->WindowShade, 0);
  EXPECT_EQ(form().Top(), 0);
  EXPECT_FALSE(frameless(window()));
  EXPECT_TRUE(window().isVisible());
  EXPECT_FALSE(window().windowFlags().testFlag(Qt::WindowStaysOnTopHint));
  EXPECT_EQ(window().frameGeometry().topLeft(), QPoint(100, 0));
}

TEST_F(Shade, ShadeToTheSideLeavesOnlyTheStripAtTheEdge) {
  struct Case {
    const char* side;
    double left;
    // Where the bar and the strip stand in pixels once shaded, and where
    // the bar comes back to.
    int shadedBarLeft;
    int stripLeft;
    double restoredLeft;
  };
  const double sw = screenWidth();
  const int swPixels = static_cast<int>(std::lround(sw / 15));
  // The strip is 100 twips (7 pixels) wide and shows 15 twips (1 pixel).
  for (const Case& c :
       {Case{"left", 1500, -167, -6, 1}, Case{"right", sw - 4000, swPixels, swPixels - 1, sw - 2500}}) {
    form().setLeft(c.left);
    module->WindowShadeMode = 1;
    module->ShadeToggle();
    pumpEvents();
    ASSERT_EQ(module->WindowShade, 1) << c.side;
    EXPECT_EQ(window().geometry().left(), c.shadedBarLeft + frame.x()) << c.side;
    EXPECT_TRUE(frameless(window())) << c.side;
    EXPECT_TRUE(window().isVisible()) << c.side;
    QWidget* strip = face->windowOf(module->form2());
    ASSERT_NE(strip, nullptr) << c.side;
    EXPECT_TRUE(strip->isVisible()) << c.side;
    EXPECT_TRUE(frameless(*strip)) << c.side;
    EXPECT_EQ(strip->frameGeometry(), QRect(c.stripLeft, 100, 7, 333)) << c.side;

    module->ShadeToggle();
    pumpEvents();
    EXPECT_EQ(module->WindowShade, 0) << c.side;
    EXPECT_EQ(face->windowOf(module->form2()), nullptr) << c.side;
    EXPECT_EQ(form().Left(), c.restoredLeft) << c.side;
    EXPECT_FALSE(frameless(window())) << c.side;
    EXPECT_TRUE(window().isVisible()) << c.side;
  }
}

TEST_F(Shade, ShadeAndRestoreMoveTheOneWindowWithoutHidingIt) {
  struct Case {
    const char* how;
    std::int16_t mode;
    double left;
  };
  const double sw = screenWidth();
  for (const Case& c :
       {Case{"to the top", 0, 1500}, Case{"to the left", 1, 1500}, Case{"to the right", 1, sw - 4000}}) {
    form().setLeft(c.left);
    pumpEvents();
    const WId native = window().winId();
    testing::VisibilityLog shown(&window());
    module->WindowShadeMode = c.mode;
    module->ShadeToggle();
    pumpEvents();
    ASSERT_EQ(module->WindowShade, 1) << c.how;
    EXPECT_EQ(window().winId(), native) << c.how << ": shaded";
    module->ShadeToggle();
    pumpEvents();
    ASSERT_EQ(module->WindowShade, 0) << c.how;
    EXPECT_EQ(window().winId(), native) << c.how << ": restored";
    EXPECT_EQ(shown.hides, 0) << c.how;
    EXPECT_EQ(shown.shows, 0) << c.how;
  }
}

TEST_F(Shade, PositionsTheWindowSystemImposesAreNotTheUsersMoves) {
  struct Case {
    const char* what;
    double top;
    QPoint imposed;
    // Waits until the placement is long past before the window is moved.
    bool late;
    // Where the window's frame stands (or would stand) then: a window
    // manager has the last word on a window it frames, the program on one
    // it places beyond the edge.
    QPoint shown;
  };
  for (const Case& c :
       {Case{"a window manager puts a placed bar elsewhere", 1500, QPoint(215, 130), false, QPoint(215, 130)},
        Case{"no one else moves a bar placed beyond the edge", -4700, QPoint(200, 0), true,
             QPoint(200, -313)}}) {
    form().setLeft(3000);
    form().setTop(c.top);
    if (c.late) QTest::qWait(kWindowSystemAnswerMilliseconds);
    window().move(c.imposed);
    pumpEvents();
    EXPECT_EQ(window().geometry().topLeft(), c.shown + frame) << c.what;
    EXPECT_EQ(form().Left(), 3000) << c.what;
    EXPECT_EQ(form().Top(), c.top) << c.what;
  }
}

} // namespace
} // namespace qb
