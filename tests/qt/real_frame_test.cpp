// The bar's frame on a real display (tests/x11/on_display.sh runs these
// under a window manager or none; on the offscreen platform they skip): the
// window manager's frame comes around the inside the layout expects, so
// that the bottom row stays whole, and the shade still leaves its strip,
// moving the one native window, never unmapped.

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include <cstdint>
#include <gtest/gtest.h>
#include <string>
#include <xcb/xcb.h>

#include "fixtures.h"
#include "headless_bar.h"
#include "window/form2.h"

namespace qb {
namespace {

using testing::pumpEvents;

// The bar at 100, 100 pixels, 2500 x 5000 twips (167 x 333 pixels).
constexpr const char* kSettings = "[Options]\nEnableSound=0\nEnableSystemButtons=1\nWindowLeft=1500\n"
                                  "WindowTop=1500\nWindowWidth=2500\nWindowHeight=5000\nSectionNum=1\n"
                                  "Section1Name=Tools\n[Buttons]\nButton1=/usr/bin/env\xFF"
                                  "1\xFF"
                                  "env\xFF"
                                  "env\xFF\n";

// The frame the layout allows for, in pixels at 96 dpi.
constexpr int kAllowedFrameWidth = 8;
constexpr int kAllowedFrameHeight = 22;

std::string windowManager() {
  return qEnvironmentVariable("QUILLBAY_TEST_WINDOW_MANAGER", QStringLiteral("none")).toStdString();
}

// How often the X server mapped and unmapped one window.
class MapLog final : public QAbstractNativeEventFilter {
public:
  explicit MapLog(WId window) : window_(static_cast<xcb_window_t>(window)) {
    QCoreApplication::instance()->installNativeEventFilter(this);
  }
  ~MapLog() override { QCoreApplication::instance()->removeNativeEventFilter(this); }
  MapLog(const MapLog&) = delete;
  MapLog& operator=(const MapLog&) = delete;

  bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) override {
    if (eventType != "xcb_generic_event_t") return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    const int type = event->response_type & ~0x80;
    if (type == XCB_UNMAP_NOTIFY &&
        reinterpret_cast<const xcb_unmap_notify_event_t*>(event)->window == window_)
      ++unmaps;
    if (type == XCB_MAP_NOTIFY && reinterpret_cast<const xcb_map_notify_event_t*>(event)->window == window_)
      ++maps;
    return false;
  }

  int unmaps = 0;
  int maps = 0;

private:
  xcb_window_t window_;
};

class RealDisplay : public testing::HeadlessBar {
protected:
  RealDisplay() : HeadlessBar(kSettings) {}

  void SetUp() override {
    if (QGuiApplication::platformName() == QLatin1String("offscreen"))
      GTEST_SKIP() << "needs a real display: tests/x11/on_display.sh";
    ASSERT_EQ(face->twipsPerPixel(), 15);
    if (windowManager() != "none") {
      ASSERT_TRUE(QTest::qWaitFor([this] { return frame().width() > 0 && frame().height() > 0; }, 10000))
          << "the window manager framed no window";
    }
    settle();
  }

  // What the frame adds to the inside, in pixels.
  QSize frame() { return window().frameGeometry().size() - window().size(); }

  // Until the window system has answered every placement.
  static void settle() {
    QTest::qWait(600);
    pumpEvents();
  }

  void expectTheBottomRowInside(const char* when) {
    const QRect inside = window().rect();
    for (const char* name : {"MinBut", "reOrgBut", "buttonLogoff", "buttonShutdown", "buttonRestart"}) {
      QWidget& button = widget(name);
      EXPECT_TRUE(button.isVisibleTo(&window())) << name << " " << when;
      EXPECT_TRUE(inside.contains(button.geometry()))
          << name << " " << when << ": inside " << inside.width() << " x " << inside.height()
          << ", button at " << button.geometry().bottom();
    }
  }
};

TEST_F(RealDisplay, TheFrameComesAroundTheInsideTheLayoutExpects) {
  const QSize framed = frame();
  // Whatever the frame, the inside is what the layout allows: the outer
  // size less the allowed frame, or less a thinner frame.
  EXPECT_EQ(window().size(), QSize(167 - std::min(framed.width(), kAllowedFrameWidth),
                                   333 - std::min(framed.height(), kAllowedFrameHeight)))
      << windowManager() << ": frame " << framed.width() << " x " << framed.height();
  // The outer corner stays where Left and Top put it.
  EXPECT_EQ(window().frameGeometry().topLeft(), QPoint(100, 100)) << windowManager();
  expectTheBottomRowInside("shown");
}

TEST_F(RealDisplay, ShadedToTheTopAStripOfTheBarStaysOnTheScreen) {
  const int frameTop = window().geometry().top() - window().frameGeometry().top();
  module->WindowShadeMode = 0;
  module->ShadeToggle();
  settle();
  ASSERT_EQ(module->WindowShade, 1);
  // Around the window manager, the inside stands where the frame held it:
  // at least the 20 pixels the layout's frame would leave stay on the
  // screen, more by as much as a taller title bar held it lower.
  const int onScreen = window().geometry().bottom() + 1;
  EXPECT_GE(onScreen, 15) << windowManager();
  EXPECT_LE(onScreen, 20 + frameTop) << windowManager();

  module->ShadeToggle();
  settle();
  ASSERT_EQ(module->WindowShade, 0);
  EXPECT_EQ(window().frameGeometry().topLeft(), QPoint(100, 0)) << windowManager();
  expectTheBottomRowInside("restored from the top");
}

TEST_F(RealDisplay, ShadedToTheRightOnlyTheStripShowsAndTheBarComesBackFlush) {
  const int screenRight = window().screen()->geometry().right() + 1;
  form().setLeft(module->forms.screenWidth() - 4000);
  settle();
  module->WindowShadeMode = 1;
  module->ShadeToggle();
  settle();
  ASSERT_EQ(module->WindowShade, 1);
  EXPECT_GE(window().geometry().left(), screenRight) << windowManager();
  QWidget* strip = face->windowOf(module->form2());
  ASSERT_NE(strip, nullptr);
  EXPECT_EQ(strip->frameGeometry().left(), screenRight - 1) << windowManager();

  module->ShadeToggle();
  settle();
  ASSERT_EQ(module->WindowShade, 0);
  // Flush with the edge, the frame no wider than allowed or sticking out
  // by its excess.
  EXPECT_EQ(window().frameGeometry().right() + 1,
            screenRight + std::max(0, frame().width() - kAllowedFrameWidth))
      << windowManager();
  expectTheBottomRowInside("restored from the side");
}

TEST_F(RealDisplay, TheShadeMovesTheOneWindowNeverUnmappingIt) {
  struct Case {
    const char* how;
    std::int16_t mode;
  };
  // Left where the last case restored it: the side shade goes right.
  form().setLeft(module->forms.screenWidth() - 4000);
  settle();
  for (const Case& c : {Case{"to the top", 0}, Case{"to the side", 1}}) {
    const WId native = window().winId();
    const MapLog mapLog(native);
    module->WindowShadeMode = c.mode;
    module->ShadeToggle();
    settle();
    ASSERT_EQ(module->WindowShade, 1) << c.how;
    module->ShadeToggle();
    settle();
    ASSERT_EQ(module->WindowShade, 0) << c.how;
    EXPECT_EQ(window().winId(), native) << windowManager() << " " << c.how;
    EXPECT_EQ(mapLog.unmaps, 0) << windowManager() << " " << c.how;
    EXPECT_EQ(mapLog.maps, 0) << windowManager() << " " << c.how;
  }
}

} // namespace
} // namespace qb
