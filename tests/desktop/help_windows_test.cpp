// The help windows and the conversion notice under a real window manager:
// framed windows show every text whole, the about window rolls open and
// closed as the manager resizes it, and the manager's close button and the
// Escape key close both help windows. Input comes from the X server.

#include <QElapsedTimer>
#include <QPointer>
#include <QProcess>
#include <QScreen>
#include <QTest>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <vector>

#include "bar/form1.h"
#include "help/about.h"
#include "help/tour.h"
#include "qt/headless_bar.h"
#include "qt/window_checks.h"
#include "settings/convert_notice.h"

namespace qb {
namespace {

using testing::HeightLog;
using testing::pumpEvents;
using testing::textsCutOff;

constexpr const char* kSettings = "[Options]\nEnableSound=0\nWindowLeft=1500\nWindowTop=1500\n"
                                  "SectionNum=2\nSection1Name=Tools\nSection2Name=Games\n"
                                  "[Buttons]\nButton1=/usr/bin/env\xFF"
                                  "1\xFF"
                                  "env\xFF"
                                  "Environment\xFF\n";

// Runs events until `done` holds or the time is up; true when it held.
bool waitFor(const std::function<bool()>& done, int milliseconds = 5000) {
  QElapsedTimer timer;
  timer.start();
  while (!done()) {
    if (timer.elapsed() > milliseconds) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    QTest::qSleep(10);
  }
  return true;
}

// Input through the X server, as a user's.
void xdotool(const QStringList& arguments) {
  ASSERT_EQ(QProcess::execute(QStringLiteral("xdotool"), arguments), 0) << arguments.join(' ').toStdString();
}

// The window that has the X server's keyboard focus.
WId focusedWindow() {
  QProcess query;
  query.start(QStringLiteral("xdotool"), {QStringLiteral("getwindowfocus")});
  query.waitForFinished();
  return static_cast<WId>(query.readAllStandardOutput().trimmed().toULongLong());
}

// A click as a hand makes it: the pointer comes to rest, then the button
// goes down and up.
void clickAt(QPoint screen) {
  xdotool({QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(screen.x()),
           QString::number(screen.y())});
  QTest::qWait(100);
  xdotool({QStringLiteral("click"), QStringLiteral("1")});
}

// The manager brings the window to the front and gives it the keyboard.
void activate(const QWidget& window) {
  xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), QString::number(window.winId())});
}

class HelpWindows : public testing::HeadlessBar {
protected:
  HelpWindows() : HeadlessBar(kSettings) {
    EXPECT_TRUE(waitFor([&] { return framed(window()); }));
  }

  frmAbout& about() { return module->about(); }
  frmTour& tour() { return module->tour(); }
  QWidget* windowOf(Form& form) { return face->windowOf(form); }
  QWidget& widgetOf(Form& form, const char* name) { return *face->widgetOf(form.control(name)); }

  // Framed by the manager and standing where the form puts it.
  bool placed(Form& form) {
    const QWidget* window = windowOf(form);
    return window && framed(*window) &&
           window->frameGeometry().topLeft() == QPoint(static_cast<int>(std::lround(form.Left() / 15)),
                                                       static_cast<int>(std::lround(form.Top() / 15)));
  }
  std::string where(Form& form) {
    const QWidget* window = windowOf(form);
    if (!window) return "no window";
    const QRect frame = window->frameGeometry();
    return QStringLiteral("frame %1,%2 %3x%4, inside %5,%6, form at %7,%8 twips")
        .arg(frame.x())
        .arg(frame.y())
        .arg(frame.width())
        .arg(frame.height())
        .arg(window->geometry().x())
        .arg(window->geometry().y())
        .arg(form.Left())
        .arg(form.Top())
        .toStdString();
  }
  static bool framed(const QWidget& window) {
    return window.isVisible() && window.frameGeometry() != window.geometry();
  }

  // Opens the about window as a click on the bar's "?" button does.
  QWidget* openAbout() {
    QTest::mouseClick(&widget("aButton"), Qt::LeftButton);
    if (!waitFor([&] { return placed(about()); })) {
      ADD_FAILURE() << "about window not placed: " << where(about());
      return nullptr;
    }
    return windowOf(about());
  }
  QWidget* openTour() {
    QTest::mouseClick(&widgetOf(about(), "Command3"), Qt::LeftButton);
    if (!waitFor([&] { return placed(tour()); })) {
      ADD_FAILURE() << "tour not placed: " << where(tour());
      return nullptr;
    }
    return windowOf(tour());
  }
};

// On any screen and at any scale, title bar and all; a run at scale 2 on a
// 1280 x 1024 screen makes it scale its picture down.
TEST_F(HelpWindows, TheTourFitsItsMonitor) {
  ASSERT_NE(openAbout(), nullptr);
  QWidget* tourWindow = openTour();
  ASSERT_NE(tourWindow, nullptr);
  const QRect screen = tourWindow->screen()->geometry();
  if (qEnvironmentVariable("QT_SCALE_FACTOR") == QLatin1String("2")) {
    EXPECT_EQ(tourWindow->devicePixelRatio(), 2);
    EXPECT_EQ(screen.size(), QSize(640, 512));
    EXPECT_LT(tour().control("Picture1").Width(), form().Width());
  }
  const QRect frame = tourWindow->frameGeometry();
  EXPECT_TRUE(screen.contains(frame)) << where(tour());
  EXPECT_GE(frame.top(), screen.top()) << where(tour());
  for (const std::string& cut : textsCutOff(*tourWindow)) ADD_FAILURE() << "tour: " << cut;
}

TEST_F(HelpWindows, TheAboutWindowRollsOpenAndClosedAsTheManagerResizesIt) {
  QWidget* window = openAbout();
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->frameGeometry().height(), 121); // 1815 twips, frame included
  for (const std::string& cut : textsCutOff(*window)) ADD_FAILURE() << "collapsed: " << cut;

  HeightLog opening(window);
  QTest::mouseClick(&widgetOf(about(), "Command1"), Qt::LeftButton);
  ASSERT_TRUE(waitFor([&] { return about().Height() == 5850 && window->frameGeometry().height() == 390; }))
      << window->frameGeometry().height();
  // Each step of the roll reached the screen, in order.
  EXPECT_GE(opening.heights.size(), 15u);
  EXPECT_TRUE(std::is_sorted(opening.heights.begin(), opening.heights.end()));
  for (const std::string& cut : textsCutOff(*window)) ADD_FAILURE() << "expanded: " << cut;

  HeightLog closing(window);
  QTest::mouseClick(&widgetOf(about(), "Command1"), Qt::LeftButton);
  ASSERT_TRUE(waitFor([&] { return about().Height() == 1815 && window->frameGeometry().height() == 121; }));
  EXPECT_GE(closing.heights.size(), 15u);
  EXPECT_TRUE(std::is_sorted(closing.heights.rbegin(), closing.heights.rend()));
}

TEST_F(HelpWindows, TheManagersCloseButtonClosesBothHelpWindows) {
  QWidget* aboutWindow = openAbout();
  ASSERT_NE(aboutWindow, nullptr);
  QWidget* tourWindow = openTour();
  ASSERT_NE(tourWindow, nullptr);
  for (const std::string& cut : textsCutOff(*tourWindow)) ADD_FAILURE() << "tour: " << cut;
  for (Form* form : {static_cast<Form*>(&tour()), static_cast<Form*>(&about())}) {
    const QWidget* window = windowOf(*form);
    ASSERT_NE(window, nullptr);
    activate(*window);
    // The close button is the rightmost of the title bar.
    const QRect frame = window->frameGeometry();
    const int titleHeight = window->geometry().top() - frame.top();
    clickAt(QPoint(frame.right() - titleHeight / 2, frame.top() + titleHeight / 2));
    EXPECT_TRUE(waitFor([&] { return !form->Loaded(); })) << form->name();
  }
  EXPECT_TRUE(form().Loaded());
  EXPECT_TRUE(window().isVisible());
}

TEST_F(HelpWindows, EscapeClosesBothHelpWindows) {
  ASSERT_NE(openAbout(), nullptr);
  ASSERT_NE(openTour(), nullptr);
  for (Form* form : {static_cast<Form*>(&tour()), static_cast<Form*>(&about())}) {
    QWidget* window = windowOf(*form);
    ASSERT_NE(window, nullptr);
    activate(*window);
    ASSERT_TRUE(waitFor([&] { return focusedWindow() == window->winId(); })) << form->name();
    xdotool({QStringLiteral("key"), QStringLiteral("Escape")});
    EXPECT_TRUE(waitFor([&] { return !form->Loaded(); })) << form->name();
  }
  EXPECT_TRUE(form().Loaded());
}

TEST_F(HelpWindows, TheConversionNoticeShowsItsTextWhole) {
  module->convertNotice().Show();
  QWidget* notice = windowOf(module->convertNotice());
  ASSERT_NE(notice, nullptr);
  ASSERT_TRUE(waitFor([&] { return framed(*notice); }));
  EXPECT_EQ(notice->windowTitle(), QStringLiteral(" Alert"));
  for (const std::string& cut : textsCutOff(*notice)) ADD_FAILURE() << "notice: " << cut;
  module->convertNotice().Unload();
}

} // namespace
} // namespace qb
