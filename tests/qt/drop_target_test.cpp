// What the user sees while dragging over the bar and of the section shown:
// the frame around the control a drop would land on, and the pressed look
// that marks the current section when the section font is bold.

#include <QCoreApplication>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <gtest/gtest.h>

#include "headless_bar.h"
#include "platform/qt/widgets.h"

namespace qb {
namespace {

using testing::pumpEvents;

// Settings text with sound off, two sections and two buttons. Each button record ends each of its
// fields with the byte 0xFF, the same layout that record() in the edit-mode test builds.
std::string settingsFile() {
  return "[Options]\nEnableSound=0\nSectionNum=2\nLastSection=1\n[Buttons]\n"
         "Button1=/usr/bin/prog0\xFF"
         "1\xFFOne\xFFOne\xFF\n"
         "Button2=/usr/bin/prog1\xFF"
         "1\xFFTwo\xFFTwo\xFF\n";
}

class DropTarget : public testing::HeadlessBar {
protected:
  DropTarget() : HeadlessBar(settingsFile()) {}

  // The frame is looked up by object name on every call, so this returns null when the bar has
  // made no frame.
  QWidget* frame() { return window().findChild<QWidget*>(QStringLiteral("dropTarget")); }
  // True only when the frame exists, is visible and covers exactly the target's rectangle mapped
  // into window coordinates. A frame still sitting on an earlier control fails the check.
  bool frameShownAround(QWidget& target) {
    QWidget* shown = frame();
    return shown && shown->isVisible() &&
           shown->geometry() == QRect(target.mapTo(&window(), QPoint(0, 0)), target.size());
  }
};

TEST_F(DropTarget, TheControlADropWouldLandOnIsFramedUntilTheDropOrLeave) {
  QMimeData files;
  files.setUrls({QUrl::fromLocalFile(QString::fromStdString(folder.write("notes.txt", "notes")))});
  const QPoint at(5, 5);
  // Checks a button, the bar's background and a section button in turn. After each leave the frame
  // must still exist but be hidden.
  for (QWidget* target : {&widget("buttonObj", 1), &widget("buttonBG"), &widget("sectionButton", 1)}) {
    QDragEnterEvent enter(at, Qt::CopyAction, &files, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &enter);
    EXPECT_TRUE(frameShownAround(*target)) << target->objectName().toStdString();
    QDragLeaveEvent leave;
    QCoreApplication::sendEvent(target, &leave);
    // The frame is kept after a leave rather than deleted, and the dereference below needs it
    // non-null.
    ASSERT_NE(frame(), nullptr);
    EXPECT_FALSE(frame()->isVisible());
  }
  QWidget& background = widget("buttonBG");
  QDragEnterEvent enter(at, Qt::CopyAction, &files, Qt::NoButton, Qt::NoModifier);
  QCoreApplication::sendEvent(&background, &enter);
  EXPECT_TRUE(frameShownAround(background));
  QDropEvent drop(at, Qt::CopyAction, &files, Qt::NoButton, Qt::NoModifier);
  QCoreApplication::sendEvent(&background, &drop);
  // Lets the work queued by the drop run before the checks.
  pumpEvents();
  EXPECT_FALSE(frame()->isVisible());
  // The dropped file becomes a third button, after the two in the settings.
  EXPECT_EQ(module->ButtonCount, 3);
}

TEST_F(DropTarget, ACommandButtonsValueShowsItPressed) {
  // A null result means the section button is not drawn by CommandButtonWidget, and the test stops
  // there.
  auto* section = dynamic_cast<CommandButtonWidget*>(&widget("sectionButton", 0));
  ASSERT_NE(section, nullptr);
  EXPECT_FALSE(section->shownPressed());
  // Setting the model value to 1 and then back to 0 must change the pressed look at once, with no
  // events pumped in between.
  form().sectionButton(0).setValue(1);
  EXPECT_TRUE(section->shownPressed());
  form().sectionButton(0).setValue(0);
  EXPECT_FALSE(section->shownPressed());
}

} // namespace
} // namespace qb
