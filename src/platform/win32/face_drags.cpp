// Control drags on the Win32 face (automatic drag mode): the form's window
// captures the mouse from the press on the control to the release, an
// outline of the control follows the pointer, and the controls under it
// hear DragOver and DragDrop.

#include <windows.h>

#include <windowsx.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "platform/win32/face.h"
#include "platform/win32/face_view.h"

namespace qb {

namespace {

// What a control drag's DragOver says: the pointer entered, left, or moved over.
constexpr int kDragEnter = 0;
constexpr int kDragLeave = 1;
constexpr int kDragOver = 2;
constexpr int kOutlinePixels = 2;

HWND makeOutline(HWND form, SIZE size) {
  const HWND outline =
      ::CreateWindowExW(WS_EX_TRANSPARENT, kOutlineClass, L"", WS_CHILD | WS_CLIPSIBLINGS, 0, 0, size.cx,
                        size.cy, form, nullptr, ::GetModuleHandleW(nullptr), nullptr);
  if (!outline) return nullptr;
  // Only the frame: what lies under the outline shows through it.
  const HRGN frame = ::CreateRectRgn(0, 0, size.cx, size.cy);
  const HRGN hole =
      ::CreateRectRgn(kOutlinePixels, kOutlinePixels, size.cx - kOutlinePixels, size.cy - kOutlinePixels);
  ::CombineRgn(frame, frame, hole, RGN_DIFF);
  ::DeleteObject(hole);
  ::SetWindowRgn(outline, frame, FALSE);
  return outline;
}

} // namespace

void Win32Face::startControlDrag(Form& form, Control& control, HWND window, POINT pressed) {
  FormView* view = viewOf(form);
  if (!view) return;
  endControlDrag();
  auto drag = std::make_unique<ControlDrag>();
  drag->form = &form;
  drag->source = &control;
  drag->window = view->window;
  drag->sourceWindow = window;
  drag->pressedAt = pressed;
  RECT place{};
  ::GetWindowRect(window, &place);
  drag->hotSpot = POINT{pressed.x - place.left, pressed.y - place.top};
  drag->pointer = pressed;
  controlDrag_ = std::move(drag);
  ::SetCapture(view->window);
  // The control under the press is the first one the drag is over.
  moveControlDrag(pressed);
}

bool Win32Face::controlDragInput(UINT message, WPARAM wParam) {
  if (!controlDrag_) return false;
  const DWORD position = ::GetMessagePos();
  const POINT screen{GET_X_LPARAM(position), GET_Y_LPARAM(position)};
  switch (message) {
  case WM_MOUSEMOVE:
    // Without the left button the release went elsewhere: nothing is dropped.
    if (!(wParam & MK_LBUTTON))
      cancelControlDrag();
    else
      moveControlDrag(screen);
    return true;
  case WM_LBUTTONUP:
    dropControlDrag(screen);
    return true;
  case WM_RBUTTONDOWN:
  case WM_MBUTTONDOWN:
    // Another button pressed while dragging ends the drag with nothing dropped.
    cancelControlDrag();
    return true;
  default:
    // The second press of a double click, which started this drag, and the
    // other buttons' releases.
    return true;
  }
}

void Win32Face::moveControlDrag(POINT screen) {
  ControlDrag* drag = controlDrag_.get();
  if (!drag) return;
  if (!::IsWindow(drag->window) || !::IsWindow(drag->sourceWindow) || ended()) {
    endControlDrag();
    return;
  }
  drag->pointer = screen;
  const int moved = std::abs(screen.x - drag->pressedAt.x) + std::abs(screen.y - drag->pressedAt.y);
  if (!drag->outline && moved >= ::GetSystemMetrics(SM_CXDRAG)) {
    RECT place{};
    ::GetWindowRect(drag->sourceWindow, &place);
    drag->outline = makeOutline(drag->window, SIZE{place.right - place.left, place.bottom - place.top});
  }
  if (drag->outline) {
    POINT corner{screen.x - drag->hotSpot.x, screen.y - drag->hotSpot.y};
    ::ScreenToClient(drag->window, &corner);
    ::SetWindowPos(drag->outline, HWND_TOP, corner.x, corner.y, 0, 0,
                   SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
  }

  const HWND over = controlDragTargetAt(screen);
  if (drag->outline) ::SetCursor(::LoadCursorW(nullptr, over ? IDC_SIZEALL : IDC_NO));
  Control& source = *drag->source;
  if (over == drag->target) {
    if (over) raiseControlDragEvent(over, source, screen, "_DragOver", kDragOver);
    return;
  }
  const HWND left = drag->target;
  drag->target = over;
  if (left) raiseControlDragEvent(left, source, screen, "_DragOver", kDragLeave);
  // The leave may have ended the drag.
  if (over && controlDrag_.get() == drag)
    raiseControlDragEvent(over, source, screen, "_DragOver", kDragEnter);
}

void Win32Face::dropControlDrag(POINT screen) {
  moveControlDrag(screen);
  ControlDrag* drag = controlDrag_.get();
  if (!drag) return;
  const HWND target = drag->target;
  Control& source = *drag->source;
  // The outline goes before the drop arranges the bar anew.
  endControlDrag();
  if (target && !ended()) raiseControlDragEvent(target, source, screen, "_DragDrop", 0);
}

void Win32Face::cancelControlDrag() {
  ControlDrag* drag = controlDrag_.get();
  if (!drag) return;
  const HWND target = drag->target;
  Control& source = *drag->source;
  const POINT pointer = drag->pointer;
  endControlDrag();
  if (target && !ended()) raiseControlDragEvent(target, source, pointer, "_DragOver", kDragLeave);
}

void Win32Face::endControlDrag() {
  if (!controlDrag_) return;
  // Gone before the capture is let go, so that its loss cancels nothing.
  const std::unique_ptr<ControlDrag> drag = std::move(controlDrag_);
  if (::GetCapture() == drag->window) ::ReleaseCapture();
}

HWND Win32Face::controlDragTargetAt(POINT screen) const {
  const ControlDrag* drag = controlDrag_.get();
  if (!drag) return nullptr;
  const HWND window = drag->window;
  // Only the drag's own window takes it, and only where no other window of
  // the program lies over it.
  if (::GetAncestor(::WindowFromPoint(screen), GA_ROOT) != window) return nullptr;
  POINT local = screen;
  ::ScreenToClient(window, &local);
  RECT inside{};
  ::GetClientRect(window, &inside);
  if (!::PtInRect(&inside, local)) return nullptr;
  HWND hit = ::ChildWindowFromPointEx(window, local, CWP_SKIPINVISIBLE | CWP_SKIPTRANSPARENT);
  const ControlView* control = controlViewOf(hit);
  // As with the mouse, a disabled control is its form.
  if (!control || !control->control->Enabled()) {
    hit = window;
    control = nullptr;
  }
  const std::string prefix = control ? control->control->name() : std::string("Form");
  if (!drag->form->handler(prefix + "_DragOver") && !drag->form->handler(prefix + "_DragDrop"))
    return nullptr;
  return hit;
}

Win32Face::DragTarget Win32Face::dragTargetOf(HWND target, POINT screen) const {
  DragTarget found;
  const ControlView* control = controlViewOf(target);
  if (control) {
    found.form = control->form;
  } else if (const FormView* view = viewOf(target)) {
    found.form = view->form;
  }
  if (!found.form) return found;
  found.prefix = control ? control->control->name() : std::string("Form");
  found.args.index = control ? control->control->index() : -1;
  POINT local = screen;
  ::ScreenToClient(target, &local);
  toControlUnits(*found.form, local, found.args.x, found.args.y);
  return found;
}

void Win32Face::raiseControlDragEvent(HWND target, Control& source, POINT screen, const char* event,
                                      int state) {
  DragTarget found = dragTargetOf(target, screen);
  if (!found.form) return;
  found.args.source = &source;
  found.args.state = state;
  found.form->raise(found.prefix + event, found.args);
}

} // namespace qb
