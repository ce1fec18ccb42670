// The Win32 face's fonts: each control's at its size at the screen's dpi,
// made once for each face, height and style.

#include <windows.h>

#include <algorithm>
#include <cmath>

#include "platform/win32/face.h"
#include "platform/win32/face_units.h"
#include "platform/win32/face_view.h"
#include "platform/win32/text.h"

namespace qb {

namespace {

LOGFONTW messageFont() {
  NONCLIENTMETRICSW metrics{};
  metrics.cbSize = sizeof metrics;
  ::SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0);
  return metrics.lfMessageFont;
}

} // namespace

int Win32Face::fontPixels(double size, Rounding rounding) const {
  if (size <= 0) return static_cast<int>(std::abs(messageFont().lfHeight));
  // A text wrapped in a box of its own gets whole pixels never above its
  // size: the box is given room for the exact size (as the Linux face draws
  // it), and a font rounded up wraps a line that fits there (7 points are
  // 11.67 pixels at 120 dpi). The hair added keeps a whole size (6.75
  // points at 96 dpi) whole. Other texts take the nearest size, as the
  // system's own programs do.
  const double exact = size * dpi_ / 72.0;
  const int rounded = rounding == Rounding::Down ? static_cast<int>(std::floor(exact + 1e-9))
                                                 : static_cast<int>(std::lround(exact));
  return std::max(1, rounded);
}

HFONT Win32Face::fontFor(const std::string& name, double size, bool bold, bool italic, Rounding rounding) {
  return fontOfPixels(name, fontPixels(size, rounding), bold, italic);
}

HFONT Win32Face::fontOfPixels(const std::string& name, int pixels, bool bold, bool italic) {
  LOGFONTW font = messageFont();
  const std::wstring face = name.empty() ? std::wstring(font.lfFaceName) : widen(name);
  const auto key = std::make_tuple(face, pixels, bold, italic);
  if (const auto it = fonts_.find(key); it != fonts_.end()) return it->second;
  font.lfHeight = -pixels;
  font.lfWidth = 0;
  font.lfWeight = bold ? FW_BOLD : FW_NORMAL;
  font.lfItalic = italic ? TRUE : FALSE;
  lstrcpynW(font.lfFaceName, face.c_str(), LF_FACESIZE);
  const HFONT made = ::CreateFontIndirectW(&font);
  fonts_[key] = made;
  return made;
}

void Win32Face::applyFont(ControlView& view) {
  const Control& control = *view.control;
  const HFONT font = fontFor(control.FontName(), control.FontSize(), control.FontBold(), control.FontItalic(),
                             control.kind() == ControlKind::Label ? Rounding::Down : Rounding::Nearest);
  ::SendMessageW(view.window, WM_SETFONT, reinterpret_cast<WPARAM>(font), ::IsWindowVisible(view.window));
  fitCaption(view);
}

} // namespace qb
