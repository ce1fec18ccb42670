// Edit mode in the real window: the mouse drags buttons and sections inside
// the bar, the control under the pointer takes the focus, the release drops,
// and nothing is started.

#include <QAbstractButton>
#include <QTest>
#include <QWindow>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "bar/form1.h"
#include "fixtures.h"
#include "headless_bar.h"
#include "settings/module1.h"

namespace qb {
namespace {

using testing::pumpEvents;

// Builds one button record in which each field is followed by the 0xFF separator. For example,
// record("A1", 1) gives the path /usr/bin/A1, the section 1, the tooltip "tip A1" and the caption
// A1.
std::string record(const std::string& text, int section) {
  const char sep = '\xFF';
  return "/usr/bin/" + text + sep + std::to_string(section) + sep + "tip " + text + sep + text + sep;
}

// Sections A, B and C; the slots A1 B1 A2 A3 C1, A shown as A1 A2 A3.
std::string settingsFile() {
  // Buttons 1, 3 and 4 belong to section 1, and B1 and C1 to sections 2 and 3. That is why section
  // A shows three buttons while the slot order mixes the sections.
  return "[Options]\nEnableSound=0\nWindowLeft=1500\nWindowTop=1500\nWindowWidth=2500\nWindowHeight=5000\n"
         "SectionNum=3\nSection1Name=A\nSection2Name=B\nSection3Name=C\n[Buttons]\nButton1=" +
         record("A1", 1) + "\nButton2=" + record("B1", 2) + "\nButton3=" + record("A2", 1) +
         "\nButton4=" + record("A3", 1) + "\nButton5=" + record("C1", 3) + "\n";
}

class EditModeBar : public testing::HeadlessBar {
protected:
  // Clicking reOrgBut turns edit mode on before every test, and pumping lets the bar settle before
  // the test body runs.
  EditModeBar() : HeadlessBar(settingsFile()) {
    QTest::mouseClick(&widget("reOrgBut"), Qt::LeftButton);
    pumpEvents();
  }

  // Gives the control's centre in window coordinates, because the mouse events below go to the
  // window handle rather than to the widget.
  QPoint centreOf(const char* name, int index) {
    QWidget& target = widget(name, index);
    return target.mapTo(&window(), target.rect().center());
  }
  // Press on one control, move over the other in a few steps.
  void dragOver(const char* sourceName, int source, const char* targetName, int target) {
    const QPoint from = centreOf(sourceName, source);
    const QPoint to = centreOf(targetName, target);
    // The events go through the window handle so that the platform routes them as it would a real
    // pointer. The moves step in quarters and reach exactly `to` at step 4.
    QTest::mousePress(window().windowHandle(), Qt::LeftButton, Qt::NoModifier, from);
    for (int step = 1; step <= 4; ++step)
      QTest::mouseMove(window().windowHandle(), from + (to - from) * step / 4);
  }
  void releaseAt(QPoint at) {
    QTest::mouseRelease(window().windowHandle(), Qt::LeftButton, Qt::NoModifier, at);
    pumpEvents();
  }
  // A drag is dragOver followed by a release at the target's centre.
  void drag(const char* sourceName, int source, const char* targetName, int target) {
    dragOver(sourceName, source, targetName, target);
    releaseAt(centreOf(targetName, target));
  }

  std::vector<std::string> slotTexts() const {
    std::vector<std::string> texts;
    // Returns the caption text of every slot in model order, across all sections.
    for (int s = 0; s < module->ButtonCount; ++s)
      texts.push_back(module->ButtonText[static_cast<std::size_t>(s)]);
    return texts;
  }
  std::vector<std::string> shownCaptions() {
    std::vector<std::string> captions;
    // Keeps only the buttons visible within the window, in slot order, so buttons of sections that
    // are not shown are skipped.
    for (int s = 0; s < module->ButtonCount; ++s) {
      auto& button = static_cast<QAbstractButton&>(widget("buttonObj", s));
      if (button.isVisibleTo(&window())) captions.push_back(button.text().toStdString());
    }
    return captions;
  }
  bool startedAnything() const {
    // Any of these call names in the log means a button's program was started.
    const std::string calls = log.str();
    return calls.find("opendocument") != std::string::npos ||
           calls.find("shellexecute") != std::string::npos || calls.find("process") != std::string::npos;
  }
};

TEST_F(EditModeBar, AButtonDraggedOntoAnotherTakesItsPlace) {
  EXPECT_TRUE(module->EditMode);
  EXPECT_EQ(static_cast<QAbstractButton&>(widget("reOrgBut")).text(), QStringLiteral("E"));

  // Drags A3 (slot 3) onto A1 (slot 0).
  dragOver("buttonObj", 3, "buttonObj", 0);
  // The control under the pointer has the focus, and the dragged one's image
  // follows the pointer.
  EXPECT_EQ(window().focusWidget(), &widget("buttonObj", 0));
  QWidget* image = window().findChild<QWidget*>(QStringLiteral("controlDragImage"));
  ASSERT_NE(image, nullptr);
  EXPECT_TRUE(image->isVisible());
  releaseAt(centreOf("buttonObj", 0));

  // The dragged button takes the target's slot, and the section's other buttons move down through
  // the section's own slots. B1 in slot 1 therefore stays where it is.
  EXPECT_EQ(slotTexts(), (std::vector<std::string>{"A3", "B1", "A1", "A2", "C1"}));
  EXPECT_EQ(shownCaptions(), (std::vector<std::string>{"A3", "A1", "A2"}));
  // The tooltip follows the record to the widget that now shows it.
  EXPECT_EQ(widget("buttonObj", 0).toolTip(), QStringLiteral("tip A3"));
  EXPECT_TRUE(module->ButtonsMoved);
  // The drag image is deleted after the release, not just hidden.
  EXPECT_EQ(window().findChild<QWidget*>(QStringLiteral("controlDragImage")), nullptr);
  EXPECT_FALSE(startedAnything()) << log.str();

  // Edit mode ends: the moves are in the file.
  QTest::mouseClick(&widget("reOrgBut"), Qt::LeftButton);
  pumpEvents();
  EXPECT_FALSE(module->EditMode);
  EXPECT_EQ(static_cast<QAbstractButton&>(widget("reOrgBut")).text(), QStringLiteral(" "));
  // Only after edit mode ends does Button1 in the settings file hold the record that A3 had in
  // Button4.
  EXPECT_EQ(module->profile.read(module->settingsPath(), "Buttons", "Button1", "", 512), record("A3", 1));
}

TEST_F(EditModeBar, ButtonsAndSectionsDroppedOnSectionButtons) {
  // Drags A2 (slot 2) onto section C's button. Its section becomes 3, and A stays current, so A2
  // disappears from view.
  dragOver("buttonObj", 2, "sectionButton", 2);
  EXPECT_EQ(window().focusWidget(), &widget("sectionButton", 2));
  releaseAt(centreOf("sectionButton", 2));
  EXPECT_EQ(module->ButtonSection[2], 3);
  EXPECT_EQ(module->CurrentSection, 1);
  EXPECT_EQ(shownCaptions(), (std::vector<std::string>{"A1", "A3"}));

  // Section C goes to the top, with its buttons, and is shown.
  drag("sectionButton", 2, "sectionButton", 0);
  // Section numbers follow the section buttons' order, and the moved section is shown. C is
  // therefore section 1 and current, and A2, moved to C above, shows with C1.
  EXPECT_EQ(module->CurrentSection, 1);
  for (int k = 0; k < 3; ++k) {
    auto& section = static_cast<QAbstractButton&>(widget("sectionButton", k));
    // "CAB"[k] picks the one-letter name expected at position k. Only the first, current section
    // is bold.
    EXPECT_EQ(section.text().toStdString(), std::string(1, "CAB"[k])) << k;
    EXPECT_EQ(section.font().bold(), k == 0) << k;
  }
  EXPECT_EQ(shownCaptions(), (std::vector<std::string>{"A2", "C1"}));
  EXPECT_FALSE(startedAnything()) << log.str();
}

TEST_F(EditModeBar, AClickShowsASectionAndStartsNoButton) {
  // In edit mode a click on a button must neither start its program nor leave ButtonDown set.
  QTest::mouseClick(window().windowHandle(), Qt::LeftButton, Qt::NoModifier, centreOf("buttonObj", 0));
  pumpEvents();
  EXPECT_FALSE(startedAnything()) << log.str();
  EXPECT_FALSE(module->ButtonDown);
  // A section button dropped on itself shows its section.
  QTest::mouseClick(window().windowHandle(), Qt::LeftButton, Qt::NoModifier, centreOf("sectionButton", 1));
  pumpEvents();
  EXPECT_EQ(module->CurrentSection, 2);
  EXPECT_EQ(shownCaptions(), std::vector<std::string>{"B1"});
}

TEST_F(EditModeBar, EscapeOrAReleaseOutsideTheBarChangesNothing) {
  dragOver("buttonObj", 3, "buttonObj", 0);
  // Escape goes to the control under the pointer, which has the focus during the drag. The release
  // after it must not drop.
  QTest::keyClick(window().focusWidget(), Qt::Key_Escape);
  releaseAt(centreOf("buttonObj", 0));

  dragOver("sectionButton", 2, "sectionButton", 0);
  // The release is 30 pixels past the window's right edge, at the section row's height.
  releaseAt(QPoint(window().width() + 30, centreOf("sectionButton", 0).y()));

  // Neither cancelled drag changed the slots, the section names, the current section or
  // ButtonsMoved, and no drag image is left.
  EXPECT_EQ(slotTexts(), (std::vector<std::string>{"A1", "B1", "A2", "A3", "C1"}));
  EXPECT_EQ(module->SectionName[0], "A");
  EXPECT_EQ(module->CurrentSection, 1);
  EXPECT_FALSE(module->ButtonsMoved);
  EXPECT_EQ(window().findChild<QWidget*>(QStringLiteral("controlDragImage")), nullptr);
}

} // namespace
} // namespace qb
