// What the Win32 face draws itself: command buttons with their picture
// above the caption, picture boxes, the forms' backgrounds, and a form's
// quiet hint and note.

#include <windows.h>

#include <commctrl.h>

#include <algorithm>
#include <cmath>
#include <optional>

#include "platform/win32/face.h"
#include "platform/win32/face_units.h"
#include "platform/win32/face_view.h"
#include "platform/win32/text.h"
#include "platform/win32/text_fit.h"

namespace qb {

namespace {

// How far the hint's colour lies from the background towards plain text.
constexpr double kHintStrength = 0.55;
// A disabled button's picture shows this much of itself.
constexpr BYTE kFadedAlpha = 110;

COLORREF quietColor(COLORREF background) {
  const int lightness = (GetRValue(background) + GetGValue(background) + GetBValue(background)) / 3;
  const int text = lightness > 127 ? 0 : 255;
  const auto mix = [text](int from) { return static_cast<BYTE>(from + (text - from) * kHintStrength); };
  return RGB(mix(GetRValue(background)), mix(GetGValue(background)), mix(GetBValue(background)));
}

// The form's tooltip over a quiet label cut short.
TTTOOLINFOW quietTip(HWND form, HWND label) {
  TTTOOLINFOW tool{};
  tool.cbSize = sizeof tool;
  tool.uFlags = TTF_SUBCLASS;
  tool.hwnd = form;
  tool.uId = reinterpret_cast<UINT_PTR>(label);
  return tool;
}

void hideQuietLabel(HWND tooltips, HWND form, HWND label) {
  if (!label) return;
  ::ShowWindow(label, SW_HIDE);
  TTTOOLINFOW tool = quietTip(form, label);
  if (tooltips) ::SendMessageW(tooltips, TTM_DELTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
}

bool hasColor(const Control& control, Property property) {
  return control.has(property) && control.number(property) != 0;
}

} // namespace

LRESULT CALLBACK Win32Face::pictureProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_ERASEBKGND) return 1;
  if (message == WM_PAINT) {
    PAINTSTRUCT paint{};
    const HDC dc = ::BeginPaint(window, &paint);
    const HWND form = ::GetParent(window);
    auto* face = reinterpret_cast<Win32Face*>(::GetWindowLongPtrW(form, GWLP_USERDATA));
    if (ControlView* view = face ? face->controlViewOf(window) : nullptr) face->paintPicture(*view, dc);
    ::EndPaint(window, &paint);
    return 0;
  }
  return ::DefWindowProcW(window, message, wParam, lParam);
}

void Win32Face::paintBackground(FormView& view, HDC dc) {
  RECT inside{};
  ::GetClientRect(view.window, &inside);
  ::FillRect(dc, &inside, brushFor(colorFromValue(view.form->BackColor())));
  frameDropTarget(view.window, dc, inside);
}

std::optional<SIZE> Win32Face::pictureExtent(const Control& control) const {
  const Picture& picture = control.Picture();
  if (picture.width <= 0 || picture.height <= 0) return std::nullopt;
  // A drawing gives pixels of its picture's size, as many as it needs.
  if (!picture.drawing &&
      (!picture.pixels || picture.pixels->size() < static_cast<std::size_t>(picture.width) * picture.height))
    return std::nullopt;
  // Pictures cover their own twips (icons are drawn for 96 dpi) and grow
  // with the twips.
  const double scale = picture.twipsPerPixel / twipsPerPixel_;
  return SIZE{std::max(1L, std::lround(picture.width * scale)),
              std::max(1L, std::lround(picture.height * scale))};
}

bool Win32Face::ensurePicture(ControlView& view) {
  if (view.pictureMade) return view.picture != nullptr;
  view.pictureMade = true;
  const Picture& picture = view.control->Picture();
  const std::optional<SIZE> extent = pictureExtent(*view.control);
  if (!extent) return false;
  auto pixels = picture.pixels;
  if (!pixels) pixels = picture.drawing->pixels();
  if (!pixels || pixels->size() < static_cast<std::size_t>(picture.width) * picture.height) return false;
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = picture.width;
  info.bmiHeader.biHeight = -picture.height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  const HBITMAP bitmap = ::CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (!bitmap || !bits) return false;
  // AlphaBlend takes its colours already multiplied by their alpha.
  auto* out = static_cast<std::uint32_t*>(bits);
  for (std::size_t i = 0; i < static_cast<std::size_t>(picture.width) * picture.height; ++i) {
    const std::uint32_t pixel = (*pixels)[i];
    const std::uint32_t alpha = pixel >> 24;
    const auto times = [alpha](std::uint32_t channel) { return (channel * alpha + 127) / 255; };
    out[i] = (alpha << 24) | (times((pixel >> 16) & 0xFF) << 16) | (times((pixel >> 8) & 0xFF) << 8) |
             times(pixel & 0xFF);
  }
  view.picture = bitmap;
  view.pictureSize = *extent;
  return true;
}

void Win32Face::drawPicture(ControlView& view, HDC dc, int left, int top, bool faded) {
  if (!ensurePicture(view)) return;
  const Picture& picture = view.control->Picture();
  const HDC memory = ::CreateCompatibleDC(dc);
  const HGDIOBJ before = ::SelectObject(memory, view.picture);
  const BLENDFUNCTION blend{AC_SRC_OVER, 0, faded ? kFadedAlpha : BYTE{255}, AC_SRC_ALPHA};
  ::SetStretchBltMode(dc, HALFTONE);
  // gdi32's own blend, which msimg32's AlphaBlend hands on to: one library
  // fewer to load.
  ::GdiAlphaBlend(dc, left, top, view.pictureSize.cx, view.pictureSize.cy, memory, 0, 0, picture.width,
                  picture.height, blend);
  ::SelectObject(memory, before);
  ::DeleteDC(memory);
}

void Win32Face::paintPicture(ControlView& view, HDC dc) {
  const Control& control = *view.control;
  RECT inside{};
  ::GetClientRect(view.window, &inside);
  // A picture box always paints its colour; an image shows its form's.
  const COLORREF back = control.kind() == ControlKind::PictureBox && control.has(Property::BackColor)
                            ? colorFromValue(control.number(Property::BackColor))
                            : colorFromValue(control.form().BackColor());
  ::FillRect(dc, &inside, brushFor(back));
  drawPicture(view, dc, 0, 0, false);
  frameDropTarget(view.window, dc, inside);
}

void Win32Face::drawButton(const DRAWITEMSTRUCT& item) {
  ControlView* view = controlViewOf(item.hwndItem);
  if (!view) return;
  const Control& control = *view->control;
  const HDC dc = item.hDC;
  RECT rect = item.rcItem;
  // A Value of 1 marks a button as pressed while it is not.
  const bool pressed = (item.itemState & ODS_SELECTED) != 0 || control.Value() != 0;
  const bool enabled = control.Enabled();
  const COLORREF face = hasColor(control, Property::BackColor)
                            ? colorFromValue(control.number(Property::BackColor))
                            : ::GetSysColor(COLOR_BTNFACE);
  ::FillRect(dc, &rect, brushFor(face));
  if (control.Default()) {
    ::FrameRect(dc, &rect, static_cast<HBRUSH>(::GetStockObject(BLACK_BRUSH)));
    ::InflateRect(&rect, -1, -1);
  }
  ::DrawEdge(dc, &rect, pressed ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT);

  RECT area = rect;
  ::InflateRect(&area, -2, -2);
  if (pressed) ::OffsetRect(&area, 1, 1);
  const bool graphical = std::lround(control.number(Property::Style)) == 1 && ensurePicture(*view);
  // Fitted to its place (face_captions.cpp), in the font set for it.
  const std::wstring& caption = view->caption;
  const HGDIOBJ fontBefore =
      ::SelectObject(dc, reinterpret_cast<HFONT>(::SendMessageW(item.hwndItem, WM_GETFONT, 0, 0)));
  ::SetBkMode(dc, TRANSPARENT);
  ::SetTextColor(dc, !enabled ? ::GetSysColor(COLOR_GRAYTEXT)
                     : hasColor(control, Property::ForeColor)
                         ? colorFromValue(control.number(Property::ForeColor))
                         : ::GetSysColor(COLOR_BTNTEXT));
  const UINT textFlags = kButtonCaptionFlags;
  int textHeight = 0;
  if (!caption.empty()) {
    RECT measured{0, 0, area.right - area.left, 0};
    textHeight = ::DrawTextW(dc, caption.c_str(), -1, &measured, textFlags | DT_CALCRECT);
  }
  if (graphical) {
    // The picture centred above the caption; a picture taller than the
    // button keeps its top visible, as the caption goes below.
    const int gap = textHeight > 0 ? 1 : 0;
    const int block = view->pictureSize.cy + gap + textHeight;
    const int top = std::max<int>(area.top, area.top + (area.bottom - area.top - block) / 2);
    drawPicture(*view, dc, area.left + (area.right - area.left - view->pictureSize.cx) / 2, top, !enabled);
    area.top = top + view->pictureSize.cy + gap;
  } else if (textHeight > 0) {
    area.top += std::max(0, (static_cast<int>(area.bottom - area.top) - textHeight) / 2);
  }
  if (!caption.empty()) {
    ::IntersectClipRect(dc, rect.left, rect.top, rect.right, rect.bottom);
    ::DrawTextW(dc, caption.c_str(), -1, &area, textFlags);
  }
  ::SelectObject(dc, fontBefore);
  if ((item.itemState & ODS_FOCUS) && !(item.itemState & ODS_NOFOCUSRECT)) {
    RECT focus = rect;
    ::InflateRect(&focus, -3, -3);
    ::DrawFocusRect(dc, &focus);
  }
  frameDropTarget(item.hwndItem, dc, item.rcItem);
}

// ---------------------------------------------------------------- hint and note

void Win32Face::scheduleHint(FormView& view) {
  // Once after a run of changes: an arrangement changes hundreds of controls.
  if (view.hintPending) return;
  view.hintPending = true;
  ::PostMessageW(view.window, kShowHintMessage, 0, 0);
}

COLORREF Win32Face::colorUnder(const FormView& view, const RECT& place) const {
  const POINT centre{(place.left + place.right) / 2, (place.top + place.bottom) / 2};
  const HWND under = ::ChildWindowFromPointEx(view.window, centre, CWP_SKIPINVISIBLE | CWP_SKIPTRANSPARENT);
  if (const ControlView* control = controlViewOf(under);
      control && control->control->kind() == ControlKind::PictureBox)
    return colorFromValue(control->control->number(Property::BackColor));
  return colorFromValue(view.form->BackColor());
}

void Win32Face::placeQuietLabel(FormView& view, HWND& label, DWORD alignment, COLORREF& back,
                                const FormHint& shown) {
  if (!label)
    label = ::CreateWindowExW(WS_EX_TRANSPARENT, L"STATIC", L"", WS_CHILD | alignment | SS_NOPREFIX, 0, 0, 0,
                              0, view.window, nullptr, ::GetModuleHandleW(nullptr), nullptr);
  const double unit = view.form->scalePixels() ? 1.0 : twipsPerPixel_;
  RECT place = controlRect(shown.left, shown.top, shown.width, shown.height, unit);
  back = colorUnder(view, place);
  // Fitted to its place as a caption is, its whole text the tooltip over
  // that place when cut short.
  const bool centred = (alignment & SS_TYPEMASK) == SS_CENTER;
  const UINT flags =
      DT_NOPREFIX | DT_EXPANDTABS | (centred ? DT_CENTER | DT_WORDBREAK : DT_SINGLELINE | DT_VCENTER);
  const std::wstring whole = widen(shown.text);
  const HDC dc = measuring_;
  const CaptionFit fit =
      qb::fitCaption(dc, whole, fontPixels(0, Rounding::Nearest), static_cast<int>(dpi_),
                     SIZE{place.right - place.left, place.bottom - place.top}, flags,
                     [this](int pixels) { return fontOfPixels("", pixels, false, false); });
  const HFONT font = fontOfPixels("", fit.pixels, false, false);
  ::SetWindowTextW(label, fit.shown.c_str());
  ::SendMessageW(label, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  if (centred) {
    // Centred both ways, as on Linux: the label is as tall as its wrapped
    // lines, in the middle of its place.
    const HGDIOBJ before = ::SelectObject(dc, font);
    RECT lines{0, 0, place.right - place.left, 0};
    ::DrawTextW(dc, fit.shown.c_str(), -1, &lines, DT_CALCRECT | flags);
    ::SelectObject(dc, before);
    const LONG height = std::min(lines.bottom, place.bottom - place.top);
    place.top += (place.bottom - place.top - height) / 2;
    place.bottom = place.top + height;
  }
  // The label lets the mouse through to its form: the tip is the form's,
  // over the label's place.
  TTTOOLINFOW tool = quietTip(view.window, label);
  if (view.tooltips) ::SendMessageW(view.tooltips, TTM_DELTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
  if (fit.shortened) {
    if (const HWND tooltips = tooltipsOf(view)) {
      tool.rect = place;
      tool.lpszText = const_cast<wchar_t*>(whole.c_str());
      ::SendMessageW(tooltips, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
    }
  }
  ::SetWindowPos(label, HWND_TOP, place.left, place.top, place.right - place.left, place.bottom - place.top,
                 SWP_NOACTIVATE | SWP_SHOWWINDOW);
  ::InvalidateRect(label, nullptr, TRUE);
}

void Win32Face::showHint(FormView& view) {
  view.hintPending = false;
  settleFocus(view);
  refreshAccessible(view);
  showNote(view);
  const std::optional<FormHint> hint = ended() ? std::nullopt : view.form->hint();
  if (!hint) {
    hideQuietLabel(view.tooltips, view.window, view.hint);
    return;
  }
  placeQuietLabel(view, view.hint, SS_CENTER, view.hintBack, *hint);
}

void Win32Face::showNote(FormView& view) {
  const std::optional<FormHint> note = ended() ? std::nullopt : view.form->note();
  if (!note) {
    hideQuietLabel(view.tooltips, view.window, view.note);
    return;
  }
  placeQuietLabel(view, view.note, SS_LEFT | SS_CENTERIMAGE, view.noteBack, *note);
  // Asked again once it lasted.
  if (note->lastsMilliseconds > 0)
    ::SetTimer(view.window, kNoteTimer, static_cast<UINT>(note->lastsMilliseconds), nullptr);
}

HBRUSH Win32Face::hintColors(const FormView& view, HWND child, HDC dc) {
  if (!child || (child != view.hint && child != view.note)) return nullptr;
  const COLORREF back = child == view.hint ? view.hintBack : view.noteBack;
  ::SetTextColor(dc, quietColor(back));
  ::SetBkColor(dc, back);
  return brushFor(back);
}

} // namespace qb
