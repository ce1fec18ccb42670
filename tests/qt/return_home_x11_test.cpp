// The bar's re-arrangement on a real X server (run by
// tools/with-window-manager.sh; skipped elsewhere): a button that stays shown
// costs no question to the X server. The toolkit asks where the pointer is
// (a round trip) for each button shown again while the pointer is over the
// bar; this executable counts those questions by standing in for the X
// library's call and handing each one on.

#define QTEST_QPA_MOUSE_HANDLING // clicks come through the window, as real ones do

#include <dlfcn.h>
#include <xcb/xproto.h>

#include <QGuiApplication>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>
#include <string>

#include "fixtures.h"
#include "headless_bar.h"
#include "settings/module1.h"

namespace {

int pointerQuestions = 0;

} // namespace

// Exported from the executable (see tests/qt/CMakeLists.txt), so the
// toolkit's X plugin calls this one.
extern "C" xcb_query_pointer_cookie_t xcb_query_pointer(xcb_connection_t* connection, xcb_window_t window) {
  using Call = xcb_query_pointer_cookie_t (*)(xcb_connection_t*, xcb_window_t);
  static const auto library = reinterpret_cast<Call>(dlsym(RTLD_NEXT, "xcb_query_pointer"));
  ++pointerQuestions;
  return library(connection, window);
}

namespace qb {
namespace {

using testing::pumpEvents;

constexpr int kButtons = 8;

std::string settings() {
  std::string text = "[Options]\nEnableSound=0\nUseHomeSection=1\nHomeSection=1\nLastSection=1\n"
                     "WindowLeft=1500\nWindowTop=1500\nWindowWidth=2500\nWindowHeight=5000\n"
                     "SectionNum=1\nSection1Name=Tools\n[Buttons]\n";
  for (int i = 1; i <= kButtons; ++i)
    text += "Button" + std::to_string(i) + "=/bin/true\xFF" + "1\xFF\xFF\xFF\n";
  return text;
}

class ReturnHomeOnX11 : public testing::HeadlessBar {
protected:
  ReturnHomeOnX11() : HeadlessBar(settings()) {}

  void SetUp() override {
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
      GTEST_SKIP() << "needs an X server: tools/with-window-manager.sh";
    pumpEvents();
    QTest::qWait(400);
    pumpEvents();
  }

  int shownButtons() {
    int shown = 0;
    for (int i = 0; i < kButtons; ++i) shown += widget("buttonObj", i).isVisible() ? 1 : 0;
    return shown;
  }
};

TEST_F(ReturnHomeOnX11, AClickInTheHomeSectionAsksThePointerOnceAtMost) {
  ASSERT_GE(shownButtons(), 4) << "the page should show several buttons";
  const int shownBefore = shownButtons();
  QWidget& clicked = widget("buttonObj", 1);
  // The pointer over the bar: the toolkit then asks where it is for each
  // button shown again.
  QTest::mouseMove(&clicked, QPoint(5, 5));
  pumpEvents();
  pointerQuestions = 0;
  QTest::mouseClick(&clicked, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
  pumpEvents();
  ASSERT_NE(log.str().find("shellexecute"), std::string::npos) << "the click started nothing: " << log.str();
  EXPECT_EQ(module->CurrentSection, 1);
  EXPECT_EQ(shownButtons(), shownBefore);
  EXPECT_LE(pointerQuestions, 1) << shownBefore << " buttons shown";
}

} // namespace
} // namespace qb
