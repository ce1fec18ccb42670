/*
 * Turns a form's twips into pixel rectangles for windows and controls, and the program's colour
 * values into COLORREF.
 */
#include "platform/win32/face_units.h"

#include <cmath>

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
  // NaN or an infinite value falls back to the button face colour.
  if (!std::isfinite(value)) return ::GetSysColor(COLOR_BTNFACE);
  auto bits = static_cast<std::int64_t>(value);
  // A negative value wraps into 32 bits, so -2147483633 becomes 0x8000000F.
  if (bits < 0) bits += std::int64_t{1} << 32;
  const auto rgb = static_cast<std::uint32_t>(bits & 0xFFFFFFFF);
  // With the high bit set, the low byte picks the system colour.
  if ((rgb & 0x80000000u) != 0) return ::GetSysColor(static_cast<int>(rgb & 0xFF));
  return static_cast<COLORREF>(rgb & 0xFFFFFF);
}

} // namespace qb
