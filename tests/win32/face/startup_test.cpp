// The bar's start under Wine makes a window for each control it shows and
// for no other: of a section of 200 buttons only those on the first page,
// none for the drive list it keeps hidden; and a control first shown later
// gets its window then, in its place and stacked where it would stand had
// it been made with the bar.

#include <windows.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <string>
#include <vector>

#include "win32/face/windows_bar.h"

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

} // namespace
} // namespace qb::test
