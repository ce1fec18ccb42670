#pragma once
// Where a button shows its 36-pixel picture on the screen.

#include <QImage>
#include <QRect>
#include <QWidget>

namespace qb::testing {

// Where a button shows its 36-pixel picture, found by the picture's grey
// ground round the 32-pixel icon, and how many pixels the icon covers; an
// empty rectangle when the button shows no such picture.
struct ShownPicture {
  QRect area;
  int iconPixels = 0;
};

inline ShownPicture shownPicture(QWidget& button) {
  const QImage image = button.grab().toImage().convertToFormat(QImage::Format_ARGB32);
  constexpr int kSize = 36;
  constexpr int kMargin = 2;
  constexpr QRgb kLightGrey = 0xFFC0C0C0;
  const auto grey = [&](int x, int y) { return image.pixel(x, y) == kLightGrey; };
  const auto ring = [&](int left, int top) {
    for (int i = 0; i < kSize; ++i) {
      for (int m = 0; m < kMargin; ++m) {
        if (!grey(left + i, top + m) || !grey(left + i, top + kSize - 1 - m) || !grey(left + m, top + i) ||
            !grey(left + kSize - 1 - m, top + i))
          return false;
      }
    }
    return true;
  };
  for (int top = 0; top + kSize <= image.height(); ++top) {
    for (int left = 0; left + kSize <= image.width(); ++left) {
      if (!grey(left, top) || !ring(left, top)) continue;
      ShownPicture shown{QRect(left, top, kSize, kSize), 0};
      for (int y = top + kMargin; y < top + kSize - kMargin; ++y) {
        for (int x = left + kMargin; x < left + kSize - kMargin; ++x) shown.iconPixels += grey(x, y) ? 0 : 1;
      }
      return shown;
    }
  }
  return {};
}

} // namespace qb::testing
