// The Win32 face's windows: the window classes, making and ending a form's
// window, its styles, visibility and state, and the messages it gets.

#include <windows.h>

#include <commctrl.h>

#include <memory>
#include <vector>

#include "platform/win32/face.h"
#include "platform/win32/face_units.h"
#include "platform/win32/face_view.h"
#include "platform/win32/text.h"

namespace qb {

namespace {

HINSTANCE thisModule() {
  return ::GetModuleHandleW(nullptr);
}

Win32Face* faceOf(HWND window) {
  return reinterpret_cast<Win32Face*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
}

LRESULT CALLBACK outlineProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // The outline shows what lies under it and takes no input.
  if (message == WM_NCHITTEST) return HTTRANSPARENT;
  return ::DefWindowProcW(window, message, wParam, lParam);
}

// A hidden button gets its window when it is first shown: the bar holds a
// button for each of 200 places and shows those of one section, so most of
// them are never shown in a session, and making them all would come before
// the window first shows. So does a hidden drive list: the bar keeps its
// drives in one it never shows, and a drop-down list is two themed windows.
bool madeWhenShown(const Control& control) {
  return (control.kind() == ControlKind::CommandButton || control.kind() == ControlKind::DriveListBox) &&
         !control.Visible();
}

} // namespace

void Win32Face::registerClasses() {
  static bool registered = false;
  if (registered) return;
  registered = true;
  INITCOMMONCONTROLSEX controls{sizeof(INITCOMMONCONTROLSEX), ICC_STANDARD_CLASSES | ICC_BAR_CLASSES};
  ::InitCommonControlsEx(&controls);
  WNDCLASSEXW form{};
  form.cbSize = sizeof form;
  form.style = CS_DBLCLKS;
  form.lpfnWndProc = formProc;
  form.hInstance = thisModule();
  form.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
  form.hIcon = ::LoadIconW(thisModule(), MAKEINTRESOURCEW(kProgramIconResource));
  form.hIconSm = static_cast<HICON>(::LoadImageW(thisModule(), MAKEINTRESOURCEW(kProgramIconResource),
                                                 IMAGE_ICON, ::GetSystemMetrics(SM_CXSMICON),
                                                 ::GetSystemMetrics(SM_CYSMICON), LR_SHARED));
  form.lpszClassName = kFormClass;
  ::RegisterClassExW(&form);
  WNDCLASSEXW picture{};
  picture.cbSize = sizeof picture;
  picture.style = CS_DBLCLKS;
  picture.lpfnWndProc = pictureProc;
  picture.hInstance = thisModule();
  picture.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
  picture.lpszClassName = kPictureClass;
  ::RegisterClassExW(&picture);
  WNDCLASSEXW outline{};
  outline.cbSize = sizeof outline;
  outline.lpfnWndProc = outlineProc;
  outline.hInstance = thisModule();
  outline.hbrBackground = ::GetSysColorBrush(COLOR_HIGHLIGHT);
  outline.lpszClassName = kOutlineClass;
  ::RegisterClassExW(&outline);
}

void Win32Face::styleFor(const Form& form, bool onTop, DWORD& style, DWORD& exStyle) const {
  style = WS_CLIPCHILDREN;
  exStyle = 0;
  switch (form.border()) {
  case Form::Border::Sizable:
    style |= WS_OVERLAPPEDWINDOW;
    break;
  case Form::Border::None:
    style |= WS_POPUP;
    break;
  case Form::Border::FixedToolWindow:
    style |= WS_CAPTION | WS_SYSMENU;
    exStyle |= WS_EX_TOOLWINDOW;
    break;
  case Form::Border::FixedDialog:
    style |= WS_CAPTION | WS_SYSMENU;
    exStyle |= WS_EX_DLGMODALFRAME;
    break;
  }
  if (!form.showInTaskbar()) exStyle |= WS_EX_TOOLWINDOW;
  if (onTop) exStyle |= WS_EX_TOPMOST;
}

void Win32Face::createWindow(Form& form) {
  destroyWindow(form);
  auto owned = std::make_unique<FormView>();
  FormView& view = *owned;
  view.form = &form;
  view.generation = ++generations_;
  DWORD style = 0;
  DWORD exStyle = 0;
  styleFor(form, form.TopMost(), style, exStyle);
  const HWND window = ::CreateWindowExW(exStyle, kFormClass, widen(form.Caption()).c_str(), style, 0, 0, 1, 1,
                                        nullptr, nullptr, thisModule(), this);
  if (!window) return;
  view.window = window;
  windows_[window] = &view;
  views_[&form] = std::move(owned);

  // Later controls stand on earlier ones; picture boxes are backgrounds
  // under every other control, and scroll bars stand above all. A new child
  // window goes under its siblings, so the windows are made from the top of
  // that stacking down, and none is moved in it afterwards.
  std::vector<Control*> pictures;
  std::vector<Control*> scrollBars;
  std::vector<Control*> others;
  for (Control* control : form.all()) {
    if (madeWhenShown(*control)) continue;
    if (control->kind() == ControlKind::PictureBox || control->kind() == ControlKind::Image)
      pictures.push_back(control);
    else if (control->kind() == ControlKind::HScrollBar)
      scrollBars.push_back(control);
    else
      others.push_back(control);
  }
  for (const auto* layer : {&scrollBars, &others, &pictures}) {
    for (auto it = layer->rbegin(); it != layer->rend(); ++it) createControl(view, **it);
  }
  // Kept in the form's order, as readers and the layout walk them.
  view.controls.clear();
  for (Control* control : form.all()) {
    if (controls_.contains(control)) view.controls.push_back(control);
  }

  placeWindow(view);
  showHint(view);
  applyVisibility(view);
}

void Win32Face::destroyWindow(Form& form) {
  const auto it = views_.find(&form);
  if (it == views_.end()) return;
  if (controlDrag_ && controlDrag_->form == &form) endControlDrag();
  FormView& view = *it->second;
  // Revoked while the window is still there.
  view.drops.reset();
  if (dropTarget_ == view.window || ::GetParent(dropTarget_) == view.window) dropTarget_ = nullptr;
  for (Control* control : view.controls) {
    const auto found = controls_.find(control);
    if (found == controls_.end()) continue;
    controlWindows_.erase(found->second->window);
    controls_.erase(found);
  }
  const HWND window = view.window;
  if (view.tooltips) ::DestroyWindow(view.tooltips);
  windows_.erase(window);
  views_.erase(it);
  if (activeForm_ == &form) activeForm_ = nullptr;
  if (!window) return;
  ::ShowWindow(window, SW_HIDE);
  // Unloading may run inside one of the window's own messages: it goes once
  // they are done.
  ::PostMessageW(window, kDestroyMessage, 0, 0);
}

void Win32Face::applyVisibility(FormView& view) {
  const HWND window = view.window;
  const Form& form = *view.form;
  if (form.Visible() == (::IsWindowVisible(window) != FALSE)) return;
  if (!form.Visible()) {
    ::ShowWindow(window, SW_HIDE);
    return;
  }
  placeWindow(view);
  // The icons for its title bar and taskbar button, at the screen's size.
  const bool first = !view.everShown;
  if (first) programIcons_.give(window);
  const int state = form.WindowState();
  if (state != 1) view.shownActivationUntil = SteadyClock::now() + kShownActivation;
  ::ShowWindow(window, state == 1 ? SW_SHOWMINIMIZED : state == 2 ? SW_SHOWMAXIMIZED : SW_SHOW);
  if (state != 1 && viewOf(window)) ::SetForegroundWindow(window);
  if (first && viewOf(window)) showFirstTime(view);
}

void Win32Face::showFirstTime(FormView& view) {
  // What only a window on the screen needs comes once it is asked to map:
  // each is a window of its own (the tips') or a thread (the drops' server
  // for other programs) that would delay it.
  view.everShown = true;
  for (Control* control : view.controls) {
    if (ControlView* shown = controlViewOf(*control)) updateTooltip(*shown);
  }
  if (view.hint || view.note) showHint(view);
  // Files dragged from other programs, for a form with handlers of drops.
  for (const auto& [name, handler] : view.form->handlers()) {
    if (name.ends_with("_OLEDragDrop") || name.ends_with("_OLEDragOver")) {
      view.drops = registerFileDrops(view.window, *this);
      break;
    }
  }
}

void Win32Face::applyWindowState(FormView& view) {
  const HWND window = view.window;
  if (!::IsWindowVisible(window)) return;
  const int state = view.form->WindowState();
  const int now = ::IsIconic(window) ? 1 : ::IsZoomed(window) ? 2 : 0;
  if (now == state) return;
  view.applying = true;
  ::ShowWindow(window, state == 1 ? SW_MINIMIZE : state == 2 ? SW_MAXIMIZE : SW_RESTORE);
  if (FormView* after = viewOf(window)) after->applying = false;
}

void Win32Face::activated(FormView& view) {
  Form& form = *view.form;
  const bool shown = view.shownActivationUntil && SteadyClock::now() < *view.shownActivationUntil;
  view.shownActivationUntil.reset();
  // As the user comes back to this window from another of the program's.
  const bool cameBack = activeForm_ != &form && !shown;
  activeForm_ = &form;
  if (cameBack && !ended()) form.raise("Form_Activate");
}

LRESULT CALLBACK Win32Face::formProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
    ::SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
  }
  if (message == kDestroyMessage) {
    ::DestroyWindow(window);
    return 0;
  }
  Win32Face* face = faceOf(window);
  FormView* view = face ? face->viewOf(window) : nullptr;
  if (!view) {
    // A window on its way out closes with its form, not by itself.
    if (message == WM_CLOSE) return 0;
    return ::DefWindowProcW(window, message, wParam, lParam);
  }
  return face->formMessage(*view, message, wParam, lParam);
}

LRESULT Win32Face::formMessage(FormView& view, UINT message, WPARAM wParam, LPARAM lParam) {
  const HWND window = view.window;
  Form& form = *view.form;
  if (message == laterCopyMessage_ && message != 0) {
    if (laterCopy_ && !ended()) laterCopy_(form.Caption());
    return 0;
  }
  switch (message) {
  case WM_CLOSE: {
    // The window goes with the form: unloading runs Form_Unload.
    if (ended()) return 0;
    const bool mainForm = &form == mainForm_;
    form.Unload();
    if (mainForm) ::PostQuitMessage(0);
    return 0;
  }
  case WM_GETOBJECT:
    if (const LRESULT answer = formAccessibleObject(view, wParam, lParam)) return answer;
    break;
  case WM_ERASEBKGND:
    paintBackground(view, reinterpret_cast<HDC>(wParam));
    return 1;
  case WM_GETMINMAXINFO: {
    // The program sizes its windows itself, down to a strip of a shaded bar.
    auto* limits = reinterpret_cast<MINMAXINFO*>(lParam);
    limits->ptMinTrackSize = POINT{1, 1};
    limits->ptMaxTrackSize = POINT{32767, 32767};
    return 0;
  }
  case WM_SHOWWINDOW:
    // Sent before the window shows, by this program or another copy.
    if (wParam) placeHeldControls(view);
    break;
  case WM_WINDOWPOSCHANGED: {
    const LRESULT result = ::DefWindowProcW(window, message, wParam, lParam);
    if (FormView* after = viewOf(window); after && !after->applying && !ended()) followUser(*after);
    return result;
  }
  case WM_SIZE: {
    if (view.applying || ended() || !::IsWindowVisible(window)) break;
    const int state = wParam == SIZE_MINIMIZED ? 1 : wParam == SIZE_MAXIMIZED ? 2 : 0;
    if (wParam <= SIZE_MAXIMIZED && state != form.WindowState()) form.setWindowState(state);
    return 0;
  }
  case WM_ACTIVATE:
    if (LOWORD(wParam) == WA_INACTIVE) {
      if (const HWND focus = ::GetFocus(); focus && ::IsChild(window, focus)) view.focusWanted = focus;
      break;
    }
    activated(view);
    break;
  case WM_SETFOCUS:
    // The window's own focus goes on to the control that should have it.
    if (const HWND wanted = view.focusWanted;
        wanted && ::IsChild(window, wanted) && ::IsWindowVisible(wanted)) {
      view.focusWanted = nullptr;
      ::SetFocus(wanted);
      return 0;
    }
    break;
  case WM_COMMAND:
    if (HIWORD(wParam) == BN_CLICKED && lParam) {
      if (ControlView* control = controlViewOf(reinterpret_cast<HWND>(lParam))) raiseClick(*control);
    }
    return 0;
  case WM_HSCROLL:
    if (ControlView* control = controlViewOf(reinterpret_cast<HWND>(lParam))) scrolled(*control, wParam);
    return 0;
  case WM_DRAWITEM:
    drawButton(*reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
    return TRUE;
  case WM_CTLCOLORSTATIC:
    if (const HBRUSH brush = hintColors(view, reinterpret_cast<HWND>(lParam), reinterpret_cast<HDC>(wParam)))
      return reinterpret_cast<LRESULT>(brush);
    [[fallthrough]];
  case WM_CTLCOLORBTN:
  case WM_CTLCOLORSCROLLBAR:
    if (const HBRUSH brush = controlColors(reinterpret_cast<HWND>(lParam), reinterpret_cast<HDC>(wParam)))
      return reinterpret_cast<LRESULT>(brush);
    break;
  case WM_CAPTURECHANGED:
    if (controlDrag_ && reinterpret_cast<HWND>(lParam) != window) cancelControlDrag();
    return 0;
  case WM_MOUSEWHEEL:
    wheelEvent(form, nullptr, wParam);
    return 0;
  case WM_KEYDOWN:
  case WM_SYSKEYDOWN:
    if (controlDrag_) {
      if (wParam == VK_ESCAPE) cancelControlDrag();
      return 0;
    }
    if (!ended() && keyEvent(form, wParam)) return 0;
    break;
  case WM_TIMER:
    if (wParam == kNoteTimer) {
      ::KillTimer(window, kNoteTimer);
      showHint(view);
      return 0;
    }
    break;
  case kShowHintMessage:
    showHint(view);
    return 0;
  case WM_DISPLAYCHANGE:
    feedMonitors();
    break;
  case WM_DPICHANGED:
    programIcons_.give(window);
    break;
  default:
    break;
  }
  if (message >= WM_MOUSEFIRST && message <= WM_MOUSELAST && message != WM_MOUSEWHEEL) {
    if (controlDrag_) {
      controlDragInput(message, wParam);
      return 0;
    }
    if (!ended()) mouseEvent(form, nullptr, window, message, wParam, lParam);
    return 0;
  }
  return ::DefWindowProcW(window, message, wParam, lParam);
}

} // namespace qb
