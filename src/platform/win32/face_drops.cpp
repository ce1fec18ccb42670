// File drops on the Win32 face: what the OLE drop target of a form's window
// reports reaches the OLEDragOver and OLEDragDrop handlers of the control
// under the pointer, as the Qt face delivers drops on Linux.

#include <windows.h>

#include <ole2.h>

#include <string>

#include "platform/win32/face.h"
#include "platform/win32/face_view.h"

namespace qb {

namespace {

// The OLE drop effect a drop proposes to the handlers: a copy.
constexpr int kCopyEffect = 1;
constexpr int kDropFrameWidth = 2;

bool takesDrops(const Form& form, const std::string& prefix) {
  for (const char* event : {"_OLEDragDrop", "_OLEDragOver"}) {
    if (form.handler(prefix + event)) return true;
  }
  return false;
}

} // namespace

HWND Win32Face::dropTargetAt(FormView& view, POINT screen) const {
  POINT local = screen;
  ::ScreenToClient(view.window, &local);
  const HWND hit = ::ChildWindowFromPointEx(view.window, local, CWP_SKIPINVISIBLE | CWP_SKIPTRANSPARENT);
  // A control that takes no drops, or a disabled one, leaves them to its form.
  if (const ControlView* control = controlViewOf(hit);
      control && control->control->Enabled() && takesDrops(*view.form, control->control->name()))
    return hit;
  return takesDrops(*view.form, "Form") ? view.window : nullptr;
}

void Win32Face::raiseFileDrag(HWND target, const FileDrop& drop, DropPhase phase, int state) {
  DragTarget found = dragTargetOf(target, drop.screen);
  if (!found.form) return;
  EventArgs& args = found.args;
  args.state = state;
  args.effect = kCopyEffect;
  args.button = ((drop.keyState & MK_LBUTTON) ? 1 : 0) | ((drop.keyState & MK_RBUTTON) ? 2 : 0) |
                ((drop.keyState & MK_MBUTTON) ? 4 : 0);
  args.shift = ((drop.keyState & MK_SHIFT) ? 1 : 0) | ((drop.keyState & MK_CONTROL) ? 2 : 0) |
               ((drop.keyState & MK_ALT) ? 4 : 0);
  DropData data;
  data.hasFiles = drop.hasFiles;
  data.files = drop.files;
  data.unheldFiles = drop.unheldFiles;
  args.data = &data;
  found.form->raise(found.prefix + (phase == DropPhase::Drop ? "_OLEDragDrop" : "_OLEDragOver"), args);
}

void Win32Face::setDropTarget(HWND target) {
  if (target == dropTarget_) return;
  for (const HWND repainted : {dropTarget_, target}) {
    if (repainted) ::InvalidateRect(repainted, nullptr, TRUE);
  }
  dropTarget_ = target;
}

void Win32Face::frameDropTarget(HWND window, HDC dc, RECT rect) const {
  if (window != dropTarget_ || !window) return;
  const HBRUSH highlight = ::GetSysColorBrush(COLOR_HIGHLIGHT);
  for (int i = 0; i < kDropFrameWidth; ++i) {
    ::FrameRect(dc, &rect, highlight);
    ::InflateRect(&rect, -1, -1);
  }
}

DWORD Win32Face::fileDrag(HWND window, DropPhase phase, const FileDrop& drop) {
  FormView* view = viewOf(window);
  if (!view || ended()) {
    setDropTarget(nullptr);
    return DROPEFFECT_NONE;
  }
  // What the pointer was over hears that it left, with what was dragged.
  const auto leave = [this] {
    const HWND left = dropTarget_;
    setDropTarget(nullptr);
    if (left) raiseFileDrag(left, dragged_, DropPhase::Leave, 1);
  };
  if (phase == DropPhase::Leave) {
    leave();
    return DROPEFFECT_NONE;
  }
  const HWND target = dropTargetAt(*view, drop.screen);
  if (phase == DropPhase::Drop) {
    if (target != dropTarget_) leave();
    setDropTarget(nullptr);
    if (!target) return DROPEFFECT_NONE;
    raiseFileDrag(target, drop, DropPhase::Drop, 0);
    return DROPEFFECT_COPY;
  }
  if (target != dropTarget_) {
    leave();
    if (!target) return DROPEFFECT_NONE;
    setDropTarget(target);
    dragged_ = drop;
    raiseFileDrag(target, drop, DropPhase::Enter, 0);
    return DROPEFFECT_COPY;
  }
  if (!target) return DROPEFFECT_NONE;
  raiseFileDrag(target, drop, DropPhase::Over, 2);
  return DROPEFFECT_COPY;
}

} // namespace qb
