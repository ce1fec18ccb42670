// The hint of an empty section in the real window: shown over the empty
// area, gone with the first button, and never in the way of the mouse or a
// drop, with or without section colours.

#include <QLabel>
#include <QMimeData>
#include <QTest>
#include <QUrl>
#include <gtest/gtest.h>
#include <string>

#include "fixtures.h"
#include "headless_bar.h"
#include "platform/qt/units.h"

namespace qb {
namespace {

using testing::pumpEvents;

// Two sections: the first with one button, the second empty and current.
std::string settings(bool colors) {
  return std::string("[Options]\nEnableSound=0\nEnableColors=") + (colors ? "1" : "0") +
         "\nWindowLeft=1500\nWindowTop=1500\nWindowWidth=2500\nWindowHeight=5000\n"
         "SectionNum=2\nLastSection=2\nSection1Name=Tools\nSection2Name=Empty\n[Buttons]\n"
         "Button1=/usr/bin/env\xFF"
         "1\xFF"
         "env\xFF"
         "env\xFF\n";
}

class EmptySection : public testing::HeadlessBar, public ::testing::WithParamInterface<bool> {
protected:
  EmptySection() : HeadlessBar(settings(GetParam())) {}

  QLabel* hint() { return window().findChild<QLabel*>(QStringLiteral("hint")); }
  bool hintShown() { return hint() && hint()->isVisibleTo(&window()); }

  // Drops `path` where the hint stands, on whatever takes the mouse there.
  void dropOnTheHint(const std::string& path) {
    QMimeData files;
    files.setUrls({QUrl::fromLocalFile(QString::fromStdString(path))});
    const QPoint centre = hint()->geometry().center();
    QWidget* target = window().childAt(centre);
    if (!target) target = &window();
    const QPoint at = target->mapFrom(&window(), centre);
    QDragEnterEvent enter(at, Qt::CopyAction, &files, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &enter);
    QDropEvent drop(at, Qt::CopyAction, &files, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &drop);
    pumpEvents();
  }
};

TEST_P(EmptySection, ShowsTheHintOverTheButtonArea) {
  ASSERT_TRUE(hintShown());
  EXPECT_EQ(hint()->text(),
            QStringLiteral("Drop programs, files or folders here, or right-click the section's button and "
                           "choose \"Add Button\u2026\""));
  const Control& area = form().buttonBG();
  EXPECT_EQ(hint()->geometry(), controlRect(area.Left(), area.Top(), area.Width(), area.Height(), 15));
  // Quieter than text: between the background and black.
  EXPECT_NE(hint()->palette().color(QPalette::WindowText), QColor(Qt::black));
  // The mouse goes to what lies beneath: the background area, or the form
  // while the area is hidden (no section colours).
  QWidget* beneath = window().childAt(hint()->geometry().center());
  EXPECT_EQ(beneath, GetParam() ? &widget("buttonBG") : nullptr);
}

TEST_P(EmptySection, TheFirstButtonTakesTheHintAway) {
  dropOnTheHint(folder.write("notes.txt", "hello"));
  ASSERT_EQ(module->ButtonCount, 2);
  EXPECT_EQ(module->ButtonSection[1], 2);
  EXPECT_TRUE(widget("buttonObj", 1).isVisibleTo(&window()));
  EXPECT_FALSE(hintShown());
}

TEST_P(EmptySection, ComesAndGoesWithTheCurrentSection) {
  QTest::mouseClick(&widget("sectionButton", 0), Qt::LeftButton, Qt::NoModifier, QPoint(20, 10));
  pumpEvents();
  EXPECT_EQ(module->CurrentSection, 1);
  EXPECT_FALSE(hintShown());
  QTest::mouseClick(&widget("sectionButton", 1), Qt::LeftButton, Qt::NoModifier, QPoint(20, 10));
  pumpEvents();
  EXPECT_TRUE(hintShown());
}

TEST_P(EmptySection, FollowsTheAreaWhenTheWindowIsResized) {
  window().resize(240, 420);
  pumpEvents();
  const Control& area = form().buttonBG();
  EXPECT_EQ(hint()->geometry(), controlRect(area.Left(), area.Top(), area.Width(), area.Height(), 15));
}

INSTANTIATE_TEST_SUITE_P(Colors, EmptySection, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& colors) {
                           return colors.param ? std::string("WithColors") : std::string("WithoutColors");
                         });

} // namespace
} // namespace qb
