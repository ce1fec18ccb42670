// The bar's keyboard rules and screen-reader names, headless: grid moves at
// the edges and across pages, the typed search and its pause, finding a
// button in another section by its text or tooltip, and names that follow
// renames, moves and deletions.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bar/keyboard.h"
#include "bar_fixture.h"

namespace qb {
namespace {

using testing_support::BarFixture;

TEST(GridMoves, FollowTheOrderDownAndKeepTheRowAcross) {
  // 3 rows by 2 columns a page, 8 buttons: a b c | d e f on page 0, g h on page 1.
  const ButtonGrid grid{3, 2};
  struct Case {
    int place;
    GridMove move;
    int to;
  };
  const Case cases[] = {
      {0, GridMove::Up, 0},    {0, GridMove::Left, 0},  {2, GridMove::Down, 3},  {3, GridMove::Up, 2},
      {1, GridMove::Right, 4}, {4, GridMove::Right, 7}, {5, GridMove::Right, 7}, {7, GridMove::Right, 7},
      {6, GridMove::Right, 6}, {7, GridMove::Down, 7},  {6, GridMove::Left, 3},  {3, GridMove::Left, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(moveInGrid(c.place, 8, grid, c.move), c.to) << c.place << " " << static_cast<int>(c.move);
  }
  EXPECT_EQ(moveInGrid(0, 0, grid, GridMove::Down), 0);
  const int pages[] = {0, 0, 0, 0, 0, 0, 1, 1};
  for (int place = 0; place < 8; ++place) EXPECT_EQ(pageOf(place, grid), pages[place]) << place;
}

TEST(TypedSearchText, GrowsShrinksAndStartsAgainAfterAPause) {
  TypedSearch search;
  search.type("n", 1000);
  search.type("\xC3\xA9", 1100); // é
  EXPECT_EQ(search.text(1200), "n\xC3\xA9");
  EXPECT_EQ(search.remaining(1200), TypedSearch::kPauseMilliseconds - 100);
  // Backspace takes a whole character.
  EXPECT_TRUE(search.backspace(1300));
  EXPECT_EQ(search.text(1300), "n");
  EXPECT_EQ(search.text(1300 + TypedSearch::kPauseMilliseconds), "");
  EXPECT_FALSE(search.backspace(1300 + TypedSearch::kPauseMilliseconds));
  search.type("o", 5000);
  EXPECT_EQ(search.text(5001), "o");
  EXPECT_TRUE(containsIgnoringCase("My Notes", "NOT"));
  EXPECT_FALSE(containsIgnoringCase("My Notes", "nots"));
}

class KeyboardHeadless : public BarFixture {
protected:
  void SetUp() override {
    BarFixture::SetUp();
    const std::string sep = "\xFF";
    writeSettings({"[Options]", "EnableSystemButtons=1", "SectionNum=2", "LastSection=1",
                   "Section1Name=Tools", "Section1Size=-1", "Section2Name=Files", "Section2Size=3",
                   "[Buttons]",
                   "Button1=/nowhere/editor" + sep + "1" + sep + "Text Editor" + sep + "Edit" + sep,
                   "Button2=/nowhere/shell" + sep + "1" + sep + "Terminal" + sep + "Term" + sep,
                   "Button3=/nowhere/notes.txt" + sep + "2" + sep + "My notes" + sep + "Notes" + sep,
                   "Button4=/media/stick/" + sep + "2" + sep + sep + sep});
    run("start");
  }
  std::string nameOf(const char* control, int index = -1) {
    return bar().accessibleOf(bar().control(control, index)).name;
  }
};

TEST_F(KeyboardHeadless, TypedLettersFindAButtonInAnotherSection) {
  const auto lines = run("Form_KeyDown 78 0\nForm_KeyDown 79 0");
  EXPECT_EQ(module().CurrentSection, 2);
  EXPECT_TRUE(contains(lines, "focus buttonObj(2)"));
  ASSERT_TRUE(bar().note());
  EXPECT_EQ(bar().note()->text, "no");
  // Nothing found leaves the focus where it is.
  run("Form_KeyDown 88 0");
  EXPECT_EQ(bar().note()->text, "nox");
  EXPECT_EQ(bar().ActiveControl(), &bar().buttonObj(2));
}

// A key that switches sections gives the focus once, to where it lands;
// the off-screen holder a click parks it on is no control of the user's.
TEST_F(KeyboardHeadless, ASectionSwitchFromTheKeyboardFocusesOnlyItsTarget) {
  struct Step {
    const char* keys;
    std::int16_t section;
    const char* lands;
  };
  for (const Step& step : {Step{"Form_KeyDown 34 2", 2, "focus buttonObj(2)"},
                           Step{"Form_KeyDown 33 2", 1, "focus buttonObj(0)"},
                           Step{"Form_KeyDown 89 0", 2, "focus buttonObj(2)"}}) {
    std::vector<std::string> focused;
    for (const std::string& line : run(step.keys)) {
      if (line.rfind("focus ", 0) == 0 && line != "focus hider") focused.push_back(line);
    }
    EXPECT_EQ(module().CurrentSection, step.section) << step.keys;
    EXPECT_EQ(focused, std::vector<std::string>{step.lands}) << step.keys;
  }
}

// Deleting the focused button leaves the keyboard in its section: on the
// button now in its place, else the last one, else the section button.
TEST_F(KeyboardHeadless, DeletingTheFocusedButtonKeepsTheKeyboardInItsSection) {
  struct Step {
    int deleted;
    const Control* lands;
  };
  for (const Step& step : {Step{1, &bar().buttonObj(0)}, Step{0, &bar().sectionButton(0)}}) {
    bar().buttonObj(step.deleted).SetFocus();
    run("buttonObj_MouseDown " + std::to_string(step.deleted) + " 2 0 0 0\ndelete_Click");
    EXPECT_EQ(bar().ActiveControl(), step.lands) << step.deleted;
    EXPECT_TRUE(bar().ActiveControl()->Visible()) << step.deleted;
  }
}

TEST_F(KeyboardHeadless, ScreenReaderNamesFollowTheModel) {
  // Large buttons read their whole tooltip, text-only ones their text; a
  // button with neither reads its target's name.
  EXPECT_EQ(nameOf("buttonObj", 0), "Text Editor");
  EXPECT_EQ(nameOf("buttonObj", 2), "Notes");
  EXPECT_EQ(nameOf("buttonObj", 3), "stick");
  const AccessibleInfo tools = bar().accessibleOf(bar().sectionButton(0));
  EXPECT_EQ(tools.role, AccessibleInfo::Role::Tab);
  EXPECT_TRUE(tools.selected);
  EXPECT_FALSE(bar().accessibleOf(bar().sectionButton(1)).selected);
  EXPECT_EQ(nameOf("buttonLogoff"), "Log off");
  EXPECT_EQ(nameOf("buttonShutdown"), "Shut down");
  EXPECT_EQ(nameOf("buttonRestart"), "Restart");
  EXPECT_EQ(nameOf("MinBut"), "Eject");
  EXPECT_EQ(nameOf("buttonBG"), "Tools");
  EXPECT_EQ(bar().accessibleOf(bar().hider()).role, AccessibleInfo::Role::Hidden);

  run("sectionButton_MouseDown 0 2 0 0 0\nanswer input Work\nrenamesection_Click");
  EXPECT_EQ(nameOf("sectionButton", 0), "Work");
  EXPECT_EQ(nameOf("buttonBG"), "Work");
  run("sectionButton_Click 1");
  EXPECT_TRUE(bar().accessibleOf(bar().sectionButton(1)).selected);
  EXPECT_FALSE(bar().accessibleOf(bar().sectionButton(0)).selected);
  run("sectionButton_Click 0\ncall MoveButton 1 0");
  EXPECT_EQ(nameOf("buttonObj", 0), "Terminal");
  EXPECT_EQ(nameOf("buttonObj", 1), "Text Editor");
  run("buttonObj_MouseDown 0 2 0 0 0\ndelete_Click");
  EXPECT_EQ(nameOf("buttonObj", 0), "Text Editor");
}

// A screen reader reads the section buttons as a row of tabs and the shown
// buttons as a group named by their section (and page), each with its place
// there; edit mode's button as a toggle; and after each button's name, what
// it starts.
class ReaderGroupsHeadless : public BarFixture {
protected:
  // Tools holds a program, a menu entry and a folder, then `morePrograms`
  // more programs; Files a text-only document.
  void start(int morePrograms) {
    const std::string sep = "\xFF";
    std::vector<std::string> lines{"[Options]",
                                   "SectionNum=3",
                                   "LastSection=1",
                                   "Section1Name=Tools",
                                   "Section1Size=-1",
                                   "Section2Name=Files",
                                   "Section2Size=3",
                                   "Section3Name=",
                                   "Section3Size=-1",
                                   "[Buttons]",
                                   "Button1=/nowhere/notes.txt" + sep + "2" + sep + "My notes" + sep +
                                       "Notes" + sep,
                                   "Button2=/nowhere/tool.exe" + sep + "1" + sep + "Shell" + sep + sep,
                                   "Button3=/nowhere/app.desktop" + sep + "1" + sep + "App" + sep + sep,
                                   "Button4=/nowhere/stick/" + sep + "1" + sep + "Stick" + sep + sep};
    for (int i = 0; i < morePrograms; ++i)
      lines.push_back("Button" + std::to_string(5 + i) + "=/nowhere/tool.exe" + sep + "1" + sep + "Shell" +
                      sep + sep);
    writeSettings(lines);
    run("start");
  }
  AccessibleInfo of(const char* control, int index = -1) {
    return bar().accessibleOf(bar().control(control, index));
  }
};

TEST_F(ReaderGroupsHeadless, TabsAndButtonsHaveTheirGroupsPlacesAndKinds) {
  start(0);
  struct Tab {
    int index;
    const char* name;
  };
  for (const Tab& tab : {Tab{0, "Tools"}, Tab{1, "Files"}, Tab{2, "Section 3"}}) {
    const AccessibleInfo info = of("sectionButton", tab.index);
    EXPECT_EQ(info.name, tab.name);
    EXPECT_EQ(info.group, "Sections");
    EXPECT_EQ(info.position, tab.index + 1);
    EXPECT_EQ(info.setSize, 3);
  }
  struct Button {
    int slot;
    const char* description;
  };
#ifdef _WIN32
  constexpr const char* kEntryKind = "document"; // menu entries are Linux's
#else
  constexpr const char* kEntryKind = "menu entry";
#endif
  for (const Button& button : {Button{1, "program"}, Button{2, kEntryKind}, Button{3, "folder"}}) {
    const AccessibleInfo info = of("buttonObj", button.slot);
    EXPECT_EQ(info.group, "Tools") << button.slot;
    EXPECT_EQ(info.position, button.slot) << button.slot;
    EXPECT_EQ(info.setSize, 3) << button.slot;
    EXPECT_EQ(bar().accessibleDescriptionOf(bar().buttonObj(button.slot)), button.description) << button.slot;
  }
  // Not shown: in no group. A text-only button adds its tooltip.
  EXPECT_EQ(of("buttonObj", 0).group, "");
  EXPECT_EQ(bar().accessibleDescriptionOf(bar().buttonObj(0)), "document, My notes");
  run("sectionButton_Click 1");
  EXPECT_EQ(of("buttonObj", 0).group, "Files");
  EXPECT_EQ(of("buttonObj", 0).position, 1);
  EXPECT_EQ(of("buttonObj", 1).group, "");
  // A tooltip that only repeats the name is not said again.
  EXPECT_EQ(bar().accessibleDescriptionOf(bar().oButton()), "");

  EXPECT_EQ(of("reOrgBut").role, AccessibleInfo::Role::Toggle);
  EXPECT_FALSE(of("reOrgBut").selected);
  run("reOrgBut_Click");
  EXPECT_TRUE(of("reOrgBut").selected);
}

// A section of more buttons than a page holds reads as pages.
TEST_F(ReaderGroupsHeadless, TheButtonsPageIsInTheGroupsName) {
  start(120);
  const Control& scroll = bar().HScroll1();
  ASSERT_TRUE(scroll.Visible());
  const int pages = static_cast<int>(scroll.Max()) + 1;
  ASSERT_GT(pages, 1);
  const std::string last = std::to_string(pages);
  EXPECT_EQ(of("buttonObj", 1).group, "Tools, page 1 of " + last);
  bar().buttonObj(1).SetFocus();
  run("Form_KeyDown 35 0");
  const Control* focused = bar().ActiveControl();
  ASSERT_NE(focused, nullptr);
  EXPECT_EQ(of("buttonObj", focused->index()).group, "Tools, page " + last + " of " + last);
  EXPECT_EQ(of("buttonObj", 1).group, "Tools, page 1 of " + last) << "the first page, though not shown";
}

} // namespace
} // namespace qb
