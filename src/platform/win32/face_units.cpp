#include "platform/win32/face_units.h"

#include <algorithm>
#include <cmath>

#include "platform/win32/text.h"

namespace qb {

double twipsPerPixelFor(unsigned dpi) {
  return dpi > 0 ? 1440.0 / dpi : 15.0;
}

int twipsToPixels(double twips, double twipsPerPixel) {
  if (!std::isfinite(twips)) return 0;
  const double pixels = std::round(twips / twipsPerPixel);
  // Far beyond any screen; keeps the conversion defined for any stored value.
  constexpr double kLimit = 1 << 24;
  return static_cast<int>(std::clamp(pixels, -kLimit, kLimit));
}

RECT controlRect(double left, double top, double width, double height, double twipsPerPixel) {
  const int x = twipsToPixels(left, twipsPerPixel);
  const int y = twipsToPixels(top, twipsPerPixel);
  const int right = twipsToPixels(left + std::max(0.0, width), twipsPerPixel);
  const int bottom = twipsToPixels(top + std::max(0.0, height), twipsPerPixel);
  return RECT{x, y, right, bottom};
}

RECT windowRect(double left, double top, double width, double height, double twipsPerPixel) {
  constexpr int kLowest = -32768;
  constexpr int kHighest = 32767;
  const int x = std::clamp(twipsToPixels(left, twipsPerPixel), kLowest, kHighest);
  const int y = std::clamp(twipsToPixels(top, twipsPerPixel), kLowest, kHighest);
  const int w = std::clamp(twipsToPixels(width, twipsPerPixel), 1, kHighest);
  const int h = std::clamp(twipsToPixels(height, twipsPerPixel), 1, kHighest);
  return RECT{x, y, x + w, y + h};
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
