// The Win32 face's life and its answers to the forms: it makes and ends the
// windows as forms load and unload, and passes each change of a form or a
// control to the part of the face that shows it.

#include "platform/win32/face.h"

#include <algorithm>
#include <vector>

#include "platform/win32/face_units.h"
#include "platform/win32/face_view.h"
#include "platform/win32/instance.h"
#include "platform/win32/text.h"

namespace qb {

namespace {

BOOL CALLBACK addMonitor(HMONITOR monitor, HDC, LPRECT, LPARAM list) {
  MONITORINFO info{};
  info.cbSize = sizeof info;
  if (::GetMonitorInfoW(monitor, &info)) reinterpret_cast<std::vector<MONITORINFO>*>(list)->push_back(info);
  return TRUE;
}

} // namespace

Win32Face::Win32Face(Forms& forms, const Catalog& catalog) : forms_(forms), catalog_(catalog) {
  registerClasses();
  laterCopyMessage_ = ::RegisterWindowMessageW(kLaterCopyMessage);
  if (const HDC screen = ::GetDC(nullptr)) {
    dpi_ = static_cast<unsigned>(::GetDeviceCaps(screen, LOGPIXELSY));
    ::ReleaseDC(nullptr, screen);
  }
  measuring_ = ::CreateCompatibleDC(nullptr);
  twipsPerPixel_ = twipsPerPixelFor(dpi_);
  feedMonitors();
  forms_.addObserver(this);
  forms_.setMenuPresenter(this);
  forms_.setWindowPictures(this);
  for (Form* form : forms_.all()) {
    if (form->Loaded()) formLoaded(*form);
  }
}

Win32Face::~Win32Face() {
  endControlDrag();
  forms_.removeObserver(this);
  if (forms_.menuPresenter() == this) forms_.setMenuPresenter(nullptr);
  if (forms_.windowPictures() == this) forms_.setWindowPictures(nullptr);
  std::vector<HWND> windows;
  for (auto& [form, view] : views_) {
    windows.push_back(view->window);
    if (view->tooltips) windows.push_back(view->tooltips);
  }
  views_.clear();
  windows_.clear();
  controlWindows_.clear();
  for (HWND window : windows) ::DestroyWindow(window);
  controls_.clear();
  for (auto& [key, font] : fonts_) ::DeleteObject(font);
  for (auto& [color, brush] : brushes_) ::DeleteObject(brush);
  if (measuring_) ::DeleteDC(measuring_);
}

void Win32Face::feedMonitors() {
  std::vector<MONITORINFO> found;
  ::EnumDisplayMonitors(nullptr, nullptr, addMonitor, reinterpret_cast<LPARAM>(&found));
  std::vector<Monitor> monitors;
  int id = 0;
  for (const MONITORINFO& info : found) {
    const RECT& area = info.rcMonitor;
    monitors.push_back(Monitor{++id,
                               ScreenRect{area.left * twipsPerPixel_, area.top * twipsPerPixel_,
                                          (area.right - area.left) * twipsPerPixel_,
                                          (area.bottom - area.top) * twipsPerPixel_},
                               (info.dwFlags & MONITORINFOF_PRIMARY) != 0});
  }
  forms_.setMonitors(std::move(monitors));
}

Win32Face::FormView* Win32Face::viewOf(const Form& form) const {
  const auto it = views_.find(&form);
  return it == views_.end() ? nullptr : it->second.get();
}

Win32Face::FormView* Win32Face::viewOf(HWND window) const {
  const auto it = windows_.find(window);
  return it == windows_.end() ? nullptr : it->second;
}

Win32Face::ControlView* Win32Face::controlViewOf(HWND window) const {
  const auto it = controlWindows_.find(window);
  return it == controlWindows_.end() ? nullptr : it->second;
}

Win32Face::ControlView* Win32Face::controlViewOf(const Control& control) const {
  const auto it = controls_.find(&control);
  return it == controls_.end() ? nullptr : it->second.get();
}

HWND Win32Face::windowOf(const Form& form) const {
  const FormView* view = viewOf(form);
  return view ? view->window : nullptr;
}

HWND Win32Face::windowOf(const Control& control) const {
  const ControlView* view = controlViewOf(control);
  return view ? view->window : nullptr;
}

std::size_t Win32Face::controlWindowsOf(const Form& form) const {
  const FormView* view = viewOf(form);
  return view ? view->controls.size() : 0;
}

bool Win32Face::activateByTitle(const std::string& title) {
  for (auto& [key, view] : views_) {
    Form& form = *view->form;
    if (!form.Loaded() || form.Caption() != title) continue;
    if (form.WindowState() == 1) form.setWindowState(0);
    form.setVisible(true);
    const HWND window = windowOf(form);
    if (!window) return false;
    ::SetWindowPos(window, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    ::SetForegroundWindow(window);
    return true;
  }
  return false;
}

Picture Win32Face::pictureOf(Form& form) {
  FormView* view = viewOf(form);
  if (!view || !::IsWindowVisible(view->window)) return {};
  RECT inside{};
  ::GetClientRect(view->window, &inside);
  const int width = inside.right;
  const int height = inside.bottom;
  if (width <= 0 || height <= 0) return {};
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  const HDC screen = ::GetDC(view->window);
  const HDC memory = ::CreateCompatibleDC(screen);
  const HBITMAP bitmap = ::CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  Picture picture;
  if (bitmap && bits) {
    const HGDIOBJ before = ::SelectObject(memory, bitmap);
    ::BitBlt(memory, 0, 0, width, height, screen, 0, 0, SRCCOPY);
    ::GdiFlush();
    auto pixels = std::make_shared<std::vector<std::uint32_t>>(static_cast<std::size_t>(width) * height);
    const auto* source = static_cast<const std::uint32_t*>(bits);
    std::transform(source, source + pixels->size(), pixels->begin(),
                   [](std::uint32_t pixel) { return pixel | 0xFF000000u; });
    ::SelectObject(memory, before);
    picture.source = form.name();
    picture.width = width;
    picture.height = height;
    picture.pixels = std::move(pixels);
    picture.twipsPerPixel = twipsPerPixel_;
  }
  if (bitmap) ::DeleteObject(bitmap);
  ::DeleteDC(memory);
  ::ReleaseDC(view->window, screen);
  return picture;
}

// ---------------------------------------------------------------- forms to windows

// A form gets its window when it first shows, made then as the program has
// set it up: a form kept hidden (the notification area's) never has one,
// and what the program changes on a form before showing it costs the window
// system nothing.
void Win32Face::formLoaded(Form& form) {
  if (form.Visible()) createWindow(form);
}

void Win32Face::formUnloaded(Form& form) {
  destroyWindow(form);
}

void Win32Face::formChanged(Form& form, FormProperty property) {
  FormView* view = viewOf(form);
  if (!view) {
    if (property == FormProperty::Visible && form.Loaded() && form.Visible()) createWindow(form);
    return;
  }
  scheduleHint(*view);
  switch (property) {
  case FormProperty::Caption:
    ::SetWindowTextW(view->window, widen(form.Caption()).c_str());
    break;
  case FormProperty::Left:
  case FormProperty::Top:
  case FormProperty::Width:
  case FormProperty::Height:
    if (following_ != &form) placeWindow(*view);
    break;
  case FormProperty::Visible:
    applyVisibility(*view);
    break;
  case FormProperty::WindowState:
    applyWindowState(*view);
    break;
  case FormProperty::BackColor:
    repaint(view->window);
    break;
  case FormProperty::TopMost:
    break;
  }
}

void Win32Face::formMoved(Form& form, FormProperty, double) {
  // An assignment of the same value puts a window the user moved back.
  if (FormView* view = viewOf(form); view && following_ != &form) placeWindow(*view);
}

void Win32Face::topMostRequested(Form& form, bool onTop) {
  FormView* view = viewOf(form);
  if (!view) return;
  ::SetWindowPos(view->window, onTop ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

void Win32Face::rememberKeyboardOwner() {
  const HWND foreground = ::GetForegroundWindow();
  DWORD process = 0;
  ::GetWindowThreadProcessId(foreground, &process);
  if (foreground && process != ::GetCurrentProcessId()) keyboardOwner_ = foreground;
}

void Win32Face::focusReleased(Form& form) {
  FormView* view = viewOf(form);
  if (!view) return;
  const HWND focus = ::GetFocus();
  const bool holds = ::GetForegroundWindow() == view->window || (focus && ::IsChild(view->window, focus));
  if (!holds) return;
  view->focusWanted = nullptr;
  // Back to the window the user came from, else to the desktop; at the
  // least no control of the bar keeps the keys.
  const HWND owner = keyboardOwner_ && ::IsWindow(keyboardOwner_) && ::IsWindowVisible(keyboardOwner_)
                         ? keyboardOwner_
                         : ::GetShellWindow();
  if (!owner || !::SetForegroundWindow(owner)) ::SetFocus(nullptr);
}

void Win32Face::focusRequested(Form& form, Control* control) {
  FormView* view = viewOf(form);
  if (!view) return;
  if (!control) {
    ::SetForegroundWindow(view->window);
    return;
  }
  // The off-screen holder the program parks the focus on is no control of
  // the user's: the focus stays where it is, and no reader hears it.
  if (control->kind() == ControlKind::CommandButton &&
      form.accessibleOf(*control).role == AccessibleInfo::Role::Hidden)
    return;
  // A button not shown yet takes it too, ahead of the layout that shows it.
  HWND window = windowOf(*control);
  if (!window) window = createLateControl(*control);
  if (!window) return;
  // As a toolkit gives the focus inside a window that is not active: the
  // control has it once its window is activated, and no window comes to
  // the front for it.
  if (::GetActiveWindow() == view->window)
    ::SetFocus(window);
  else
    view->focusWanted = window;
}

void Win32Face::hideControl(ControlView& view) {
  if (::GetFocus() != view.window) {
    ::ShowWindow(view.window, SW_HIDE);
    return;
  }
  // Hidden by ShowWindow, it would hand the focus to the form's window,
  // which a reader hears on the way to the control the program moves it to.
  ::SetWindowPos(view.window, nullptr, 0, 0, 0, 0,
                 SWP_HIDEWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  if (FormView* form = viewOf(*view.form)) scheduleHint(*form);
}

void Win32Face::settleFocus(FormView& view) {
  const HWND focus = ::GetFocus();
  if (focus && ::GetParent(focus) == view.window && !(::GetWindowLongPtrW(focus, GWL_STYLE) & WS_VISIBLE))
    ::SetFocus(view.window);
}

void Win32Face::controlChanged(Control& control, Property property) {
  if (ControlView* view = controlViewOf(control))
    applyControl(*view, property);
  else if (property == Property::Visible && control.Visible())
    createLateControl(control);
  if (FormView* view = viewOf(control.form())) scheduleHint(*view);
}

} // namespace qb
