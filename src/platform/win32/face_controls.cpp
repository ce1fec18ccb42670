// The Win32 face's controls: a child window for each control of a form, and
// each property shown on it (geometry, captions, tooltips, colours, fonts,
// values, pictures).

#include <windows.h>

#include <commctrl.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "platform/win32/face.h"
#include "platform/win32/face_units.h"
#include "platform/win32/face_view.h"
#include "platform/win32/text.h"

namespace qb {

namespace {

// The drop-down list of the drive list box, below its box.
constexpr int kDropDownPixels = 160;

// Controls whose look shows a disabled state drawn by the face: their windows
// stay enabled, so that the mouse on them still reaches the form.
bool drawnDisabled(ControlKind kind) {
  return kind == ControlKind::CommandButton || kind == ControlKind::PictureBox || kind == ControlKind::Image;
}

// What a control's window is made with: its place, caption and font. It is
// shown after its other properties are set.
bool madeWith(Property property) {
  switch (property) {
  case Property::Left:
  case Property::Top:
  case Property::Width:
  case Property::Height:
  case Property::Caption:
  case Property::Visible:
  case Property::FontName:
  case Property::FontSize:
  case Property::FontBold:
  case Property::FontItalic:
    return true;
  default:
    return false;
  }
}

} // namespace

HWND Win32Face::createControl(FormView& view, Control& control) {
  DWORD style = WS_CHILD | WS_CLIPSIBLINGS;
  const wchar_t* windowClass = nullptr;
  switch (control.kind()) {
  case ControlKind::CommandButton:
    windowClass = WC_BUTTONW;
    style |= BS_OWNERDRAW | WS_TABSTOP;
    break;
  case ControlKind::PictureBox:
  case ControlKind::Image:
    windowClass = kPictureClass;
    break;
  case ControlKind::Label:
    windowClass = WC_STATICW;
    style |= SS_LEFT | SS_NOTIFY;
    break;
  case ControlKind::CheckBox:
    windowClass = WC_BUTTONW;
    style |= BS_3STATE | BS_MULTILINE | WS_TABSTOP;
    break;
  case ControlKind::OptionButton:
    windowClass = WC_BUTTONW;
    style |= BS_RADIOBUTTON | BS_MULTILINE | WS_TABSTOP;
    break;
  case ControlKind::HScrollBar:
    windowClass = WC_SCROLLBARW;
    style |= SBS_HORZ;
    break;
  case ControlKind::DriveListBox:
    windowClass = WC_COMBOBOXW;
    style |= CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP;
    break;
  case ControlKind::Menu:
  case ControlKind::MenuItem:
    return nullptr;
  }
  // Made in its place with its caption and font, and shown once the rest is
  // set: one window, no placement property by property. In a form not on the
  // screen it is made shown, as nothing of it is drawn before its form shows.
  const bool shownWithForm = control.Visible() && !::IsWindowVisible(view.window);
  if (shownWithForm) style |= WS_VISIBLE;
  const RECT place = controlPlace(control);
  const HWND window = ::CreateWindowExW(0, windowClass, widen(control.Caption()).c_str(), style, place.left,
                                        place.top, place.right - place.left, place.bottom - place.top,
                                        view.window, nullptr, ::GetModuleHandleW(nullptr), nullptr);
  if (!window) return nullptr;
  auto owned = std::make_unique<ControlView>();
  ControlView& shown = *owned;
  shown.form = view.form;
  shown.control = &control;
  shown.window = window;
  controls_[&control] = std::move(owned);
  controlWindows_[window] = &shown;
  view.controls.push_back(&control);
  ::SetWindowSubclass(window, controlProc, 1, reinterpret_cast<DWORD_PTR>(this));
  applyFont(shown);
  for (std::size_t i = 0; i < static_cast<std::size_t>(Property::Count); ++i) {
    const auto property = static_cast<Property>(i);
    if (control.has(property) && !madeWith(property)) applyControl(shown, property);
  }
  if (control.Visible() && !shownWithForm) ::ShowWindow(window, SW_SHOWNA);
  return window;
}

HWND Win32Face::createLateControl(Control& control) {
  FormView* view = viewOf(control.form());
  if (!view || (control.kind() != ControlKind::CommandButton && control.kind() != ControlKind::DriveListBox))
    return nullptr;
  const HWND window = createControl(*view, control);
  if (!window) return nullptr;
  // Stacked where it would stand had it been made with the form's window:
  // under the next control the form made after it, among those between the
  // backgrounds at the bottom and the scroll bars on top.
  const auto between = [](const Control& other) {
    return other.kind() != ControlKind::PictureBox && other.kind() != ControlKind::Image &&
           other.kind() != ControlKind::HScrollBar;
  };
  const std::vector<Control*>& all = control.form().all();
  auto after = std::find(all.begin(), all.end(), &control);
  if (after != all.end()) ++after;
  for (; after != all.end(); ++after) {
    const HWND next = between(**after) ? windowOf(**after) : nullptr;
    if (next) {
      ::SetWindowPos(window, next, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
      return window;
    }
  }
  ::SetWindowPos(window, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  for (Control* other : all) {
    if (other->kind() != ControlKind::HScrollBar) continue;
    if (const HWND bar = windowOf(*other))
      ::SetWindowPos(bar, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  }
  if (view->hint) ::SetWindowPos(view->hint, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  return window;
}

void Win32Face::applyControl(ControlView& view, Property property) {
  Control& control = *view.control;
  const HWND window = view.window;
  switch (property) {
  case Property::Left:
  case Property::Top:
  case Property::Width:
  case Property::Height:
    applyControlGeometry(view);
    break;
  case Property::Caption:
    ::SetWindowTextW(window, widen(control.Caption()).c_str());
    fitCaption(view);
    repaint(window);
    break;
  case Property::ToolTipText:
    updateTooltip(view);
    break;
  case Property::Visible:
    if (control.Visible())
      ::ShowWindow(window, SW_SHOWNA);
    else
      hideControl(view);
    break;
  case Property::Enabled:
    if (!drawnDisabled(control.kind())) ::EnableWindow(window, control.Enabled());
    repaint(window);
    break;
  case Property::BackColor:
  case Property::ForeColor:
    repaint(window);
    break;
  case Property::Default:
    fitCaption(view);
    repaint(window);
    break;
  case Property::FontName:
  case Property::FontSize:
  case Property::FontBold:
  case Property::FontItalic:
    applyFont(view);
    break;
  case Property::Value:
  case Property::Min:
  case Property::Max:
  case Property::SmallChange:
  case Property::LargeChange:
    if (control.kind() == ControlKind::HScrollBar) {
      applyScrollBar(view);
    } else if (control.kind() == ControlKind::CommandButton) {
      repaint(window);
    } else if (control.kind() == ControlKind::CheckBox) {
      const double value = control.Value();
      ::SendMessageW(window, BM_SETCHECK,
                     value == 1   ? BST_CHECKED
                     : value == 2 ? BST_INDETERMINATE
                                  : BST_UNCHECKED,
                     0);
    } else if (control.kind() == ControlKind::OptionButton) {
      ::SendMessageW(window, BM_SETCHECK, control.OptionValue() ? BST_CHECKED : BST_UNCHECKED, 0);
    }
    break;
  case Property::Style:
  case Property::Picture:
    if (view.picture) ::DeleteObject(view.picture);
    view.picture = nullptr;
    view.pictureMade = false;
    fitCaption(view);
    repaint(window);
    break;
  case Property::List:
    if (control.kind() == ControlKind::DriveListBox) {
      ::SendMessageW(window, CB_RESETCONTENT, 0, 0);
      for (const std::string& entry : control.List())
        ::SendMessageW(window, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(widen(entry).c_str()));
      if (!control.List().empty()) ::SendMessageW(window, CB_SETCURSEL, 0, 0);
    }
    break;
  case Property::DragMode:
  case Property::AutoRedraw:
  case Property::Checked:
  case Property::Count:
    break;
  }
}

RECT Win32Face::controlPlace(const Control& control) const {
  const double unit = control.form().scalePixels() ? 1.0 : twipsPerPixel_;
  RECT rect = controlRect(control.Left(), control.Top(), control.Width(), control.Height(), unit);
  if (control.kind() == ControlKind::DriveListBox) rect.bottom += kDropDownPixels;
  return rect;
}

void Win32Face::applyControlGeometry(ControlView& view) {
  const FormView* form = viewOf(*view.form);
  if (form && !::IsWindowVisible(form->window)) {
    view.placeHeld = true;
    return;
  }
  placeControl(view);
}

void Win32Face::placeHeldControls(const FormView& form) {
  for (Control* control : form.controls) {
    ControlView* view = controlViewOf(*control);
    if (view && view->placeHeld) placeControl(*view);
  }
}

void Win32Face::placeControl(ControlView& view) {
  view.placeHeld = false;
  const RECT rect = controlPlace(*view.control);
  // One made in its place while its form was hidden stays as it is.
  RECT now{};
  ::GetWindowRect(view.window, &now);
  ::MapWindowPoints(HWND_DESKTOP, ::GetParent(view.window), reinterpret_cast<POINT*>(&now), 2);
  if (!::EqualRect(&now, &rect))
    ::SetWindowPos(view.window, nullptr, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top,
                   SWP_NOZORDER | SWP_NOACTIVATE);
  fitCaption(view);
}

HBRUSH Win32Face::brushFor(COLORREF color) {
  if (const auto it = brushes_.find(color); it != brushes_.end()) return it->second;
  const HBRUSH brush = ::CreateSolidBrush(color);
  brushes_[color] = brush;
  return brush;
}

HBRUSH Win32Face::controlColors(HWND child, HDC dc) {
  const ControlView* view = controlViewOf(child);
  if (!view) return nullptr;
  const Control& control = *view->control;
  COLORREF back = colorFromValue(control.form().BackColor());
  // Controls hold 0 until the program gives them a colour, and show their
  // form's until then.
  if (control.has(Property::BackColor) && control.number(Property::BackColor) != 0)
    back = colorFromValue(control.number(Property::BackColor));
  if (control.has(Property::ForeColor) && control.number(Property::ForeColor) != 0)
    ::SetTextColor(dc, colorFromValue(control.number(Property::ForeColor)));
  ::SetBkColor(dc, back);
  return brushFor(back);
}

void Win32Face::updateTooltip(ControlView& view) {
  FormView* form = viewOf(*view.form);
  if (!form) return;
  view.tip = tipOf(view);
  if (view.tip.empty() && !view.tipAdded) return;
  const HWND tooltips = tooltipsOf(*form);
  if (!tooltips) return;
  TTTOOLINFOW tool{};
  tool.cbSize = sizeof tool;
  tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
  tool.hwnd = form->window;
  tool.uId = reinterpret_cast<UINT_PTR>(view.window);
  tool.lpszText = view.tip.data();
  ::SendMessageW(tooltips, view.tipAdded ? TTM_UPDATETIPTEXTW : TTM_ADDTOOLW, 0,
                 reinterpret_cast<LPARAM>(&tool));
  view.tipAdded = true;
}

HWND Win32Face::tooltipsOf(FormView& view) {
  if (view.tooltips || !view.everShown) return view.tooltips;
  // Owned by no window: a window with an owned topmost window above it is
  // put under that window when made topmost, and under Wine it then stays
  // below the topmost ones (the bar shaded to an edge would not be on top).
  // The face ends it with its form's window.
  view.tooltips = ::CreateWindowExW(
      WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX, CW_USEDEFAULT,
      CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr, ::GetModuleHandleW(nullptr), nullptr);
  // A tip shows its lines as given: a caption cut short and the own tip.
  if (view.tooltips) ::SendMessageW(view.tooltips, TTM_SETMAXTIPWIDTH, 0, ::GetSystemMetrics(SM_CXSCREEN));
  return view.tooltips;
}

} // namespace qb
