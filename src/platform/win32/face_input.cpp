// Mouse and keyboard input on the Win32 face: each control's window is
// subclassed, and its mouse, keys and clicks are raised on the forms'
// handlers in the order the program expects.

#include <windows.h>

#include <commctrl.h>
#include <windowsx.h>

#include <string>

#include "platform/win32/face.h"
#include "platform/win32/face_view.h"
#include "platform/win32/text.h"

namespace qb {

namespace {

constexpr int kMiddleButton = 4;

int mouseButtonsOf(WPARAM flags) {
  return ((flags & MK_LBUTTON) ? 1 : 0) | ((flags & MK_RBUTTON) ? 2 : 0) |
         ((flags & MK_MBUTTON) ? kMiddleButton : 0);
}

int shiftOfKeyboard() {
  return (::GetKeyState(VK_SHIFT) < 0 ? 1 : 0) | (::GetKeyState(VK_CONTROL) < 0 ? 2 : 0) |
         (::GetKeyState(VK_MENU) < 0 ? 4 : 0);
}

int pressedButton(UINT message) {
  switch (message) {
  case WM_LBUTTONDOWN:
  case WM_LBUTTONDBLCLK:
  case WM_LBUTTONUP:
    return 1;
  case WM_RBUTTONDOWN:
  case WM_RBUTTONDBLCLK:
  case WM_RBUTTONUP:
    return 2;
  case WM_MBUTTONDOWN:
  case WM_MBUTTONDBLCLK:
  case WM_MBUTTONUP:
    return kMiddleButton;
  default:
    return 0;
  }
}

bool isPress(UINT message) {
  return message == WM_LBUTTONDOWN || message == WM_RBUTTONDOWN || message == WM_MBUTTONDOWN ||
         message == WM_LBUTTONDBLCLK || message == WM_RBUTTONDBLCLK || message == WM_MBUTTONDBLCLK;
}

bool isRelease(UINT message) {
  return message == WM_LBUTTONUP || message == WM_RBUTTONUP || message == WM_MBUTTONUP;
}

// The virtual-key codes the program asks about; 0 for the others.
int keyCodeOf(WPARAM key) {
  const auto code = static_cast<int>(key);
  if ((code >= 'A' && code <= 'Z') || (code >= '0' && code <= '9') || (code >= VK_F1 && code <= VK_F12))
    return code;
  switch (code) {
  case VK_BACK:
  case VK_TAB:
  case VK_RETURN:
  case VK_ESCAPE:
  case VK_SPACE:
  case VK_PRIOR:
  case VK_NEXT:
  case VK_END:
  case VK_HOME:
  case VK_LEFT:
  case VK_UP:
  case VK_RIGHT:
  case VK_DOWN:
  case VK_DELETE:
  case VK_APPS:
    return code;
  default:
    return 0;
  }
}

// What the key types, in UTF-8, if it types a character the code page holds.
std::string typedBy(WPARAM key) {
  BYTE state[256] = {};
  if (!::GetKeyboardState(state)) return {};
  wchar_t typed[8] = {};
  const UINT scan = ::MapVirtualKeyW(static_cast<UINT>(key), MAPVK_VK_TO_VSC);
  // Leaves a dead key's state to the message that types it.
  constexpr UINT kKeepKeyboardState = 4;
  const int count = ::ToUnicode(static_cast<UINT>(key), scan, state, typed, 8, kKeepKeyboardState);
  if (count != 1 || typed[0] < 0x20 || typed[0] == 0x7F) return {};
  return narrowHeld(std::wstring_view(typed, 1)).value_or(std::string());
}

// Controls whose window handles the mouse itself (pressing, scrolling,
// choosing); the others only report it.
bool windowTakesMouse(ControlKind kind) {
  return kind == ControlKind::CommandButton || kind == ControlKind::CheckBox ||
         kind == ControlKind::OptionButton || kind == ControlKind::HScrollBar ||
         kind == ControlKind::DriveListBox;
}

} // namespace

void Win32Face::toControlUnits(const Form& form, POINT pixels, double& x, double& y) const {
  const double unit = form.scalePixels() ? 1.0 : twipsPerPixel_;
  x = pixels.x * unit;
  y = pixels.y * unit;
}

LRESULT CALLBACK Win32Face::controlProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR id,
                                        DWORD_PTR face) {
  if (message == WM_NCDESTROY) {
    ::RemoveWindowSubclass(window, controlProc, id);
    return ::DefSubclassProc(window, message, wParam, lParam);
  }
  auto* self = reinterpret_cast<Win32Face*>(face);
  ControlView* view = self->controlViewOf(window);
  if (!view) return ::DefSubclassProc(window, message, wParam, lParam);
  if (message == WM_GETOBJECT && static_cast<DWORD>(lParam) == static_cast<DWORD>(OBJID_CLIENT)) {
    if (const LRESULT answer = self->accessibleObject(*view, wParam)) return answer;
  }
  if (message == kAssistedPressMessage) {
    self->assistedPress(*view);
    return 0;
  }
  return self->controlMessage(*view, window, message, wParam, lParam);
}

LRESULT Win32Face::controlMessage(ControlView& view, HWND window, UINT message, WPARAM wParam,
                                  LPARAM lParam) {
  Form& form = *view.form;
  Control& control = *view.control;
  const bool mouse = message >= WM_MOUSEFIRST && message <= WM_MOUSELAST && message != WM_MOUSEWHEEL;
  const bool key = message == WM_KEYDOWN || message == WM_SYSKEYDOWN || message == WM_CHAR ||
                   message == WM_KEYUP || message == WM_SYSKEYUP || message == WM_SYSCHAR;
  if ((mouse || key) && ended()) return 0;
  const auto gone = [&] { return !::IsWindow(window) || controlViewOf(window) != &view; };
  if (message == WM_SETFOCUS) form.setActiveControl(&control);
  if (key && !control.Enabled()) return 0;
  if (message == WM_KEYDOWN || message == WM_SYSKEYDOWN) {
    // A form that previews keys hears them first; the keys a button leaves
    // (all but Space and Enter) pass on to its form.
    const bool buttonKey = wParam == VK_SPACE || wParam == VK_RETURN;
    if ((form.KeyPreview() || !buttonKey) && keyEvent(form, wParam)) return 0;
    if (gone()) return 0;
  }
  if (mouse && !control.Enabled()) {
    // As on the platform the bar was made for, the mouse on a disabled
    // control is the mouse on its form: a click on the disabled buttons of a
    // bar shaded to the top restores it.
    if (FormView* shown = viewOf(form)) {
      POINT at{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      ::MapWindowPoints(window, shown->window, &at, 1);
      mouseEvent(form, nullptr, shown->window, message, wParam, MAKELPARAM(at.x, at.y));
    }
    return 0;
  }
  if (mouse) {
    const bool taken = mouseEvent(form, &control, window, message, wParam, lParam);
    if (taken || gone()) return 0;
    // The second press of a double click presses the button again.
    if (message == WM_LBUTTONDBLCLK) message = WM_LBUTTONDOWN;
  }
  return ::DefSubclassProc(window, message, wParam, lParam);
}

bool Win32Face::mouseEvent(Form& form, Control* control, HWND window, UINT message, WPARAM wParam,
                           LPARAM lParam) {
  const std::string prefix = control ? control->name() : std::string("Form");
  const bool reportOnly = !control || !windowTakesMouse(control->kind());
  const POINT at{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
  EventArgs args;
  args.index = control ? control->index() : -1;
  args.shift =
      ((wParam & MK_SHIFT) ? 1 : 0) | ((wParam & MK_CONTROL) ? 2 : 0) | (::GetKeyState(VK_MENU) < 0 ? 4 : 0);
  toControlUnits(form, at, args.x, args.y);

  // Automatic drag mode: a left press drags the control (the second press of
  // a double click too), and the control reports no mouse events at all.
  if (control && control->DragMode() == 1) {
    if (message == WM_LBUTTONDOWN || message == WM_LBUTTONDBLCLK) {
      POINT screen = at;
      ::ClientToScreen(window, &screen);
      startControlDrag(form, *control, window, screen);
    }
    return true;
  }

  if (isPress(message)) {
    args.button = pressedButton(message);
    pressedWindow_ = window;
    pressedButton_ = args.button;
    // The release comes to the window the press was on.
    if (reportOnly) ::SetCapture(window);
    form.raise(prefix + "_MouseDown", args);
    return reportOnly;
  }
  if (isRelease(message)) {
    args.button = pressedButton(message);
    const bool samePress = pressedWindow_ == window && pressedButton_ == args.button;
    pressedWindow_ = nullptr;
    if (reportOnly && ::GetCapture() == window) ::ReleaseCapture();
    form.raise(prefix + "_MouseUp", args);
    // Buttons click through their own notification, the others here with
    // the left or right button.
    RECT inside{};
    if (reportOnly && samePress && args.button != kMiddleButton && ::IsWindow(window) && !ended() &&
        ::GetClientRect(window, &inside) && ::PtInRect(&inside, at) && form.Loaded() &&
        (!control || control->Enabled())) {
      EventArgs click;
      click.index = args.index;
      form.raise(prefix + "_Click", click);
    }
    return reportOnly;
  }
  if (message == WM_MOUSEMOVE) {
    args.button = mouseButtonsOf(wParam);
    form.raise(prefix + "_MouseMove", args);
    return reportOnly;
  }
  return false;
}

bool Win32Face::keyEvent(Form& form, WPARAM key) {
  FormView* view = viewOf(form);
  if (!view || !form.handler("Form_KeyDown")) return false;
  EventArgs args;
  args.keyCode = keyCodeOf(key);
  args.text = typedBy(key);
  if (args.keyCode == 0 && args.text.empty()) return false;
  args.shift = shiftOfKeyboard();
  bool taken = false;
  args.keyTaken = &taken;
  // A menu the key opens opens at the control with the focus.
  const HWND before = keyAnchor_;
  const HWND focus = ::GetFocus();
  keyAnchor_ = focus && ::IsChild(view->window, focus) ? focus : view->window;
  form.raise("Form_KeyDown", args);
  keyAnchor_ = before;
  // What the key typed shows for a while.
  if (FormView* after = viewOf(form)) scheduleHint(*after);
  return taken || !form.Loaded();
}

bool Win32Face::wheelEvent(Form& form, Control* control, WPARAM wParam) {
  if (!control) {
    POINT cursor{};
    ::GetCursorPos(&cursor);
    if (const ControlView* under = controlViewOf(::WindowFromPoint(cursor)); under && under->form == &form)
      control = under->control;
  }
  // A scroll bar or a list turns with the wheel itself.
  if (control && (control->kind() == ControlKind::HScrollBar || control->kind() == ControlKind::DriveListBox))
    return false;
  if (ended()) return true;
  // Whole notches of 120; a touchpad's small steps add up to one.
  wheelTurned_ += GET_WHEEL_DELTA_WPARAM(wParam);
  const int notches = wheelTurned_ / WHEEL_DELTA;
  wheelTurned_ -= notches * WHEEL_DELTA;
  if (notches != 0) form.MouseWheel(control, notches);
  return true;
}

void Win32Face::raiseClick(ControlView& view) {
  if (ended()) return;
  Form& form = *view.form;
  Control& control = *view.control;
  if (!control.Enabled()) return;
  if (control.kind() == ControlKind::CheckBox) {
    // A click checks an unchecked or greyed box and clears a checked one.
    control.setValue(control.Value() == 1 ? 0 : 1);
  } else if (control.kind() == ControlKind::OptionButton) {
    control.setOptionValue(true);
  }
  EventArgs args;
  args.index = control.index();
  form.raise(control.name() + "_Click", args);
}

} // namespace qb
