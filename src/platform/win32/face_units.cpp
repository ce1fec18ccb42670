#include "platform/win32/face_units.h"

#include <algorithm>
#include <cmath>

#include "platform/win32/text.h"

namespace qb {

RECT controlRect(double left, double top, double width, double height, double twipsPerPixel) {
  const PixelEdges edges = controlEdges(left, top, width, height, twipsPerPixel);
  return RECT{edges.left, edges.top, edges.right, edges.bottom};
}

RECT windowRect(double left, double top, double width, double height, double twipsPerPixel) {
  const PixelEdges edges = windowEdges(left, top, width, height, twipsPerPixel);
  return RECT{edges.left, edges.top, edges.right, edges.bottom};
}

COLORREF colorFromValue(double value) {
  if (!std::isfinite(value)) return ::GetSysColor(COLOR_BTNFACE);
  auto bits = static_cast<std::int64_t>(value);
  if (bits < 0) bits += std::int64_t{1} << 32;
  const auto rgb = static_cast<std::uint32_t>(bits & 0xFFFFFFFF);
  if ((rgb & 0x80000000u) != 0) return ::GetSysColor(static_cast<int>(rgb & 0xFF));
  return static_cast<COLORREF>(rgb & 0xFFFFFF);
}

std::wstring shownText(const std::string& text) {
  const bool beyondAscii =
      std::any_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
  if (beyondAscii && text.size() < 0x7FFFFFFF) {
    const int length = static_cast<int>(text.size());
    const int units = ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), length, nullptr, 0);
    if (units > 0) {
      std::wstring wide(static_cast<std::size_t>(units), L'\0');
      ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), length, wide.data(), units);
      return wide;
    }
  }
  return widen(text);
}

} // namespace qb
