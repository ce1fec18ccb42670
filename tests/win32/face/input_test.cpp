// Real input on the bar's windows under Wine: clicks, the wheel, a right
// press, a drag in edit mode and a key, given with xdotool on the virtual
// display, and files dropped through the window's OLE drop target.

#include <windows.h>

#include <ole2.h>
#include <shlobj.h>

#include <atomic>
#include <cstring>
#include <string>
#include <vector>

#include "options/frmoptions.h"
#include "win32/drop_data.h"
#include "win32/face/windows_bar.h"

namespace qb::test {
namespace {

TEST_F(WindowsBar, ARealClickOnAButtonStartsItsProgramWithTheExactCommandLine) {
  if (!haveDisplay()) GTEST_SKIP() << "needs a display and xdotool";
  ASSERT_TRUE(xdotool("mousemove " + at(middleOf(child("buttonObj", 0))) + " click 1"));
  const std::vector<std::string> words = seen();
  ASSERT_EQ(words.size(), 3u) << log.str();
  // In the program's own folder, each argument whole.
  EXPECT_EQ(words[0], printer.substr(0, printer.rfind('\\')));
  EXPECT_EQ(words[1], "two words");
  EXPECT_EQ(words[2], "plain");
}

TEST_F(WindowsBar, TheRealWheelOverTheButtonsPagesAsTheScrollBarDoes) {
  if (!haveDisplay()) GTEST_SKIP() << "needs a display and xdotool";
  ASSERT_TRUE(::IsWindowVisible(child("HScroll1")));
  ASSERT_EQ(form().control("HScroll1").Value(), 0);
  // The wheel turned towards the user: the next page, as the bar on Linux.
  ASSERT_TRUE(xdotool("mousemove " + at(middleOf(child("buttonObj", 0))) + " click 5"));
  EXPECT_TRUE(pumpUntil([&] { return form().control("HScroll1").Value() == 1; }, 3000));
  SCROLLINFO shown{};
  shown.cbSize = sizeof shown;
  shown.fMask = SIF_POS;
  ::GetScrollInfo(child("HScroll1"), SB_CTL, &shown);
  EXPECT_EQ(shown.nPos, 1);
}

TEST_F(WindowsBar, ARightPressOnAButtonOpensTheButtonMenu) {
  if (!haveDisplay()) GTEST_SKIP() << "needs a display and xdotool";
  // The menu's own loop runs the timer: it reads the menu, then closes it.
  static std::vector<std::wstring> items;
  items.clear();
  const UINT_PTR timer = ::SetTimer(nullptr, 0, 200, [](HWND, UINT, UINT_PTR, DWORD) {
    const HWND shown = ::FindWindowW(L"#32768", nullptr);
    if (!shown || !::IsWindowVisible(shown) || !items.empty()) return;
    const auto menu = reinterpret_cast<HMENU>(::SendMessageW(shown, MN_GETHMENU, 0, 0));
    for (int i = 0; menu && i < ::GetMenuItemCount(menu); ++i) {
      wchar_t text[128] = {};
      ::GetMenuStringW(menu, static_cast<UINT>(i), text, 128, MF_BYPOSITION);
      items.emplace_back(text);
    }
    ::EndMenu();
  });
  ASSERT_TRUE(xdotool("mousemove " + at(middleOf(child("buttonObj", 1))) + " click 3"));
  pumpUntil([] { return !items.empty(); }, 5000);
  ::KillTimer(nullptr, timer);
  ASSERT_FALSE(items.empty()) << "no menu opened";
  EXPECT_EQ(items.front(), L"Add/Edit &Button Text");
}

TEST_F(WindowsBar, InEditModeARealDragMovesAButtonWithItsOutlineFollowingThePointer) {
  if (!haveDisplay()) GTEST_SKIP() << "needs a display and xdotool";
  ::SendMessageW(child("reOrgBut"), BM_CLICK, 0, 0);
  pump();
  ASSERT_EQ(form().control("buttonObj", 0).DragMode(), 1);
  const POINT from = middleOf(child("buttonObj", 0));
  const POINT to = middleOf(child("buttonObj", 3));
  const POINT halfway{(from.x + to.x) / 2, (from.y + to.y) / 2};
  ASSERT_TRUE(xdotool("mousemove " + at(from) + " mousedown 1 mousemove " + at(halfway) +
                      " sleep 0.2 mousemove " + at(to) + " sleep 0.2"));
  pump(300);
  // The form's window holds the mouse, and the control's outline stands
  // where the pointer took it.
  EXPECT_EQ(::GetCapture(), window());
  const HWND outline = ::FindWindowExW(window(), nullptr, L"QuillbayOutline", nullptr);
  ASSERT_NE(outline, nullptr);
  EXPECT_TRUE(::IsWindowVisible(outline));
  EXPECT_EQ(describe(screenRect(outline)), describe(screenRect(child("buttonObj", 3))));
  ASSERT_TRUE(xdotool("mouseup 1"));
  pump(300);
  EXPECT_EQ(::GetCapture(), nullptr);
  EXPECT_EQ(::FindWindowExW(window(), nullptr, L"QuillbayOutline", nullptr), nullptr);
  // The first button went to the fourth's place.
  EXPECT_TRUE(module->ButtonsMoved);
  EXPECT_EQ(form().control("buttonObj", 3).Caption(), "Button 0");
  EXPECT_EQ(form().control("buttonObj", 0).Caption(), "Button 1");
}

TEST_F(WindowsBar, DroppedFilesReachTheHandlersAndAFileBecomesAButton) {
  // The drop target the window registered, as a drag from the shell finds it.
  auto* target = static_cast<IDropTarget*>(::GetPropW(window(), L"OleDropTargetInterface"));
  ASSERT_NE(target, nullptr);
  // Over the buttons' background, beside the buttons.
  POINT over{145, 120};
  ::ClientToScreen(window(), &over);
  const POINTL at{over.x, over.y};
  struct Case {
    const char* what;
    CLIPFORMAT format;
    std::vector<char> data;
    int buttonsAfter;
  };
  const std::string text = "just some text";
  for (const Case& c :
       {Case{"data without a file list adds nothing", CF_TEXT,
             std::vector<char>(text.begin(), text.end() + 1), 10},
        Case{"one dropped program becomes a button", CF_HDROP, fileList({widen(printer)}), 11}}) {
    OneFormatData data(c.format, c.data);
    DWORD effect = DROPEFFECT_COPY | DROPEFFECT_MOVE | DROPEFFECT_LINK;
    ASSERT_EQ(target->DragEnter(&data, MK_LBUTTON, at, &effect), S_OK) << c.what;
    EXPECT_EQ(effect, static_cast<DWORD>(DROPEFFECT_COPY)) << c.what;
    effect = DROPEFFECT_COPY;
    ASSERT_EQ(target->DragOver(MK_LBUTTON, at, &effect), S_OK) << c.what;
    effect = DROPEFFECT_COPY;
    ASSERT_EQ(target->Drop(&data, 0, at, &effect), S_OK) << c.what;
    pump();
    EXPECT_EQ(module->ButtonCount, c.buttonsAfter) << c.what << "\n" << log.str();
  }
  // The new button, named for the program, has its window with its caption
  // once its page, the last, shows.
  const Control* added = nullptr;
  for (const Control* control : form().all()) {
    if (control->name() == "buttonObj" && control->Caption().rfind("quillbay", 0) == 0) added = control;
  }
  ASSERT_NE(added, nullptr);
  form().HScroll1().setValue(form().HScroll1().Max());
  pump();
  ASSERT_TRUE(added->Visible());
  wchar_t caption[32] = {};
  ::GetWindowTextW(face->windowOf(*added), caption, 32);
  EXPECT_EQ(std::wstring(caption), widen(added->Caption()));
}

TEST_F(WindowsBar, ARealEscapeKeyClosesTheOptionsPanelAsTheOptionsButtonDoes) {
  if (!haveDisplay()) GTEST_SKIP() << "needs a display and xdotool";
  ::SendMessageW(child("oButton"), BM_CLICK, 0, 0);
  pump();
  const HWND panel = face->windowOf(module->optionsPanel());
  ASSERT_NE(panel, nullptr);
  // The user ticks a box in it, then presses Escape.
  const HWND box = face->windowOf(module->optionsPanel().control("Check3"));
  RECT place = screenRect(box);
  ASSERT_TRUE(xdotool("mousemove " + at(POINT{place.left + 6, (place.top + place.bottom) / 2}) + " click 1"));
  ASSERT_TRUE(pumpUntil([&] { return ::GetForegroundWindow() == panel; }, 3000));
  ASSERT_TRUE(xdotool("key Escape"));
  EXPECT_TRUE(pumpUntil([&] { return face->windowOf(module->optionsPanel()) == nullptr; }, 3000));
  EXPECT_EQ(module->OptionsOpen, 0);
  // Closing stored the box.
  EXPECT_EQ(module->EnableOnTop, 1);
}

} // namespace
} // namespace qb::test
