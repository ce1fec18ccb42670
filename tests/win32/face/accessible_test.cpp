// What screen readers get of the bar's windows under Wine, through the
// system's own calls (AccessibleObjectFromWindow): each control's name as
// the form gives it, kept current; section buttons as page tabs with the
// current one selected, the other buttons as push buttons, option buttons
// as radio buttons, edit mode's button pressed while the mode is on; what
// each button is after its name; the spare buttons out of reach; and a
// press by an assistive tool that starts a button as the keyboard does.

#include <windows.h>

#include <oleacc.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "options/frmoptions.h"
#include "win32/face/accessible_reading.h"
#include "win32/face/windows_bar.h"

namespace qb::test {
namespace {

HRESULT pressByAssistiveTool(HWND window) {
  IAccessible* object = objectOf(window);
  if (!object) return E_FAIL;
  const HRESULT pressed = object->accDoDefaultAction(self());
  object->Release();
  return pressed;
}

// The windows whose names screen readers were told changed.
std::vector<HWND>* renamedWindows = nullptr;

void CALLBACK heardNameChange(HWINEVENTHOOK, DWORD event, HWND window, LONG object, LONG child, DWORD,
                              DWORD) {
  if (renamedWindows && event == EVENT_OBJECT_NAMECHANGE && object == OBJID_CLIENT && child == CHILDID_SELF)
    renamedWindows->push_back(window);
}

bool selected(const Read& seen) {
  return (seen.state & STATE_SYSTEM_SELECTED) != 0;
}

TEST_F(WindowsBar, ScreenReadersGetEachButtonsNameAndRoleFromItsForm) {
  struct Case {
    const char* control;
    int index;
    LONG role;
    const wchar_t* name;
    const wchar_t* action;
  };
  // The small buttons show no caption: they read their tooltip.
  for (const Case& c : {Case{"buttonObj", 0, ROLE_SYSTEM_PUSHBUTTON, L"tip 0", L"Press"},
                        Case{"buttonObj", 1, ROLE_SYSTEM_PUSHBUTTON, L"tip 1", L"Press"},
                        Case{"sectionButton", 0, ROLE_SYSTEM_PAGETAB, L"Tools", L"Switch"},
                        Case{"sectionButton", 1, ROLE_SYSTEM_PAGETAB, L"Docs & Notes", L"Switch"},
                        Case{"oButton", -1, ROLE_SYSTEM_PUSHBUTTON, L"Options", L"Press"},
                        Case{"aButton", -1, ROLE_SYSTEM_PUSHBUTTON, L"About Box and Help", L"Press"},
                        Case{"reOrgBut", -1, ROLE_SYSTEM_PUSHBUTTON, L"Edit mode", L"Press"},
                        Case{"HScroll1", -1, ROLE_SYSTEM_SCROLLBAR, L"Pages", nullptr}}) {
    const Read seen = read(child(c.control, c.index));
    ASSERT_TRUE(seen.found) << c.control << "(" << c.index << ")";
    EXPECT_EQ(seen.name, c.name) << c.control << "(" << c.index << ")";
    EXPECT_EQ(seen.role, c.role) << c.control << "(" << c.index << ")";
    EXPECT_EQ(seen.state & STATE_SYSTEM_INVISIBLE, 0) << c.control << "(" << c.index << ")";
    if (c.action) {
      EXPECT_EQ(seen.action, c.action) << c.control << "(" << c.index << ")";
    }
  }
  EXPECT_TRUE(selected(read(child("sectionButton", 0))));
  EXPECT_FALSE(selected(read(child("sectionButton", 1))));
  // The spare buttons the program keeps out of sight are out of reach, and
  // cannot be pressed.
  for (const char* spare : {"hider", "tempButton", "tempButton2"}) {
    const Read seen = read(child(spare));
    ASSERT_TRUE(seen.found) << spare;
    EXPECT_NE(seen.state & STATE_SYSTEM_INVISIBLE, 0) << spare;
    EXPECT_EQ(seen.action, L"") << spare;
    EXPECT_EQ(pressByAssistiveTool(child(spare)), DISP_E_MEMBERNOTFOUND) << spare;
  }
}

TEST_F(WindowsBar, NamesAndTheSelectedTabFollowTheChangesAsTheyAreMade) {
  std::vector<HWND> renamed;
  renamedWindows = &renamed;
  const HWINEVENTHOOK hook =
      ::SetWinEventHook(EVENT_OBJECT_NAMECHANGE, EVENT_OBJECT_NAMECHANGE, nullptr, heardNameChange,
                        ::GetCurrentProcessId(), 0, WINEVENT_OUTOFCONTEXT);
  ASSERT_NE(hook, nullptr);
  module->MenuIndex = 0;
  host.queueInput("Work");
  form().renamesection_Click();
  pump();
  EXPECT_EQ(read(child("sectionButton", 0)).name, L"Work");
  // Screen readers that listen hear of it.
  EXPECT_NE(std::find(renamed.begin(), renamed.end(), child("sectionButton", 0)), renamed.end());
  EXPECT_EQ(std::find(renamed.begin(), renamed.end(), child("sectionButton", 1)), renamed.end());
  ::UnhookWinEvent(hook);
  renamedWindows = nullptr;

  form().sectionButton_Click(1);
  pump();
  EXPECT_TRUE(selected(read(child("sectionButton", 1))));
  EXPECT_FALSE(selected(read(child("sectionButton", 0))));
}

// Edit mode's button stays pressed while the mode is on; each button says
// what it is after its name, and its tooltip only when that is not its name.
TEST_F(WindowsBar, EditModeReadsPressedAndButtonsSayWhatTheyAre) {
  EXPECT_EQ(read(child("reOrgBut")).state & STATE_SYSTEM_PRESSED, 0);
  form().reOrgBut_Click();
  pump();
  EXPECT_NE(read(child("reOrgBut")).state & STATE_SYSTEM_PRESSED, 0);
  form().reOrgBut_Click();
  pump();
  EXPECT_EQ(read(child("reOrgBut")).state & STATE_SYSTEM_PRESSED, 0);

  EXPECT_EQ(read(child("oButton")).description, L"");
  EXPECT_EQ(read(child("reOrgBut")).description,
            L"Click to make buttons movable (to arrange them) and click again when done");
  EXPECT_EQ(read(child("buttonObj", 1)).description, L"program");
}

TEST_F(WindowsBar, OptionButtonsReadAsRadioButtonsAndAnAssistivePressChoosesOne) {
  ::SendMessageW(child("oButton"), BM_CLICK, 0, 0);
  pump();
  frmOptions& panel = module->optionsPanel();
  ASSERT_NE(face->windowOf(panel), nullptr);
  const HWND toTop = face->windowOf(panel.control("Option1", 0));
  const HWND toSide = face->windowOf(panel.control("Option1", 1));
  const Read top = read(toTop);
  const Read side = read(toSide);
  EXPECT_EQ(top.name, L"Shade to the Top");
  EXPECT_EQ(side.name, L"Shade left or right");
  EXPECT_EQ(top.role, ROLE_SYSTEM_RADIOBUTTON);
  EXPECT_EQ(side.role, ROLE_SYSTEM_RADIOBUTTON);
  EXPECT_NE(top.state & STATE_SYSTEM_CHECKED, 0);
  EXPECT_EQ(side.state & STATE_SYSTEM_CHECKED, 0);

  EXPECT_EQ(pressByAssistiveTool(toSide), S_OK);
  pump();
  EXPECT_EQ(module->WindowShadeMode, 1);
  EXPECT_EQ(read(toTop).state & STATE_SYSTEM_CHECKED, 0);
  EXPECT_NE(read(toSide).state & STATE_SYSTEM_CHECKED, 0);
}

TEST_F(WindowsBar, APressByAnAssistiveToolStartsTheButtonAsTheKeyboardDoes) {
  EXPECT_EQ(pressByAssistiveTool(child("buttonObj", 0)), S_OK);
  const std::vector<std::string> words = seen();
  ASSERT_EQ(words.size(), 3u) << log.str();
  EXPECT_EQ(words[1], "two words");
  EXPECT_EQ(words[2], "plain");
}

// Each key moves the focus straight to where it lands: a reader hears one
// change, on that control, never the controls between.
TEST_F(WindowsBar, EachKeyMovesTheFocusOnceStraightToItsTarget) {
  int firstOnPageTwo = 0;
  while (firstOnPageTwo < 6 && ::IsWindowVisible(child("buttonObj", firstOnPageTwo))) ++firstOnPageTwo;
  ASSERT_LT(firstOnPageTwo, 6) << "the first section holds more than a page";
  ::SetForegroundWindow(window());
  ::SetFocus(child("buttonObj", 0));
  pump();
  ASSERT_EQ(::GetFocus(), child("buttonObj", 0));
  const auto key = [](WPARAM pressed, bool ctrl) {
    return [pressed, ctrl] {
      std::optional<CtrlHeld> held;
      if (ctrl) held.emplace();
      ::SendMessageW(::GetFocus(), WM_KEYDOWN, pressed, 0);
    };
  };
  host.queueAdd(printer);
  struct Step {
    const char* what;
    std::function<void()> act;
    int lands;
  };
  const std::vector<Step> steps{
      {"End", key(VK_END, false), 5},
      {"Home", key(VK_HOME, false), 0},
      {"Page Down", key(VK_NEXT, false), firstOnPageTwo},
      {"Page Up", key(VK_PRIOR, false), 0},
      {"Ctrl+Page Down", key(VK_NEXT, true), 6},
      {"Ctrl+Page Up", key(VK_PRIOR, true), 0},
      {"typed", key('9', false), 9},
      // From the button's menu: the new button in the first section, the
      // focused button deleted.
      {"Add",
       [&] {
         module->MenuIndex = 0;
         form().addbutton_Click();
       },
       10},
      {"Delete",
       [&] {
         module->MenuIndex = 10;
         form().delete_Click();
       },
       5},
  };
  for (const Step& step : steps) {
    ::SendMessageW(::GetFocus(), WM_KEYDOWN, VK_ESCAPE, 0);
    pump();
    std::vector<Heard> events;
    const Listening listening(events);
    ASSERT_TRUE(listening.listens());
    step.act();
    pump(300);
    const HWND target = child("buttonObj", step.lands);
    EXPECT_EQ(::GetFocus(), target) << step.what;
    std::vector<HWND> focused;
    for (const Heard& event : only(events, EVENT_OBJECT_FOCUS)) focused.push_back(event.window);
    EXPECT_EQ(focused, std::vector<HWND>{target}) << step.what;
  }
  // A click that hides the focused button moves the focus nowhere: the
  // bar's window takes it, not the hidden button.
  form().sectionButton_Click(1);
  pump(300);
  EXPECT_EQ(::GetFocus(), window());
}

} // namespace
} // namespace qb::test
