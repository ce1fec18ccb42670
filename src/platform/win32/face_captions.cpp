// The Win32 face's captions fitted to their controls: a caption longer than
// its control's place (a translation runs longer than the English the place
// was made for) is wrapped, drawn smaller or cut short, never clipped.

#include <windows.h>

#include <cmath>

#include "platform/win32/face.h"
#include "platform/win32/face_units.h"
#include "platform/win32/face_view.h"
#include "platform/win32/text.h"
#include "platform/win32/text_fit.h"

namespace qb {

namespace {

// The room a check box's or option button's mark and the gap after it take
// at 96 dpi: the system draws a mark of 13 pixels and leaves up to 6.
constexpr int kMarkPixels = 20;

bool showsCaption(ControlKind kind) {
  return kind == ControlKind::Label || kind == ControlKind::CheckBox || kind == ControlKind::OptionButton ||
         kind == ControlKind::CommandButton;
}

// How the system (or the face, for a command button) draws the caption.
UINT captionFlags(ControlKind kind) {
  switch (kind) {
  case ControlKind::Label:
    return DT_LEFT | DT_WORDBREAK | DT_EXPANDTABS;
  case ControlKind::CommandButton:
    return kButtonCaptionFlags;
  default:
    return DT_LEFT | DT_WORDBREAK;
  }
}

} // namespace

RECT Win32Face::captionArea(ControlView& view) {
  const Control& control = *view.control;
  const RECT place = controlPlace(control);
  RECT area{0, 0, place.right - place.left, place.bottom - place.top};
  if (control.kind() == ControlKind::CheckBox || control.kind() == ControlKind::OptionButton)
    area.left += ::MulDiv(kMarkPixels, static_cast<int>(dpi_), 96);
  if (control.kind() == ControlKind::CommandButton) {
    // As drawButton lays it out: inside the edge and the default frame,
    // below the picture of a graphical button (its size is known before
    // its pixels are drawn, which waits for the first paint).
    ::InflateRect(&area, control.Default() ? -3 : -2, control.Default() ? -3 : -2);
    if (std::lround(control.number(Property::Style)) == 1) {
      if (const std::optional<SIZE> picture = pictureExtent(control)) area.top += picture->cy + 1;
    }
  }
  if (area.right < area.left) area.right = area.left;
  if (area.bottom < area.top) area.bottom = area.top;
  return area;
}

void Win32Face::fitCaption(ControlView& view) {
  const Control& control = *view.control;
  if (!showsCaption(control.kind())) return;
  const std::wstring caption = widen(control.Caption());
  const Rounding rounding = control.kind() == ControlKind::Label ? Rounding::Down : Rounding::Nearest;
  const HFONT font =
      fontFor(control.FontName(), control.FontSize(), control.FontBold(), control.FontItalic(), rounding);
  const RECT area = captionArea(view);
  const auto fittedFor = std::make_tuple(caption, font, area.right - area.left, area.bottom - area.top);
  if (fittedFor == view.fittedFor) return;
  view.fittedFor = fittedFor;

  const CaptionFit fit = qb::fitCaption(
      measuring_, caption, fontPixels(control.FontSize(), rounding), static_cast<int>(dpi_),
      SIZE{area.right - area.left, area.bottom - area.top}, captionFlags(control.kind()), [&](int pixels) {
        return fontOfPixels(control.FontName(), pixels, control.FontBold(), control.FontItalic());
      });

  const HFONT fitted = fontOfPixels(control.FontName(), fit.pixels, control.FontBold(), control.FontItalic());
  if (reinterpret_cast<HFONT>(::SendMessageW(view.window, WM_GETFONT, 0, 0)) != fitted)
    ::SendMessageW(view.window, WM_SETFONT, reinterpret_cast<WPARAM>(fitted), FALSE);
  view.caption = fit.shown;
  // The system's controls draw their window's text; the face draws a command
  // button's from the view, and its window keeps the whole caption.
  if (control.kind() != ControlKind::CommandButton) ::SetWindowTextW(view.window, fit.shown.c_str());
  repaint(view.window);
  if (fit.shortened != view.captionCut) {
    view.captionCut = fit.shortened;
    updateTooltip(view);
  }
}

double Win32Face::captionHeight(Control& label, double width) {
  // Whole pixels never above the width: the label's edges, each rounded to
  // a pixel, leave it at least that wide wherever it is placed.
  RECT needed{0, 0, static_cast<LONG>(std::floor(width / twipsPerPixel_ + 1e-9)), 0};
  const std::wstring caption = widen(label.Caption());
  const HDC dc = measuring_;
  const HGDIOBJ before = ::SelectObject(
      dc, fontFor(label.FontName(), label.FontSize(), label.FontBold(), label.FontItalic(), Rounding::Down));
  ::DrawTextW(dc, caption.c_str(), static_cast<int>(caption.size()), &needed,
              DT_CALCRECT | captionFlags(ControlKind::Label));
  ::SelectObject(dc, before);
  // A pixel more, for the control's edges rounded to whole pixels.
  return static_cast<double>(needed.bottom - needed.top + 1) * twipsPerPixel_;
}

std::wstring Win32Face::tipOf(const ControlView& view) const {
  const std::wstring own = widen(view.control->ToolTipText());
  if (!view.captionCut) return own;
  // A caption cut short shows whole in the tooltip, before the control's own.
  const std::wstring whole = withoutAccessKeys(widen(view.control->Caption()));
  if (own.empty() || own == whole) return whole;
  return whole + L"\r\n" + own;
}

std::optional<Win32Face::DrawnCaption> Win32Face::drawnCaption(const Control& control) {
  ControlView* view = controlViewOf(control);
  if (!view || !showsCaption(control.kind())) return std::nullopt;
  DrawnCaption drawn;
  if (control.kind() == ControlKind::CommandButton) {
    drawn.text = view->caption;
  } else {
    drawn.text.assign(static_cast<std::size_t>(::GetWindowTextLengthW(view->window)) + 1, L'\0');
    drawn.text.resize(static_cast<std::size_t>(
        ::GetWindowTextW(view->window, drawn.text.data(), static_cast<int>(drawn.text.size()))));
  }
  if (drawn.text.empty()) return std::nullopt;
  drawn.font = reinterpret_cast<HFONT>(::SendMessageW(view->window, WM_GETFONT, 0, 0));
  drawn.area = captionArea(*view);
  drawn.flags = captionFlags(control.kind());
  drawn.shortened = view->captionCut;
  return drawn;
}

} // namespace qb
