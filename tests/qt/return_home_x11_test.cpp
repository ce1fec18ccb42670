// The bar's re-arrangement on a real X server (run by
// tools/with-window-manager.sh; skipped elsewhere): a button that stays shown
// costs no question to the X server, and a change of section one at most,
// however many buttons it shows. The toolkit asks where the pointer is (a
// round trip) for each button shown or hidden while the pointer is over the
// bar; this executable counts those questions, and the pointer grabs that
// other programs would see, by standing in for the X library's calls and
// handing each one on.

#define QTEST_QPA_MOUSE_HANDLING // clicks come through the window, as real ones do

#include <dlfcn.h>
#include <xcb/xproto.h>

#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>
#include <ostream>
#include <string>

#include "fixtures.h"
#include "headless_bar.h"
#include "settings/module1.h"

namespace {

int pointerQuestions = 0;
int pointerGrabs = 0;

} // namespace

// Exported from the executable (see tests/qt/CMakeLists.txt), so the
// toolkit's X plugin calls this one.
extern "C" xcb_query_pointer_cookie_t xcb_query_pointer(xcb_connection_t* connection, xcb_window_t window) {
  using Call = xcb_query_pointer_cookie_t (*)(xcb_connection_t*, xcb_window_t);
  static const auto library = reinterpret_cast<Call>(dlsym(RTLD_NEXT, "xcb_query_pointer"));
  ++pointerQuestions;
  return library(connection, window);
}

extern "C" xcb_grab_pointer_cookie_t xcb_grab_pointer(xcb_connection_t* connection, uint8_t ownerEvents,
                                                      xcb_window_t window, uint16_t eventMask,
                                                      uint8_t pointerMode, uint8_t keyboardMode,
                                                      xcb_window_t confineTo, xcb_cursor_t cursor,
                                                      xcb_timestamp_t time) {
  using Call = xcb_grab_pointer_cookie_t (*)(xcb_connection_t*, uint8_t, xcb_window_t, uint16_t, uint8_t,
                                             uint8_t, xcb_window_t, xcb_cursor_t, xcb_timestamp_t);
  static const auto library = reinterpret_cast<Call>(dlsym(RTLD_NEXT, "xcb_grab_pointer"));
  ++pointerGrabs;
  return library(connection, ownerEvents, window, eventMask, pointerMode, keyboardMode, confineTo, cursor,
                 time);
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

// A change of section on a bar of two sections of six buttons each: the
// pointer over the bar (where a button of the new page comes, or over the
// section's button), the whole page shown.
enum class SectionChange { TabClick, ControlPageDown, ReturnHomeAfterAStart };

struct SectionChangeCase {
  const char* name;
  SectionChange way;
  int shownSection; // the section shown after the change
};

void PrintTo(const SectionChangeCase& change, std::ostream* out) {
  *out << change.name;
}

constexpr int kButtonsASection = 6;

std::string twoSections(bool homeSection) {
  std::string text = "[Options]\nEnableSound=0\nEnableHide=0\nEnableShade=0\nLastSection=1\n";
  text += homeSection ? "UseHomeSection=1\nHomeSection=1\n" : "UseHomeSection=0\n";
  text += "WindowLeft=1500\nWindowTop=1500\nWindowWidth=2500\nWindowHeight=5000\n"
          "SectionNum=2\nSection1Name=Tools\nSection2Name=Files\n[Buttons]\n";
  for (int i = 1; i <= 2 * kButtonsASection; ++i) {
    const int section = i <= kButtonsASection ? 1 : 2;
    text += "Button" + std::to_string(i) + "=/bin/true\xFF" + std::to_string(section) + "\xFF\xFF\xFF\n";
  }
  return text;
}

class SectionChangeOnX11 : public testing::HeadlessBar,
                           public ::testing::WithParamInterface<SectionChangeCase> {
protected:
  SectionChangeOnX11() : HeadlessBar(twoSections(GetParam().way == SectionChange::ReturnHomeAfterAStart)) {}

  void SetUp() override {
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
      GTEST_SKIP() << "needs an X server: tools/with-window-manager.sh";
    window().activateWindow();
    pumpEvents();
    QTest::qWait(400);
    pumpEvents();
  }

  QWidget& button(int section, int place) {
    return widget("buttonObj", (section - 1) * kButtonsASection + place);
  }

  int shownButtons(int section) {
    int shown = 0;
    for (int place = 0; place < kButtonsASection; ++place)
      shown += button(section, place).isVisible() ? 1 : 0;
    return shown;
  }

  // The real pointer and the toolkit's idea of it, both over `target`.
  void pointTo(QWidget& target) {
    const QPoint inside(target.width() / 2, target.height() / 2);
    QCursor::setPos(target.mapToGlobal(inside));
    QTest::qWait(100);
    pumpEvents();
    QTest::mouseMove(&target, inside);
    pumpEvents();
  }

  void click(QWidget& target) {
    QTest::mouseClick(&target, Qt::LeftButton, Qt::NoModifier,
                      QPoint(target.width() / 2, target.height() / 2));
  }
};

TEST_P(SectionChangeOnX11, AsksThePointerOnceAtMostAndLeavesTheButtonUnderItHovered) {
  const SectionChangeCase& change = GetParam();
  switch (change.way) {
  case SectionChange::TabClick:
    pointTo(widget("sectionButton", 1));
    break;
  case SectionChange::ControlPageDown:
    button(1, 0).setFocus();
    pointTo(button(1, 0));
    break;
  case SectionChange::ReturnHomeAfterAStart:
    click(widget("sectionButton", 1));
    pumpEvents();
    ASSERT_EQ(module->CurrentSection, 2);
    pointTo(button(2, 0));
    break;
  }
  const int otherSection = 3 - change.shownSection;
  ASSERT_EQ(shownButtons(otherSection), kButtonsASection) << "the page before should show all its buttons";
  pointerQuestions = 0;
  pointerGrabs = 0;
  switch (change.way) {
  case SectionChange::TabClick:
    click(widget("sectionButton", 1));
    break;
  case SectionChange::ControlPageDown:
    QTest::keyClick(window().focusWidget(), Qt::Key_PageDown, Qt::ControlModifier);
    break;
  case SectionChange::ReturnHomeAfterAStart:
    click(button(2, 0));
    break;
  }
  pumpEvents();
  const int questions = pointerQuestions;
  EXPECT_EQ(pointerGrabs, 0) << "no grab of the pointer that other programs see";
  EXPECT_EQ(module->CurrentSection, change.shownSection);
  EXPECT_EQ(shownButtons(change.shownSection), kButtonsASection);
  EXPECT_EQ(shownButtons(otherSection), 0);
  EXPECT_LE(questions, 1) << kButtonsASection << " buttons shown, " << kButtonsASection << " hidden";
  if (change.way == SectionChange::ReturnHomeAfterAStart) {
    EXPECT_NE(log.str().find("shellexecute"), std::string::npos)
        << "the click started nothing: " << log.str();
  }
  if (change.way == SectionChange::ControlPageDown) {
    EXPECT_EQ(QApplication::focusWidget(), &button(2, 0)) << "the new page's first button has the keyboard";
  }
  // The widget under the pointer is the one the toolkit takes for it: a new
  // button that came there shows itself pointed at.
  QWidget* under = window().childAt(window().mapFromGlobal(QCursor::pos()));
  ASSERT_NE(under, nullptr);
  EXPECT_TRUE(under->underMouse()) << under->objectName().toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Ways, SectionChangeOnX11,
    ::testing::Values(SectionChangeCase{"TabClick", SectionChange::TabClick, 2},
                      SectionChangeCase{"ControlPageDown", SectionChange::ControlPageDown, 2},
                      SectionChangeCase{"ReturnHomeAfterAStart", SectionChange::ReturnHomeAfterAStart, 1}),
    [](const ::testing::TestParamInfo<SectionChangeCase>& param) { return std::string(param.param.name); });

} // namespace
} // namespace qb
