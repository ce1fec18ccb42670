// Where the Win32 face puts a form's window: its outer rectangle from the
// form's twips, its frame, and the form's Left, Top, Width and Height
// following the user's moves and resizes.

#include <windows.h>

#include <algorithm>

#include "platform/win32/face.h"
#include "platform/win32/face_units.h"
#include "platform/win32/face_view.h"

namespace qb {

namespace {

// The frame the forms' layouts allow for, in twips: their Width and Height
// are outer sizes, and their controls stay clear of the last 120 twips of
// the width and 330 of the height (the bar's bottom row ends 360 twips above
// its lower edge).
constexpr double kFrameAllowedWidth = 120;
constexpr double kFrameAllowedHeight = 330;

} // namespace

SIZE Win32Face::frameOf(const FormView& view) const {
  RECT frame{0, 0, 0, 0};
  const auto style = static_cast<DWORD>(::GetWindowLongPtrW(view.window, GWL_STYLE));
  const auto exStyle = static_cast<DWORD>(::GetWindowLongPtrW(view.window, GWL_EXSTYLE));
  ::AdjustWindowRectEx(&frame, style, FALSE, exStyle);
  return SIZE{frame.right - frame.left, frame.bottom - frame.top};
}

SIZE Win32Face::frameTaken(const FormView& view) const {
  if (view.form->border() == Form::Border::None) return SIZE{0, 0};
  const SIZE frame = frameOf(view);
  // All of a frame up to the one the layouts allow for; a larger frame adds
  // its excess outside, so that the inside never gets smaller than the
  // layout expects.
  return SIZE{std::min<LONG>(frame.cx, twipsToPixels(kFrameAllowedWidth, twipsPerPixel_)),
              std::min<LONG>(frame.cy, twipsToPixels(kFrameAllowedHeight, twipsPerPixel_))};
}

void Win32Face::placeWindow(FormView& view) {
  const HWND window = view.window;
  if (::IsIconic(window) || ::IsZoomed(window)) return;
  const Form& form = *view.form;
  const RECT outer = windowRect(form.Left(), form.Top(), form.Width(), form.Height(), twipsPerPixel_);
  const SIZE frame = frameOf(view);
  const SIZE taken = frameTaken(view);
  const int width = std::max<int>(1, outer.right - outer.left - taken.cx) + frame.cx;
  const int height = std::max<int>(1, outer.bottom - outer.top - taken.cy) + frame.cy;
  RECT now{};
  ::GetWindowRect(window, &now);
  if (now.left == outer.left && now.top == outer.top && now.right - now.left == width &&
      now.bottom - now.top == height)
    return;
  view.applying = true;
  ::SetWindowPos(window, nullptr, outer.left, outer.top, width, height,
                 SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOOWNERZORDER);
  if (FormView* after = viewOf(window)) after->applying = false;
}

void Win32Face::followUser(FormView& view) {
  const HWND window = view.window;
  if (!::IsWindowVisible(window) || ::IsIconic(window)) return;
  RECT now{};
  ::GetWindowRect(window, &now);
  const SIZE frame = frameOf(view);
  const SIZE taken = frameTaken(view);
  const int outerWidth = now.right - now.left - frame.cx + taken.cx;
  const int outerHeight = now.bottom - now.top - frame.cy + taken.cy;
  Form& form = *view.form;
  {
    // A move raises no event: only Left and Top follow the window.
    const Following following(following_, form);
    if (now.left != twipsToPixels(form.Left(), twipsPerPixel_)) form.setLeft(now.left * twipsPerPixel_);
    if (now.top != twipsToPixels(form.Top(), twipsPerPixel_)) form.setTop(now.top * twipsPerPixel_);
  }
  // Each setter raises Form_Resize, which may change the window again.
  if (outerWidth != twipsToPixels(form.Width(), twipsPerPixel_)) form.setWidth(outerWidth * twipsPerPixel_);
  if (!form.Loaded()) return;
  if (outerHeight != twipsToPixels(form.Height(), twipsPerPixel_))
    form.setHeight(outerHeight * twipsPerPixel_);
}

} // namespace qb
