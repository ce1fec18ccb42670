// The help windows and the conversion notice under a real window manager:
// framed windows show every text whole, the about window rolls open and
// closed as the manager resizes it, and the manager's close button and the
// Escape key close both help windows. Input comes from the X server.

#include <QElapsedTimer>
#include <QPointer>
#include <QProcess>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>
#include <vector>

#include "bar/form1.h"
#include "help/about.h"
#include "help/tour.h"
#include "qt/headless_bar.h"
#include "qt/texts_fit.h"
#include "settings/convert_notice.h"

namespace qb {
namespace {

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

void clickAt(QPoint screen) {
  xdotool({QStringLiteral("mousemove"), QString::number(screen.x()), QString::number(screen.y()),
           QStringLiteral("click"), QStringLiteral("1")});
}

class HeightLog : public QObject {
public:
  explicit HeightLog(QWidget* window) : window_(window) { window->installEventFilter(this); }
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == window_ && event->type() == QEvent::Resize) heights.push_back(window_->height());
    return false;
  }
  std::vector<int> heights;

private:
  QPointer<QWidget> window_;
};

class HelpWindows : public testing::HeadlessBar {
protected:
  HelpWindows() : HeadlessBar(kSettings) {
    EXPECT_TRUE(waitFor([&] { return framed(window()); }));
  }

  frmAbout& about() { return module->about(); }
  frmTour& tour() { return module->tour(); }
  QWidget* windowOf(Form& form) { return face->windowOf(form); }
  QWidget& widgetOf(Form& form, const char* name) { return *face->widgetOf(form.control(name)); }

  static bool framed(const QWidget& window) {
    return window.isVisible() && window.frameGeometry() != window.geometry();
  }
  static QPoint centreOnScreen(const QWidget& widget) { return widget.mapToGlobal(widget.rect().center()); }

  // Opens the about window with a real click on the bar's "?" button.
  QWidget* openAbout() {
    clickAt(centreOnScreen(widget("aButton")));
    if (!waitFor([&] { return windowOf(about()) && framed(*windowOf(about())); })) return nullptr;
    return windowOf(about());
  }
  QWidget* openTour() {
    clickAt(centreOnScreen(widgetOf(about(), "Command3")));
    if (!waitFor([&] { return windowOf(tour()) && framed(*windowOf(tour())); })) return nullptr;
    return windowOf(tour());
  }
};

TEST_F(HelpWindows, TheAboutWindowRollsOpenAndClosedAsTheManagerResizesIt) {
  QWidget* window = openAbout();
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->frameGeometry().height(), 121); // 1815 twips, frame included
  for (const std::string& cut : textsCutOff(*window)) ADD_FAILURE() << "collapsed: " << cut;

  HeightLog opening(window);
  clickAt(centreOnScreen(widgetOf(about(), "Command1")));
  ASSERT_TRUE(waitFor([&] { return about().Height() == 5850 && window->frameGeometry().height() == 390; }))
      << window->frameGeometry().height();
  // Each step of the roll reached the screen, in order.
  EXPECT_GE(opening.heights.size(), 15u);
  EXPECT_TRUE(std::is_sorted(opening.heights.begin(), opening.heights.end()));
  for (const std::string& cut : textsCutOff(*window)) ADD_FAILURE() << "expanded: " << cut;

  HeightLog closing(window);
  clickAt(centreOnScreen(widgetOf(about(), "Command1")));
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
  ASSERT_TRUE(waitFor([&] { return windowOf(tour())->isActiveWindow(); }));
  xdotool({QStringLiteral("key"), QStringLiteral("Escape")});
  EXPECT_TRUE(waitFor([&] { return !tour().Loaded(); }));
  windowOf(about())->activateWindow();
  ASSERT_TRUE(waitFor([&] { return windowOf(about())->isActiveWindow(); }));
  xdotool({QStringLiteral("key"), QStringLiteral("Escape")});
  EXPECT_TRUE(waitFor([&] { return !about().Loaded(); }));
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
