// The bar's window carries the program's icon, big and small, at the sizes of
// the window's dpi: the title bar, the taskbar button and Alt+Tab show it.

#include <windows.h>

#include "win32/face/windows_bar.h"

namespace qb::test {
namespace {

LONG iconSide(HICON icon) {
  ICONINFO info{};
  if (!::GetIconInfo(icon, &info)) return 0;
  BITMAP bitmap{};
  ::GetObjectW(info.hbmColor ? info.hbmColor : info.hbmMask, sizeof bitmap, &bitmap);
  if (info.hbmColor) ::DeleteObject(info.hbmColor);
  if (info.hbmMask) ::DeleteObject(info.hbmMask);
  return bitmap.bmWidth;
}

TEST_F(WindowsBar, TheWindowHasTheProgramsBigAndSmallIconOfItsDpi) {
  ASSERT_NE(window(), nullptr);
  const UINT dpi = ::GetDpiForWindow(window());
  struct Case {
    const char* name;
    WPARAM which;
    int sideMetric;
  };
  for (const Case& c : {Case{"big", ICON_BIG, SM_CXICON}, Case{"small", ICON_SMALL, SM_CXSMICON}}) {
    const auto icon = reinterpret_cast<HICON>(::SendMessageW(window(), WM_GETICON, c.which, 0));
    ASSERT_NE(icon, nullptr) << c.name;
    EXPECT_EQ(iconSide(icon), ::GetSystemMetricsForDpi(c.sideMetric, dpi)) << c.name;
  }
}

} // namespace
} // namespace qb::test
