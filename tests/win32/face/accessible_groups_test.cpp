// What screen readers get of the bar's groups under Wine: the section
// buttons in a page tab list, so that a reader says "2 of 3", the buttons
// shown in a group named by section and page, each group once among the
// window's children; the bar a frame and the options panel a dialog; what
// is announced when a section or page changes; and one focus change per key.

#include <windows.h>

#include <oleacc.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "help/about.h"
#include "help/tour.h"
#include "options/frmoptions.h"
#include "win32/face/accessible_reading.h"
#include "win32/face/windows_bar.h"

namespace qb::test {
namespace {

struct Releaser {
  void operator()(IUnknown* object) const { object->Release(); }
};
using Object = std::unique_ptr<IAccessible, Releaser>;

Object accessibleOf(IDispatch* dispatch) {
  if (!dispatch) return nullptr;
  IAccessible* object = nullptr;
  dispatch->QueryInterface(__uuidof(IAccessible), reinterpret_cast<void**>(&object));
  dispatch->Release();
  return Object(object);
}

Object parentOf(IAccessible* object) {
  IDispatch* parent = nullptr;
  if (!object || FAILED(object->get_accParent(&parent))) return nullptr;
  return accessibleOf(parent);
}

LONG childCountOf(IAccessible* object) {
  LONG count = -1;
  if (object) object->get_accChildCount(&count);
  return count;
}

Object childOf(IAccessible* object, LONG position) {
  VARIANT child;
  ::VariantInit(&child);
  child.vt = VT_I4;
  child.lVal = position;
  IDispatch* found = nullptr;
  if (!object || FAILED(object->get_accChild(child, &found))) return nullptr;
  return accessibleOf(found);
}

Object windowObject(HWND window, LONG id) {
  IAccessible* object = nullptr;
  if (FAILED(::AccessibleObjectFromWindow(window, static_cast<DWORD>(id), __uuidof(IAccessible),
                                          reinterpret_cast<void**>(&object))))
    return nullptr;
  return Object(object);
}

HWND windowOfObject(IAccessible* object) {
  HWND window = nullptr;
  if (object) ::WindowFromAccessibleObject(object, &window);
  return window;
}

// The name a reader reads of the object an event names.
std::wstring nameHeard(const Heard& event) {
  IAccessible* object = nullptr;
  VARIANT child;
  ::VariantInit(&child);
  if (FAILED(::AccessibleObjectFromEvent(event.window, static_cast<DWORD>(event.object),
                                         static_cast<DWORD>(event.child), &object, &child)))
    return {};
  const Object held(object);
  BSTR name = nullptr;
  if (FAILED(object->get_accName(child, &name))) return {};
  return taken(name);
}

TEST_F(WindowsBar, TabsAndShownButtonsAreReadInTheirGroups) {
  int shownOnPage = 0;
  for (int k = 0; k < 6; ++k) shownOnPage += ::IsWindowVisible(child("buttonObj", k)) ? 1 : 0;
  ASSERT_GT(shownOnPage, 1);
  ASSERT_LT(shownOnPage, 6) << "the first section holds more than a page";
  struct Case {
    const char* control;
    int index;
    LONG groupRole;
    const wchar_t* groupName;
    LONG position;
    LONG count;
  };
  for (const Case& c : {Case{"sectionButton", 0, ROLE_SYSTEM_PAGETABLIST, L"Sections", 1, 3},
                        Case{"sectionButton", 1, ROLE_SYSTEM_PAGETABLIST, L"Sections", 2, 3},
                        Case{"sectionButton", 2, ROLE_SYSTEM_PAGETABLIST, L"Sections", 3, 3},
                        Case{"buttonObj", 0, ROLE_SYSTEM_GROUPING, L"Tools, page 1 of 2", 1, shownOnPage},
                        Case{"buttonObj", 1, ROLE_SYSTEM_GROUPING, L"Tools, page 1 of 2", 2, shownOnPage}}) {
    const std::string what = std::string(c.control) + "(" + std::to_string(c.index) + ")";
    const Object control(objectOf(child(c.control, c.index)));
    const Object group = parentOf(control.get());
    ASSERT_NE(group, nullptr) << what;
    const Read seen = readObject(group.get());
    EXPECT_EQ(seen.role, c.groupRole) << what;
    EXPECT_EQ(seen.name, c.groupName) << what;
    EXPECT_EQ(seen.state & STATE_SYSTEM_INVISIBLE, 0) << what;
    // Which of how many: its place among the group's children.
    EXPECT_EQ(childCountOf(group.get()), c.count) << what;
    EXPECT_EQ(readObject(childOf(group.get(), c.position).get()).name, readObject(control.get()).name)
        << what;
    const Object bar = parentOf(group.get());
    EXPECT_EQ(windowOfObject(bar.get()), window()) << what;
    EXPECT_EQ(readObject(bar.get()).role, ROLE_SYSTEM_CLIENT) << what;
  }

  // The open section is the list's selection.
  const Object tabs = parentOf(Object(objectOf(child("sectionButton", 2))).get());
  VARIANT chosen;
  ::VariantInit(&chosen);
  ASSERT_EQ(tabs->get_accSelection(&chosen), S_OK);
  ASSERT_EQ(chosen.vt, VT_DISPATCH);
  EXPECT_EQ(readObject(accessibleOf(chosen.pdispVal).get()).name, L"Tools");

  // The bar's children: each group once, in place of its controls.
  ASSERT_NE(child("hider"), nullptr);
  const Object bar(objectOf(window()));
  int lists = 0;
  int groups = 0;
  for (LONG k = 1; k <= childCountOf(bar.get()); ++k) {
    const Object read = childOf(bar.get(), k);
    ASSERT_NE(read, nullptr) << k;
    const LONG role = readObject(read.get()).role;
    lists += role == ROLE_SYSTEM_PAGETABLIST ? 1 : 0;
    groups += role == ROLE_SYSTEM_GROUPING ? 1 : 0;
    const HWND at = windowOfObject(read.get());
    // Nor is the off-screen focus holder there.
    for (const HWND left : {child("sectionButton", 0), child("sectionButton", 1), child("buttonObj", 0),
                            child("hider"), child("tempButton")})
      EXPECT_NE(at, left) << k;
  }
  EXPECT_EQ(lists, 1);
  EXPECT_EQ(groups, 1);

  // Another section: a hidden button is in no group, the shown ones are in
  // the group of the section.
  form().sectionButton_Click(1);
  pump();
  EXPECT_NE(readObject(parentOf(Object(objectOf(child("buttonObj", 0))).get()).get()).role,
            ROLE_SYSTEM_GROUPING);
  EXPECT_EQ(readObject(parentOf(Object(objectOf(child("buttonObj", 6))).get()).get()).name, L"Docs & Notes");
}

TEST_F(WindowsBar, TheBarAndHelpWindowsReadAsFramesAndTheOptionsPanelAsADialog) {
  form().oButton_Click();
  module->about().Show();
  module->tour().Show();
  pump(300);
  struct Case {
    const char* what;
    HWND window;
    LONG id;
    LONG role;
  };
  // The system's window objects around them read as windows.
  for (const Case& c :
       {Case{"bar", window(), OBJID_CLIENT, ROLE_SYSTEM_CLIENT},
        Case{"about", face->windowOf(module->about()), OBJID_CLIENT, ROLE_SYSTEM_CLIENT},
        Case{"tour", face->windowOf(module->tour()), OBJID_CLIENT, ROLE_SYSTEM_CLIENT},
        Case{"options", face->windowOf(module->optionsPanel()), OBJID_CLIENT, ROLE_SYSTEM_DIALOG}}) {
    ASSERT_NE(c.window, nullptr) << c.what;
    EXPECT_EQ(readObject(windowObject(c.window, c.id).get()).role, c.role) << c.what << " " << c.id;
  }
}

// Each change is heard once: the tab chosen by a click or a key, and the
// group's new name after another section or page.
TEST_F(WindowsBar, SwitchesAndPageTurnsAreAnnouncedOnce) {
  struct Case {
    const char* what;
    std::function<void()> act;
    int chosenTab;
    const wchar_t* groupName;
  };
  const std::vector<Case> steps{
      {"page turn", [&] { form().HScroll1().setValue(1); }, -1, L"Tools, page 2 of 2"},
      {"click on a section", [&] { form().sectionButton_Click(1); }, 1, L"Docs & Notes"},
      {"Ctrl+Page Down",
       [&] {
         const CtrlHeld ctrl;
         ::SendMessageW(child("sectionButton", 1), WM_KEYDOWN, VK_NEXT, 0);
       },
       2, L"Games"},
      {"click back", [&] { form().sectionButton_Click(0); }, 0, L"Tools, page 1 of 2"},
  };
  for (const Case& step : steps) {
    std::vector<Heard> events;
    const Listening listening(events);
    ASSERT_TRUE(listening.listens());
    step.act();
    pump(300);
    const std::vector<Heard> selections = only(events, EVENT_OBJECT_SELECTION);
    if (step.chosenTab < 0) {
      EXPECT_TRUE(selections.empty()) << step.what;
    } else {
      ASSERT_EQ(selections.size(), 1u) << step.what;
      EXPECT_EQ(selections[0].window, child("sectionButton", step.chosenTab)) << step.what;
      EXPECT_NE(read(selections[0].window).state & STATE_SYSTEM_SELECTED, 0) << step.what;
    }
    std::vector<Heard> renamedGroups;
    for (const Heard& renamed : only(events, EVENT_OBJECT_NAMECHANGE)) {
      if (renamed.window == window() && renamed.object > 0) renamedGroups.push_back(renamed);
    }
    ASSERT_EQ(renamedGroups.size(), 1u) << step.what;
    EXPECT_EQ(nameHeard(renamedGroups[0]), step.groupName) << step.what;
  }
}

} // namespace
} // namespace qb::test
