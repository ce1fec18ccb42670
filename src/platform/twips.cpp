/*
 * Turns twips into pixels for every face. A scale comes from the screen's dpi, each length is
 * rounded in a way that stays defined for any double, and a twips rectangle becomes pixel edges in
 * one of two ways. Controls round each edge on its own; windows are also clamped into 16-bit
 * positions and sizes, at least one pixel each way.
 */
#include "platform/twips.h"

#include <algorithm>
#include <cmath>

namespace qb {

double twipsPerPixelFor(double dpi) {
  // A dpi of zero, below zero or NaN fails the test and falls back to 15, the 96 dpi scale.
  return dpi > 0 ? 1440.0 / dpi : 15.0;
}

int twipsToPixels(double twips, double twipsPerPixel) {
  if (!std::isfinite(twips)) return 0;
  // std::round takes halves away from zero: 22.5 twips at 15 per pixel is 1.5, which gives 2, and
  // -1.5 gives -2.
  const double pixels = std::round(twips / twipsPerPixel);
  // Far beyond any screen; keeps the conversion defined for any stored value.
  constexpr double kLimit = 1 << 24;
  // Clamping before the cast keeps infinities and huge values within int; for example, 1e30 gives
  // 16777216.
  return static_cast<int>(std::clamp(pixels, -kLimit, kLimit));
}

PixelEdges controlEdges(double left, double top, double width, double height, double twipsPerPixel) {
  // A negative size counts as 0. For example, left 7 and width 15 at 15 twips per pixel give edges
  // round(0.47) = 0 and round(1.47) = 1.
  return PixelEdges{twipsToPixels(left, twipsPerPixel), twipsToPixels(top, twipsPerPixel),
                    twipsToPixels(left + std::max(0.0, width), twipsPerPixel),
                    twipsToPixels(top + std::max(0.0, height), twipsPerPixel)};
}

PixelEdges windowEdges(double left, double top, double width, double height, double twipsPerPixel) {
  constexpr int kLowest = -32768;
  constexpr int kHighest = 32767;
  const int x = std::clamp(twipsToPixels(left, twipsPerPixel), kLowest, kHighest);
  const int y = std::clamp(twipsToPixels(top, twipsPerPixel), kLowest, kHighest);
  // Sizes are rounded here, not edges, and a zero or negative size becomes 1 pixel. x + w stays
  // within int because both are clamped to at most 32767.
  const int w = std::clamp(twipsToPixels(width, twipsPerPixel), 1, kHighest);
  const int h = std::clamp(twipsToPixels(height, twipsPerPixel), 1, kHighest);
  return PixelEdges{x, y, x + w, y + h};
}

} // namespace qb
