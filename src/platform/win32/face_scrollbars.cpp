// The Win32 face's scroll bars: the control's range, page and value shown on
// its window, and the user's scrolling turned into the control's Value.

#include <windows.h>

#include <algorithm>
#include <cmath>

#include "platform/win32/face.h"
#include "platform/win32/face_view.h"

namespace qb {

namespace {

int whole(const Control& control, Property property) {
  const double value = control.number(property);
  return std::isfinite(value) ? static_cast<int>(std::clamp(std::round(value), -2147483647.0, 2147483647.0))
                              : 0;
}

} // namespace

void Win32Face::applyScrollBar(ControlView& view) {
  const Control& control = *view.control;
  const int low = std::min(whole(control, Property::Min), whole(control, Property::Max));
  const int high = std::max(whole(control, Property::Min), whole(control, Property::Max));
  const int page = std::max(1, whole(control, Property::LargeChange));
  SCROLLINFO info{};
  info.cbSize = sizeof info;
  info.fMask = SIF_RANGE | SIF_POS | SIF_PAGE | SIF_DISABLENOSCROLL;
  info.nMin = low;
  // The thumb is a page wide and still reaches the highest value.
  info.nMax = high + page - 1;
  info.nPage = static_cast<UINT>(page);
  info.nPos = std::clamp(whole(control, Property::Value), low, high);
  ::SetScrollInfo(view.window, SB_CTL, &info, TRUE);
}

void Win32Face::scrolled(ControlView& view, WPARAM request) {
  Control& control = *view.control;
  if (ended() || !control.Enabled()) {
    applyScrollBar(view);
    return;
  }
  SCROLLINFO info{};
  info.cbSize = sizeof info;
  info.fMask = SIF_ALL;
  ::GetScrollInfo(view.window, SB_CTL, &info);
  const int low = std::min(whole(control, Property::Min), whole(control, Property::Max));
  const int high = std::max(whole(control, Property::Min), whole(control, Property::Max));
  const int value = whole(control, Property::Value);
  const int small = std::max(1, whole(control, Property::SmallChange));
  const int large = std::max(1, whole(control, Property::LargeChange));
  int wanted = value;
  switch (LOWORD(request)) {
  case SB_LINELEFT:
    wanted = value - small;
    break;
  case SB_LINERIGHT:
    wanted = value + small;
    break;
  case SB_PAGELEFT:
    wanted = value - large;
    break;
  case SB_PAGERIGHT:
    wanted = value + large;
    break;
  case SB_LEFT:
    wanted = low;
    break;
  case SB_RIGHT:
    wanted = high;
    break;
  case SB_THUMBTRACK:
    // Change comes when the thumb is let go, not while it is dragged.
    ::SetScrollPos(view.window, SB_CTL, info.nTrackPos, TRUE);
    return;
  case SB_THUMBPOSITION:
    wanted = info.nTrackPos;
    break;
  default:
    return;
  }
  wanted = std::clamp(wanted, low, high);
  if (wanted != value)
    control.setValue(wanted);
  else
    applyScrollBar(view);
}

} // namespace qb
