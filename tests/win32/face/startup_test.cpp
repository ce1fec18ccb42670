// The bar's start under Wine makes a window for each control it shows and
// for no other: of a section of 200 buttons only those on the first page,
// none for the drive list it keeps hidden; and a control first shown later
// gets its window then, in its place and stacked where it would stand had
// it been made with the bar. What only a window on the screen needs (its
// tips' window, its drop target) comes once the bar's window shows.

#include <windows.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <map>
#include <string>
#include <vector>

#include "platform/win32/face_units.h"
#include "win32/face/windows_bar.h"
#include "window/frmtray.h"

namespace qb::test {
namespace {

class FullSectionBar : public WindowsBar {
protected:
  FullSectionBar() : WindowsBar(fullSectionFile) {}

  // The form's child windows, topmost first.
  std::vector<HWND> stacking() {
    std::vector<HWND> children;
    for (HWND shown = ::GetWindow(window(), GW_CHILD); shown; shown = ::GetWindow(shown, GW_HWNDNEXT))
      children.push_back(shown);
    return children;
  }
  std::ptrdiff_t stackedAt(HWND shown) {
    const std::vector<HWND> children = stacking();
    return std::find(children.begin(), children.end(), shown) - children.begin();
  }
};

TEST_F(FullSectionBar, StartMakesWindowsOnlyForTheControlsItShows) {
  ASSERT_NE(window(), nullptr);
  ASSERT_TRUE(form().HScroll1().Visible()) << "the section holds more buttons than a page";
  std::size_t shownButtons = 0;
  for (int k = 0; k < 200; ++k) shownButtons += form().control("buttonObj", k).Visible() ? 1 : 0;
  EXPECT_LE(shownButtons, 8u);
  // Some twenty windows (section buttons, system buttons, background, scroll
  // bar, a page of buttons), where every place made one before.
  EXPECT_LT(stacking().size(), 40u);
  EXPECT_LE(face->controlWindowsOf(form()), stacking().size());
  for (const Control* control : form().all()) {
    if (!control->Visible() || control->kind() == ControlKind::Menu ||
        control->kind() == ControlKind::MenuItem)
      continue;
    EXPECT_TRUE(::IsWindowVisible(face->windowOf(*control))) << control->path();
  }
}

// Every control's window stands where the form puts it: scroll bars on top,
// picture backgrounds at the bottom, and between them a later control above
// an earlier one, whether made with the form or first shown later.
TEST_F(FullSectionBar, TheControlsWindowsStandAsTheFormOrdersThem) {
  const auto layer = [](const Control& control) {
    if (control.kind() == ControlKind::HScrollBar) return 0;
    return control.kind() == ControlKind::PictureBox || control.kind() == ControlKind::Image ? 2 : 1;
  };
  std::vector<std::pair<int, std::ptrdiff_t>> ranks;
  std::map<HWND, std::pair<int, std::ptrdiff_t>> rankOf;
  const std::vector<Control*>& all = form().all();
  for (std::size_t i = 0; i < all.size(); ++i) {
    if (const HWND made = face->windowOf(*all[i]))
      rankOf[made] = {layer(*all[i]), -static_cast<std::ptrdiff_t>(i)};
  }
  ASSERT_GT(rankOf.size(), 10u);
  for (HWND shown : stacking()) {
    if (const auto found = rankOf.find(shown); found != rankOf.end()) ranks.push_back(found->second);
  }
  EXPECT_EQ(ranks.size(), rankOf.size());
  EXPECT_TRUE(std::is_sorted(ranks.begin(), ranks.end()));
}

// A form the start never shows costs it nothing: the notification area's
// hidden form gets no window, so no tooltip window either, while the bar,
// whose buttons have tips, has its tooltip window and its icons.
TEST_F(FullSectionBar, StartMakesNoWindowForAFormNeverShown) {
  ASSERT_TRUE(module->tray().Loaded());
  EXPECT_EQ(face->windowOf(module->tray()), nullptr);
  EXPECT_EQ(tooltipsOf(window()).size(), 1u);
  EXPECT_EQ(threadWindowsOf(TOOLTIPS_CLASSW).size(), 1u) << "one for the bar, none for the forms not shown";
  EXPECT_NE(::SendMessageW(window(), WM_GETICON, ICON_BIG, 0), 0);
  EXPECT_NE(::SendMessageW(window(), WM_GETICON, ICON_SMALL, 0), 0);
}

TEST_F(FullSectionBar, AButtonFirstShownLaterStandsAboveTheBackgroundAndUnderTheScrollBar) {
  std::vector<int> unmade;
  for (int k = 0; k < 200; ++k)
    if (!face->windowOf(form().control("buttonObj", k))) unmade.push_back(k);
  // The second page: buttons never shown before show.
  form().HScroll1().setValue(1);
  pump();
  const auto first = std::find_if(unmade.begin(), unmade.end(),
                                  [&](int k) { return form().control("buttonObj", k).Visible(); });
  ASSERT_NE(first, unmade.end());
  const HWND shown = child("buttonObj", *first);
  ASSERT_NE(shown, nullptr);
  EXPECT_TRUE(::IsWindowVisible(shown));
  EXPECT_EQ(::ChildWindowFromPointEx(window(),
                                     POINT{(insideRect(shown).left + insideRect(shown).right) / 2,
                                           (insideRect(shown).top + insideRect(shown).bottom) / 2},
                                     CWP_SKIPINVISIBLE),
            shown);
  EXPECT_LT(stackedAt(shown), stackedAt(child("buttonBG")));
  EXPECT_GT(stackedAt(shown), stackedAt(child("HScroll1")));
  wchar_t caption[32] = {};
  ::GetWindowTextW(shown, caption, 32);
  EXPECT_EQ(std::wstring(caption), widen("Button " + std::to_string(*first)));
  // Made in the place the layout gave it, with its font.
  const Control& button = form().control("buttonObj", *first);
  EXPECT_EQ(describe(insideRect(shown)),
            describe(rectAt(static_cast<int>(std::lround(button.Left() / 15)),
                            static_cast<int>(std::lround(button.Top() / 15)), 58, 58)));
  LOGFONTW font{};
  ::GetObjectW(reinterpret_cast<HFONT>(::SendMessageW(shown, WM_GETFONT, 0, 0)), sizeof font, &font);
  EXPECT_EQ(std::wstring(font.lfFaceName), L"Arial");
}

TEST_F(FullSectionBar, TheHiddenDriveListGetsItsWindowWithItsDrivesWhenFirstShown) {
  Control& drives = form().Drive1();
  ASSERT_FALSE(drives.Visible());
  EXPECT_EQ(face->windowOf(drives), nullptr);
  drives.setList({"c: [system]", "d: [data]"});
  drives.setVisible(true);
  pump();
  const HWND shown = face->windowOf(drives);
  ASSERT_NE(shown, nullptr);
  EXPECT_TRUE(::IsWindowVisible(shown));
  EXPECT_EQ(::SendMessageW(shown, CB_GETCOUNT, 0, 0), 2);
  wchar_t first[32] = {};
  ::SendMessageW(shown, CB_GETLBTEXT, 0, reinterpret_cast<LPARAM>(first));
  EXPECT_EQ(std::wstring(first), L"c: [system]");
  EXPECT_LT(stackedAt(shown), stackedAt(child("buttonBG")));
  EXPECT_GT(stackedAt(shown), stackedAt(child("HScroll1")));
}

// Counts, from before the bar loads, each move or resize of a child window
// while its parent window is hidden.
class HiddenMoveCounter {
public:
  HiddenMoveCounter() { hook_ = ::SetWindowsHookExW(WH_CALLWNDPROC, seen, nullptr, ::GetCurrentThreadId()); }
  ~HiddenMoveCounter() { ::UnhookWindowsHookEx(hook_); }
  HiddenMoveCounter(const HiddenMoveCounter&) = delete;
  HiddenMoveCounter& operator=(const HiddenMoveCounter&) = delete;

  static std::map<HWND, int>& movesWhileHidden() {
    static std::map<HWND, int> moves;
    return moves;
  }

private:
  static LRESULT CALLBACK seen(int code, WPARAM wParam, LPARAM lParam) {
    const auto* message = reinterpret_cast<const CWPSTRUCT*>(lParam);
    if (code == HC_ACTION && message->message == WM_WINDOWPOSCHANGED) {
      const auto* place = reinterpret_cast<const WINDOWPOS*>(message->lParam);
      const HWND parent = ::GetParent(message->hwnd);
      const bool moved = (place->flags & (SWP_NOMOVE | SWP_NOSIZE)) != (SWP_NOMOVE | SWP_NOSIZE);
      if (moved && parent && (::GetWindowLongPtrW(message->hwnd, GWL_STYLE) & WS_CHILD) &&
          !::IsWindowVisible(parent))
        ++movesWhileHidden()[message->hwnd];
    }
    return ::CallNextHookEx(nullptr, code, wParam, lParam);
  }

  HHOOK hook_ = nullptr;
};

class PlacedBar : protected HiddenMoveCounter, public WindowsBar {
protected:
  // Each shown control where its Left, Top, Width and Height say.
  void expectControlsInTheirPlaces() {
    for (const Control* control : form().all()) {
      const HWND shown = face->windowOf(*control);
      if (!shown || !control->Visible() || control->kind() == ControlKind::DriveListBox) continue;
      EXPECT_EQ(describe(insideRect(shown)), describe(controlRect(control->Left(), control->Top(),
                                                                  control->Width(), control->Height(), 15)))
          << control->path();
    }
  }
};

TEST_F(PlacedBar, EachControlIsPlacedOnceBeforeTheBarFirstShows) {
  ASSERT_NE(window(), nullptr);
  ASSERT_TRUE(::IsWindowVisible(window()));
  for (const Control* control : form().all()) {
    const HWND shown = face->windowOf(*control);
    if (!shown) continue;
    EXPECT_LE(movesWhileHidden()[shown], 1) << control->path();
  }
  expectControlsInTheirPlaces();
}

TEST_F(PlacedBar, AControlMovedWhileTheBarIsHiddenIsInItsPlaceWhenItShows) {
  ASSERT_NE(window(), nullptr);
  form().Hide();
  pump();
  ASSERT_FALSE(::IsWindowVisible(window()));
  Control& background = form().control("buttonBG");
  background.setLeft(background.Left() + 300);
  background.setWidth(background.Width() - 300);
  form().Show();
  pump();
  ASSERT_TRUE(::IsWindowVisible(window()));
  expectControlsInTheirPlaces();
}

// What the bar's window holds when it is first asked to show, seen from
// before the bar loads.
class FirstShowWatcher {
public:
  struct AtShow {
    bool seen = false;
    bool dropTarget = false;
    std::size_t tooltipWindows = 0;
  };

  FirstShowWatcher() {
    firstShow() = {};
    hook_ = ::SetWindowsHookExW(WH_CALLWNDPROC, seen, nullptr, ::GetCurrentThreadId());
  }
  ~FirstShowWatcher() { ::UnhookWindowsHookEx(hook_); }
  FirstShowWatcher(const FirstShowWatcher&) = delete;
  FirstShowWatcher& operator=(const FirstShowWatcher&) = delete;

  static AtShow& firstShow() {
    static AtShow at;
    return at;
  }

private:
  static bool isBar(HWND window) {
    wchar_t kind[32] = {};
    wchar_t title[32] = {};
    ::GetClassNameW(window, kind, 32);
    ::GetWindowTextW(window, title, 32);
    return std::wstring(kind) == L"QuillbayForm" && std::wstring(title) == L"Ostra Quillbay";
  }
  static LRESULT CALLBACK seen(int code, WPARAM wParam, LPARAM lParam) {
    const auto* message = reinterpret_cast<const CWPSTRUCT*>(lParam);
    AtShow& at = firstShow();
    if (code == HC_ACTION && message->message == WM_SHOWWINDOW && message->wParam && !at.seen &&
        isBar(message->hwnd)) {
      at.seen = true;
      at.dropTarget = ::GetPropW(message->hwnd, L"OleDropTargetInterface") != nullptr;
      at.tooltipWindows = threadWindowsOf(TOOLTIPS_CLASSW).size();
    }
    return ::CallNextHookEx(nullptr, code, wParam, lParam);
  }

  HHOOK hook_ = nullptr;
};

class WatchedBar : protected FirstShowWatcher, public WindowsBar {};

// The tips' window and the drop target (under Wine a thread serving other
// programs' drags) come once the window is asked to map, not before.
TEST_F(WatchedBar, TipsAndDropsComeOnceTheWindowIsShown) {
  const AtShow at = firstShow();
  ASSERT_TRUE(at.seen);
  EXPECT_FALSE(at.dropTarget);
  EXPECT_EQ(at.tooltipWindows, 0u);
  EXPECT_NE(::GetPropW(window(), L"OleDropTargetInterface"), nullptr);
  EXPECT_EQ(tooltipsOf(window()).size(), 1u);
}

} // namespace
} // namespace qb::test
