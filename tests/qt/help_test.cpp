// The conversion notice, the about window and the tour in real windows: their
// texts show whole, the about window rolls open and closed as real resizes,
// and both help windows close with Escape and with a close request.

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QTest>
#include <gtest/gtest.h>
#include <vector>

#include "bar/form1.h"
#include "fixtures.h"
#include "headless_bar.h"
#include "help/about.h"
#include "help/tour.h"
#include "platform/qt/face.h"
#include "settings/convert_notice.h"
#include "settings/module1.h"
#include "window_checks.h"

namespace qb {
namespace {

using testing::HeightLog;
using testing::pumpEvents;
using testing::textsCutOff;

// Two sections and one button. Each \xFF ends its string literal and the next piece starts a new
// one, because a hex escape runs on through every hex digit after it: written together, \xFF1 or
// \xFFe would be read as one longer escape and not as the byte followed by the letter.
constexpr const char* kSettings = "[Options]\nEnableSound=0\nWindowLeft=1500\nWindowTop=1500\n"
                                  "SectionNum=2\nSection1Name=Tools\nSection2Name=Games\n"
                                  "[Buttons]\nButton1=/usr/bin/env\xFF"
                                  "1\xFF"
                                  "env\xFF"
                                  "Environment\xFF\n";

// Every test here starts from the bar loaded on kSettings with its events pumped, and reaches the
// help forms through the module and the Qt face that mirrors them.
class HelpWindows : public testing::HeadlessBar {
protected:
  HelpWindows() : HeadlessBar(kSettings) {}

  frmAbout& about() { return module->about(); }
  frmTour& tour() { return module->tour(); }
  // Returns a pointer so a test can assert that a form has a window before using it; widgetOf
  // dereferences at once and takes no control index.
  QWidget* windowOf(Form& form) { return face->windowOf(form); }
  QWidget& widgetOf(Form& form, const char* name) { return *face->widgetOf(form.control(name)); }

  // Pumps events after the click so the about window is created and shown before any test looks it
  // up.
  void openAbout() {
    QTest::mouseClick(&widget("aButton"), Qt::LeftButton);
    pumpEvents();
  }
};

TEST_F(HelpWindows, TheAboutWindowIsAFixedToolWindowCentredOnTheScreen) {
  openAbout();
  QWidget* window = windowOf(about());
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(window->isVisible());
  EXPECT_EQ(window->windowType(), Qt::Tool);
  // Equal minimum and maximum sizes stop resizing by hand; the height still changes from code, as
  // the roll test shows.
  EXPECT_EQ(window->minimumSize(), window->maximumSize());
  EXPECT_EQ(window->windowTitle(), QStringLiteral(" About..."));
  const double screenWidth = module->forms.screenWidth();
  const double screenHeight = module->forms.screenHeight();
  // Expected corner: the screen's size in twips less a fixed twip amount, halved, converted at 15
  // twips a pixel and rounded.
  EXPECT_EQ(window->frameGeometry().topLeft(),
            QPoint(static_cast<int>(std::lround((screenWidth - 4215) / 2 / 15)),
                   static_cast<int>(std::lround((screenHeight - 5500) / 2 / 15))));
  EXPECT_EQ(window->frameGeometry().height(), 121); // 1815 twips
}

TEST_F(HelpWindows, QuickHelpShowsOneAmpersandForTwo) {
  openAbout();
  // Element 3 of the helpLine control array; qobject_cast gives null if the face made some other
  // kind of widget for it, which the assert catches.
  const auto* line = qobject_cast<QLabel*>(face->widgetOf(about().control("helpLine", 3)));
  ASSERT_NE(line, nullptr);
  EXPECT_EQ(line->text(), QStringLiteral("- Create up to 12 sections & 200 total buttons"));
}

TEST_F(HelpWindows, HelpRollsTheRealWindowOpenAndClosedStepByStep) {
  openAbout();
  QWidget* window = windowOf(about());
  ASSERT_NE(window, nullptr);
  // HeightLog's heights are the window's heights during the roll, so the steps are checked and not
  // just where it ends.
  HeightLog opening(window);
  QTest::mouseClick(&widgetOf(about(), "Command1"), Qt::LeftButton);
  pumpEvents();
  // 1815 to 5850 twips in 200-twip steps: 21 heights, each shown in turn.
  ASSERT_GE(opening.heights.size(), 20u);
  // Ascending order means no height is lower than the one before, so opening never shrinks the
  // window on the way; it ends at 390 pixels, 5850 twips at 15 a pixel.
  EXPECT_TRUE(std::is_sorted(opening.heights.begin(), opening.heights.end()));
  EXPECT_EQ(window->frameGeometry().height(), 390);
  EXPECT_TRUE(textsCutOff(*window).empty());

  HeightLog closing(window);
  QTest::mouseClick(&widgetOf(about(), "Command1"), Qt::LeftButton);
  pumpEvents();
  ASSERT_GE(closing.heights.size(), 20u);
  // Sorted over reverse iterators means the heights never grow while the window rolls closed, back
  // to 121 pixels.
  EXPECT_TRUE(std::is_sorted(closing.heights.rbegin(), closing.heights.rend()));
  EXPECT_EQ(window->frameGeometry().height(), 121);
}

TEST_F(HelpWindows, EveryTextShowsWhole) {
  openAbout();
  QTest::mouseClick(&widgetOf(about(), "Command1"), Qt::LeftButton);
  pumpEvents();
  // ADD_FAILURE is not fatal, so every cut-off text in all three windows is reported in one run.
  for (const std::string& cut : textsCutOff(*windowOf(about()))) ADD_FAILURE() << "about: " << cut;
  QTest::mouseClick(&widgetOf(about(), "Command3"), Qt::LeftButton);
  pumpEvents();
  ASSERT_NE(windowOf(tour()), nullptr);
  for (const std::string& cut : textsCutOff(*windowOf(tour()))) ADD_FAILURE() << "tour: " << cut;
  // The conversion notice is shown straight through the module, with no button, and unloaded again
  // at the end.
  module->convertNotice().Show();
  pumpEvents();
  for (const std::string& cut : textsCutOff(*windowOf(module->convertNotice())))
    ADD_FAILURE() << "notice: " << cut;
  module->convertNotice().Unload();
}

TEST_F(HelpWindows, TheTourShowsTheBarAsItLooks) {
  openAbout();
  QTest::mouseClick(&widgetOf(about(), "Command3"), Qt::LeftButton);
  pumpEvents();
  QWidget* tourWindow = windowOf(tour());
  ASSERT_NE(tourWindow, nullptr);
  EXPECT_TRUE(tourWindow->isVisible());
  EXPECT_EQ(tourWindow->windowTitle(), QStringLiteral(" Quillbay Tour"));
  // The picture is the bar's own drawing: the same pixels where it shows the bar.
  const QImage bar = window().grab().toImage();
  const QImage shown = widgetOf(tour(), "Picture1").grab().toImage();
  // Same size first, so each point below names the same spot in both images.
  ASSERT_EQ(shown.size(), bar.size());
  const Control& section = form().sectionButton(0);
  // Twips become pixels at 15 a pixel, then 20 right and 5 down: a section button at Left 120 and
  // Top 60 twips gives the point (28, 9).
  const QPoint inSection(static_cast<int>(section.Left() / 15) + 20,
                         static_cast<int>(section.Top() / 15) + 5);
  EXPECT_EQ(shown.pixel(inSection), bar.pixel(inSection));
  const Control& button = form().buttonObj(0);
  // The button's centre: Left 300 and Width 600 twips give x = (300 + 300) / 15 = 40.
  const QPoint inButton(static_cast<int>((button.Left() + button.Width() / 2) / 15),
                        static_cast<int>((button.Top() + button.Height() / 2) / 15));
  EXPECT_EQ(shown.pixel(inButton), bar.pixel(inButton));
}

TEST_F(HelpWindows, EscapeClosesBothHelpWindows) {
  openAbout();
  QTest::mouseClick(&widgetOf(about(), "Command3"), Qt::LeftButton);
  pumpEvents();
  ASSERT_TRUE(tour().Loaded());
  QTest::keyClick(windowOf(tour()), Qt::Key_Escape);
  pumpEvents();
  EXPECT_FALSE(tour().Loaded());
  // Where the key goes: to the button that has the focus.
  QWidget& help = widgetOf(about(), "Command1");
  help.setFocus();
  QTest::keyClick(&help, Qt::Key_A);
  pumpEvents();
  EXPECT_TRUE(about().Loaded());
  QTest::keyClick(&help, Qt::Key_Escape);
  pumpEvents();
  EXPECT_FALSE(about().Loaded());
  EXPECT_TRUE(form().Loaded());
}

TEST_F(HelpWindows, ClosingTheWindowUnloadsIt) {
  openAbout();
  QTest::mouseClick(&widgetOf(about(), "Command3"), Qt::LeftButton);
  pumpEvents();
  // close() sends the window a close event; the forms must unload in answer, the tour first, then
  // the about window, with the bar left loaded.
  windowOf(tour())->close();
  pumpEvents();
  EXPECT_FALSE(tour().Loaded());
  windowOf(about())->close();
  pumpEvents();
  EXPECT_FALSE(about().Loaded());
  EXPECT_TRUE(form().Loaded());
  // Opened again, it comes back collapsed.
  openAbout();
  EXPECT_EQ(about().Height(), 1815);
}

} // namespace
} // namespace qb
