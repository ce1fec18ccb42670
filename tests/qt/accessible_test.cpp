// The bar's widgets as Qt's accessibility layer hands them to screen
// readers: every control shown has a name and its role, the section buttons
// are tabs with the current one selected, the spare buttons are out of
// reach, and the names follow renames, moves and deletions at once.

#include <QAccessible>
#include <QWidget>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "bar/form1.h"
#include "headless_bar.h"
#include "options/frmoptions.h"
#include "settings/module1.h"

namespace qb {
namespace {

using testing::pumpEvents;

std::string record(const std::string& path, int section, const std::string& tip, const std::string& text) {
  const char sep = '\xFF';
  return path + sep + std::to_string(section) + sep + tip + sep + text + sep;
}

class AccessibleBar : public testing::HeadlessBar {
protected:
  AccessibleBar()
      : HeadlessBar("[Options]\nEnableSound=0\nEnableSystemButtons=1\nEnableColors=1\nSectionNum=2\n"
                    "LastSection=1\nSection1Name=Tools\nSection1Size=0\nSection2Name=Files\n[Buttons]\n"
                    "Button1=" +
                    record("/nowhere/editor", 1, "Text Editor", "Edit") +
                    "\nButton2=" + record("/nowhere/shell", 1, "Terminal", "Term") + "\n") {}

  QAccessibleInterface* of(const char* name, int index = -1) {
    return QAccessible::queryAccessibleInterface(&widget(name, index));
  }
  std::string nameOf(const char* name, int index = -1) {
    return of(name, index)->text(QAccessible::Name).toStdString();
  }
};

TEST_F(AccessibleBar, EveryControlShownHasANameAndItsRole) {
  QAccessibleInterface* bar = QAccessible::queryAccessibleInterface(&window());
  ASSERT_NE(bar, nullptr);
  int shown = 0;
  // The window's controls, and those of its groups, which have no widget.
  std::vector<QAccessibleInterface*> children;
  for (int i = 0; i < bar->childCount(); ++i) children.push_back(bar->child(i));
  for (std::size_t i = 0; i < children.size(); ++i) {
    QAccessibleInterface* child = children[i];
    if (!child || child->state().invisible) continue;
    if (!child->object()) {
      EXPECT_FALSE(child->text(QAccessible::Name).isEmpty()) << child->role();
      for (int k = 0; k < child->childCount(); ++k) children.push_back(child->child(k));
      continue;
    }
    if (!child->object()->isWidgetType() || !static_cast<QWidget*>(child->object())->isVisible()) continue;
    ++shown;
    EXPECT_FALSE(child->text(QAccessible::Name).trimmed().isEmpty())
        << child->object()->objectName().toStdString();
  }
  EXPECT_GE(shown, 11);

  struct Case {
    const char* control;
    int index;
    QAccessible::Role role;
    const char* name;
  };
  // Small buttons show no caption: they read their tooltip.
  for (const Case& c : {Case{"buttonObj", 0, QAccessible::Button, "Text Editor"},
                        Case{"sectionButton", 0, QAccessible::PageTab, "Tools"},
                        Case{"sectionButton", 1, QAccessible::PageTab, "Files"},
                        Case{"buttonLogoff", -1, QAccessible::Button, "Log off"},
                        Case{"buttonShutdown", -1, QAccessible::Button, "Shut down"},
                        Case{"buttonRestart", -1, QAccessible::Button, "Restart"},
                        Case{"oButton", -1, QAccessible::Button, "Options"},
                        Case{"aButton", -1, QAccessible::Button, "About Box and Help"},
                        Case{"HScroll1", -1, QAccessible::ScrollBar, "Pages"}}) {
    EXPECT_EQ(of(c.control, c.index)->role(), c.role) << c.control;
    EXPECT_EQ(nameOf(c.control, c.index), c.name) << c.control;
  }
  EXPECT_TRUE(of("sectionButton", 0)->state().selected);
  EXPECT_FALSE(of("sectionButton", 1)->state().selected);
  // The off-screen focus holder is no part of the tree at all.
  for (const char* spare : {"hider", "tempButton", "tempButton2"}) {
    EXPECT_EQ(face->widgetOf(form().control(spare)), nullptr) << spare;
  }
  EXPECT_TRUE(of("buttonObj", 0)
                  ->actionInterface()
                  ->actionNames()
                  .contains(QAccessibleActionInterface::pressAction()));
}

// The section buttons sit in a page tab list, the buttons shown in a group
// named by their section, so that a reader says "2 of 2" and names where the
// focus came; edit mode's button is a toggle; each button says what it is
// after its name; the bar is a frame and the options panel a dialog.
TEST_F(AccessibleBar, TabsAndButtonsAreReadInTheirGroups) {
  QAccessibleInterface* bar = QAccessible::queryAccessibleInterface(&window());
  EXPECT_EQ(bar->role(), QAccessible::Window);
  QAccessibleInterface* tabs = of("sectionButton", 1)->parent();
  ASSERT_NE(tabs, nullptr);
  EXPECT_EQ(tabs->role(), QAccessible::PageTabList);
  EXPECT_EQ(tabs->childCount(), 2);
  EXPECT_EQ(tabs->indexOfChild(of("sectionButton", 1)), 1);
  EXPECT_EQ(tabs->child(0), of("sectionButton", 0));
  EXPECT_EQ(tabs->parent(), bar);
  EXPECT_GE(bar->indexOfChild(tabs), 0);
  EXPECT_EQ(bar->indexOfChild(of("sectionButton", 0)), -1);

  QAccessibleInterface* page = of("buttonObj", 1)->parent();
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->role(), QAccessible::Pane);
  EXPECT_EQ(page->text(QAccessible::Name), QStringLiteral("Tools"));
  EXPECT_EQ(page->indexOfChild(of("buttonObj", 1)), 1);
  EXPECT_EQ(page->childCount(), 2);
  EXPECT_EQ(of("oButton")->parent(), bar);

  // Another section: a group of another name, which a reader announces.
  form().sectionButton_Click(1);
  pumpEvents();
  EXPECT_EQ(of("buttonObj", 0)->parent(), bar) << "a hidden button is in no group";
  form().sectionButton_Click(0);
  pumpEvents();
  EXPECT_EQ(of("buttonObj", 0)->parent()->text(QAccessible::Name), QStringLiteral("Tools"));

  QAccessibleInterface* edit = of("reOrgBut");
  EXPECT_EQ(edit->role(), QAccessible::CheckBox);
  EXPECT_TRUE(edit->state().checkable);
  EXPECT_FALSE(edit->state().checked);
  form().reOrgBut_Click();
  pumpEvents();
  EXPECT_TRUE(edit->state().checked);
  form().reOrgBut_Click();
  pumpEvents();

  // The buttons' targets do not exist: documents by their names.
  EXPECT_EQ(of("buttonObj", 0)->text(QAccessible::Description), QStringLiteral("document"));
  EXPECT_EQ(of("oButton")->text(QAccessible::Description), QString());
  EXPECT_EQ(of("reOrgBut")->text(QAccessible::Description),
            QStringLiteral("Click to make buttons movable (to arrange them) and click again when done"));

  form().oButton_Click();
  pumpEvents();
  QWidget* panel = face->windowOf(module->optionsPanel());
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(QAccessible::queryAccessibleInterface(panel)->role(), QAccessible::Dialog);
}

TEST_F(AccessibleBar, NamesFollowRenamesMovesAndDeletions) {
  module->MenuIndex = 0;
  host.queueInput("Work");
  form().renamesection_Click();
  pumpEvents();
  EXPECT_EQ(nameOf("sectionButton", 0), "Work");

  module->MoveButton(1, 0);
  form().ArrangeButtons();
  pumpEvents();
  EXPECT_EQ(nameOf("buttonObj", 0), "Terminal");
  EXPECT_EQ(nameOf("buttonObj", 1), "Text Editor");

  module->MenuIndex = 0;
  form().delete_Click();
  pumpEvents();
  EXPECT_EQ(nameOf("buttonObj", 0), "Text Editor");

  form().sectionButton_Click(1);
  pumpEvents();
  EXPECT_TRUE(of("sectionButton", 1)->state().selected);
  EXPECT_FALSE(of("sectionButton", 0)->state().selected);
}

TEST_F(AccessibleBar, APressByAnAssistiveToolStartsTheButtonAsTheKeyboardDoes) {
  const std::size_t before = log.str().size();
  of("buttonObj", 1)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
  pumpEvents();
  EXPECT_NE(log.str().substr(before).find("opendocument \"/nowhere/shell\""), std::string::npos)
      << log.str().substr(before);
}

} // namespace
} // namespace qb
