// The bar's windows under Wine mirror Form1: the window is the form's outer
// rectangle with every control where the layout puts it, fonts, colours and
// tooltips follow the model, an empty section shows its hint, and the shade,
// a user's resize, the options panel and the about window move the windows
// as the program says.

#include <windows.h>

#include <commctrl.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "help/about.h"
#include "options/frmoptions.h"
#include "win32/face/windows_bar.h"
#include "window/form2.h"

namespace qb::test {
namespace {

TEST_F(WindowsBar, TheWindowIsTheFormsOuterRectangleWithEveryControlWhereTheLayoutPutsIt) {
  ASSERT_EQ(face->twipsPerPixel(), 15);
  ASSERT_NE(window(), nullptr);
  EXPECT_TRUE(::IsWindowVisible(window()));
  wchar_t title[64] = {};
  ::GetWindowTextW(window(), title, 64);
  EXPECT_EQ(std::wstring(title), L"Ostra Quillbay");
  // 1500, 1500 twips; 2500 x 5000 twips outside, the frame within it as
  // far as the layout allows.
  const SIZE outer = outerSize(window(), 167, 333);
  EXPECT_EQ(describe(screenRect(window())), describe(rectAt(100, 100, outer.cx, outer.cy)));
  RECT inside{};
  ::GetClientRect(window(), &inside);
  const SIZE frame = frameOf(window());
  EXPECT_EQ(inside.right, 167 - std::min<LONG>(frame.cx, 8));
  EXPECT_EQ(inside.bottom, 333 - std::min<LONG>(frame.cy, 22));

  struct Case {
    const char* name;
    int index;
    RECT pixels;
  };
  // Twips of the layout, divided by 15 and rounded at each edge: the same
  // pixels as the bar's widgets on Linux.
  for (const Case& c : {Case{"sectionButton", 0, rectAt(15, 4, 128, 23)}, // 225, 52.5, 1925 x 350
                        Case{"sectionButton", 1, rectAt(2, 30, 155, 24)}, // 25, 455, 2325 x 350
                        Case{"sectionButton", 2, rectAt(2, 57, 155, 24)}, // 25, 857.5, 2325 x 350
                        Case{"oButton", -1, rectAt(2, 4, 13, 23)},        // 25, 52.5, 200 x 350
                        Case{"aButton", -1, rectAt(143, 4, 14, 23)},      // 2150, 52.5, 200 x 350
                        Case{"buttonBG", -1, rectAt(1, 87, 156, 206)},    // 10, 1307.5, 2345 x 3092.5
                        Case{"buttonObj", 0, rectAt(8, 94, 58, 58)},      // 125, 1407.5, 870 x 870
                        Case{"buttonObj", 1, rectAt(8, 159, 58, 58)},     // 125, 2377.5
                        Case{"buttonObj", 2, rectAt(73, 94, 58, 58)},     // 1095, 1407.5
                        Case{"buttonObj", 3, rectAt(73, 159, 58, 58)},    // 1095, 2377.5
                        Case{"HScroll1", -1, rectAt(3, 275, 153, 16)},    // 45, 4130, 2295 x 240
                        Case{"MinBut", -1, rectAt(1, 296, 40, 13)},       // 15, 4440, 600 x 200
                        Case{"reOrgBut", -1, rectAt(41, 296, 13, 13)}}) { // 615, 4440, 200 x 200
    const HWND shown = child(c.name, c.index);
    ASSERT_NE(shown, nullptr) << c.name << "(" << c.index << ")";
    EXPECT_EQ(describe(insideRect(shown)), describe(c.pixels)) << c.name << "(" << c.index << ")";
    EXPECT_TRUE(::IsWindowVisible(shown)) << c.name << "(" << c.index << ")";
  }
  // Every control of the form has a child window that mirrors it, but for
  // the buttons and the drive list never shown yet, which get theirs when
  // first shown.
  for (const Control* control : form().all()) {
    const HWND shown = face->windowOf(*control);
    if (control->kind() == ControlKind::Menu || control->kind() == ControlKind::MenuItem) {
      EXPECT_EQ(shown, nullptr) << control->path();
      continue;
    }
    if (!shown &&
        (control->kind() == ControlKind::CommandButton || control->kind() == ControlKind::DriveListBox)) {
      EXPECT_FALSE(control->Visible()) << control->path();
      continue;
    }
    ASSERT_NE(shown, nullptr) << control->path();
    EXPECT_EQ(::GetParent(shown), window()) << control->path();
    EXPECT_EQ(::IsWindowVisible(shown) != FALSE, control->Visible()) << control->path();
  }
  wchar_t caption[32] = {};
  ::GetWindowTextW(child("sectionButton", 1), caption, 32);
  EXPECT_EQ(std::wstring(caption), L"Docs && Notes");
}

TEST_F(WindowsBar, FontsAndColoursFollowTheModel) {
  const auto fontOf = [](HWND shown) {
    LOGFONTW font{};
    ::GetObjectW(reinterpret_cast<HFONT>(::SendMessageW(shown, WM_GETFONT, 0, 0)), sizeof font, &font);
    return font;
  };
  // The open section's button is bold, the others not; 6.75 points are 9
  // pixels at 96 dpi.
  EXPECT_EQ(fontOf(child("sectionButton", 0)).lfWeight, FW_BOLD);
  EXPECT_EQ(fontOf(child("sectionButton", 1)).lfWeight, FW_NORMAL);
  EXPECT_EQ(std::wstring(fontOf(child("buttonObj", 0)).lfFaceName), L"Arial");
  EXPECT_EQ(fontOf(child("buttonObj", 0)).lfHeight, -9);
  // The first section's colour (255, red) behind its buttons.
  const HDC screen = ::GetDC(window());
  POINT inBackground{150, 100};
  const COLORREF shown = ::GetPixel(screen, inBackground.x, inBackground.y);
  ::ReleaseDC(window(), screen);
  EXPECT_EQ(shown, RGB(255, 0, 0));
}

TEST_F(WindowsBar, EachControlsTooltipFollowsTheModel) {
  // The form window's tooltip control.
  const std::vector<HWND> tooltips = tooltipsOf(window());
  ASSERT_EQ(tooltips.size(), 1u);
  const auto tipOf = [&](HWND control) {
    wchar_t text[256] = {};
    TTTOOLINFOW tool{};
    tool.cbSize = sizeof tool;
    tool.hwnd = window();
    tool.uId = reinterpret_cast<UINT_PTR>(control);
    tool.lpszText = text;
    ::SendMessageW(tooltips[0], TTM_GETTEXTW, 256, reinterpret_cast<LPARAM>(&tool));
    return std::wstring(text);
  };
  EXPECT_EQ(tipOf(child("oButton")), L" Options ");
  EXPECT_EQ(tipOf(child("buttonObj", 2)), L"tip 2");
  form().control("buttonObj", 2).setToolTipText("another tip");
  EXPECT_EQ(tipOf(child("buttonObj", 2)), L"another tip");
}

// The hint of an empty section: a static label over the button area, shown
// while the section has no button, gone when another section shows.
TEST_F(WindowsBar, AnEmptySectionShowsItsHintOverTheButtonArea) {
  const auto hint = [this]() -> HWND {
    HWND found = nullptr;
    for (HWND child = ::GetWindow(window(), GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
      wchar_t text[160] = {};
      ::GetWindowTextW(child, text, 160);
      if (std::wstring(text) ==
          L"Drop programs, files or folders here, or right-click the section's button and choose \"Add "
          L"Button\u2026\"")
        found = child;
    }
    return found;
  };
  EXPECT_EQ(hint(), nullptr) << "the first section has buttons";

  // The third section's only button moves to the first: the third is empty.
  module->ButtonSection[9] = 1;
  module->ShowSection(3);
  pump();
  const HWND shown = hint();
  ASSERT_NE(shown, nullptr);
  EXPECT_TRUE(::IsWindowVisible(shown));
  // Its lines in the middle of the button area both ways, as on Linux.
  const RECT area = insideRect(child("buttonBG"));
  const RECT lines = insideRect(shown);
  EXPECT_EQ(lines.left, area.left);
  EXPECT_EQ(lines.right, area.right);
  EXPECT_GT(lines.top, area.top + 20) << describe(lines) << " in " << describe(area);
  EXPECT_LE(std::abs((lines.top + lines.bottom) - (area.top + area.bottom)), 1)
      << describe(lines) << " in " << describe(area);
  // Tall enough for all its lines: the last word shows.
  EXPECT_GE(lines.bottom - lines.top, 3 * 13);

  module->ShowSection(1);
  pump();
  EXPECT_FALSE(::IsWindowVisible(shown));
}

TEST_F(WindowsBar, AUserResizeArrangesTheBarAgain) {
  // The form's size is the window's outer one; the user sizes the window
  // with its frame.
  const SIZE outer = outerSize(window(), 300, 400);
  ::SetWindowPos(window(), nullptr, 100, 100, outer.cx, outer.cy, SWP_NOZORDER | SWP_NOACTIVATE);
  pump();
  EXPECT_EQ(form().Width(), 4500);
  EXPECT_EQ(form().Height(), 6000);
  // Wider: the first section button grows with the window; taller and
  // wider, the fourth button moves up into the first row.
  EXPECT_EQ(describe(insideRect(child("sectionButton", 0))), describe(rectAt(15, 4, 262, 23)));
  EXPECT_EQ(describe(insideRect(child("buttonObj", 3))), describe(rectAt(73, 94, 58, 58)));
  EXPECT_TRUE(::IsWindowVisible(child("buttonObj", 4)));
  EXPECT_FALSE(::IsWindowVisible(child("HScroll1")));
  EXPECT_EQ(describe(screenRect(window())), describe(rectAt(100, 100, outer.cx, outer.cy)));
}

TEST_F(WindowsBar, TheShadeRunsToTheTopAndBack) {
  const RECT before = screenRect(window());
  module->WindowShadeMode = 0;
  module->ShadeToggle();
  pump();
  EXPECT_EQ(module->WindowShade, 1);
  EXPECT_EQ(form().Top(), -5000 + 300);
  EXPECT_TRUE(::IsWindowVisible(window()));
  EXPECT_TRUE(::GetWindowLongPtrW(window(), GWL_EXSTYLE) & WS_EX_TOPMOST);
  // 300 twips of the outer rectangle stay on the screen: 20 pixels.
  EXPECT_EQ(screenRect(window()).top, -313);

  module->ShadeToggle();
  pump();
  EXPECT_EQ(module->WindowShade, 0);
  EXPECT_EQ(form().Top(), 0);
  EXPECT_FALSE(::GetWindowLongPtrW(window(), GWL_EXSTYLE) & WS_EX_TOPMOST);
  EXPECT_EQ(screenRect(window()).top, 0);
  EXPECT_EQ(screenRect(window()).left, before.left);
}

TEST_F(WindowsBar, TheShadeRunsToTheSideLeavingTheStripAndBack) {
  const double screenWidth = module->forms.screenWidth();
  const int screenPixels = static_cast<int>(std::lround(screenWidth / 15));
  struct Case {
    const char* side;
    double left;
    int shadedBarLeft;
    int stripLeft;
    double restoredLeft;
  };
  // The strip is 100 twips (7 pixels) wide and shows 15 twips (1 pixel).
  for (const Case& c : {Case{"left", 1500, -167, -6, 1}, Case{"right", screenWidth - 4000, screenPixels,
                                                              screenPixels - 1, screenWidth - 2500}}) {
    form().setLeft(c.left);
    module->WindowShadeMode = 1;
    module->ShadeToggle();
    pump();
    ASSERT_EQ(module->WindowShade, 1) << c.side;
    EXPECT_EQ(screenRect(window()).left, c.shadedBarLeft) << c.side;
    const HWND strip = face->windowOf(module->form2());
    ASSERT_NE(strip, nullptr) << c.side;
    EXPECT_TRUE(::IsWindowVisible(strip)) << c.side;
    EXPECT_EQ(describe(screenRect(strip)), describe(rectAt(c.stripLeft, 100, 7, 333))) << c.side;

    module->ShadeToggle();
    pump();
    EXPECT_EQ(module->WindowShade, 0) << c.side;
    EXPECT_EQ(face->windowOf(module->form2()), nullptr) << c.side;
    EXPECT_EQ(form().Left(), c.restoredLeft) << c.side;
    EXPECT_EQ(screenRect(window()).left, static_cast<int>(std::lround(c.restoredLeft / 15))) << c.side;
    EXPECT_TRUE(::IsWindowVisible(window())) << c.side;
  }
}

TEST_F(WindowsBar, TheOptionsPanelSlidesOutFromUnderTheBar) {
  // Where the panel's window stands at each step of the slide.
  std::vector<int> lefts;
  for (int step = 1; step <= 18; ++step) {
    host.atYield(step, [&] {
      if (const HWND panel = face->windowOf(module->optionsPanel())) lefts.push_back(screenRect(panel).left);
    });
  }
  ::SendMessageW(child("oButton"), BM_CLICK, 0, 0);
  pump();
  const HWND panel = face->windowOf(module->optionsPanel());
  ASSERT_NE(panel, nullptr);
  EXPECT_TRUE(::IsWindowVisible(panel));
  EXPECT_TRUE(::GetWindowLongPtrW(panel, GWL_EXSTYLE) & WS_EX_TOOLWINDOW);
  EXPECT_EQ(::GetWindowLongPtrW(panel, GWL_STYLE) & WS_CAPTION, 0);
  // From under the bar (1525 twips) to 50 twips beyond its right edge (4050),
  // 150 twips (10 pixels) a step.
  std::vector<int> expected;
  for (int twips = 1525; twips <= 4050; twips += 150)
    expected.push_back(static_cast<int>(std::lround(twips / 15.0)));
  EXPECT_EQ(lefts, expected);
  EXPECT_EQ(describe(screenRect(panel)), describe(rectAt(270, 123, 165, 200)));
  EXPECT_EQ(module->OptionsOpen, 1);
  // The focus the program gives the bar's out-of-sight button waits for the
  // bar's window: the panel stays the active window, for its keys.
  EXPECT_EQ(::GetActiveWindow(), panel);

  ::SendMessageW(child("oButton"), BM_CLICK, 0, 0);
  pump();
  EXPECT_EQ(face->windowOf(module->optionsPanel()), nullptr);
  EXPECT_EQ(module->OptionsOpen, 0);
}

TEST_F(WindowsBar, TheAboutWindowRollsOpenAndClosedStepByStep) {
  ::SendMessageW(child("aButton"), BM_CLICK, 0, 0);
  pump();
  frmAbout& about = module->about();
  const HWND shown = face->windowOf(about);
  ASSERT_NE(shown, nullptr);
  EXPECT_TRUE(::IsWindowVisible(shown));
  EXPECT_TRUE(::GetWindowLongPtrW(shown, GWL_EXSTYLE) & WS_EX_TOOLWINDOW);
  const auto height = [&] { return static_cast<int>(screenRect(shown).bottom - screenRect(shown).top); };
  EXPECT_EQ(height(), outerSize(shown, 281, 121).cy); // 1815 twips

  const auto roll = [&] {
    std::vector<int> heights;
    for (int step = 1; step <= 40; ++step) host.atYield(step, [&] { heights.push_back(height()); });
    ::SendMessageW(face->windowOf(about.control("Command1")), BM_CLICK, 0, 0);
    pump();
    heights.erase(std::unique(heights.begin(), heights.end()), heights.end());
    return heights;
  };
  // 1815 to 5850 twips in 200-twip steps, each shown in turn.
  const std::vector<int> opening = roll();
  EXPECT_GE(opening.size(), 20u);
  EXPECT_TRUE(std::is_sorted(opening.begin(), opening.end()));
  EXPECT_EQ(height(), outerSize(shown, 281, 390).cy);
  const std::vector<int> closing = roll();
  EXPECT_GE(closing.size(), 20u);
  EXPECT_TRUE(std::is_sorted(closing.rbegin(), closing.rend()));
  EXPECT_EQ(height(), outerSize(shown, 281, 121).cy);
}

} // namespace
} // namespace qb::test
