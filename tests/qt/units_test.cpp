// Conversions at the face's boundary.

#include <gtest/gtest.h>

#include "platform/qt/units.h"

namespace qb {
namespace {

// The cases fix 1440 twips to the inch and rounding to the nearest pixel with halves away from
// zero. 2500 twips at 144 dpi is exactly 250, 52.5 twips at 96 dpi is 3.5 pixels and gives 4,
// -52.5 gives -4, 7 twips (0.47) gives 0 and 7.5 gives 1.
TEST(Units, TwipsBecomePixelsAtTheScreensDpi) {
  struct Case {
    double twips;
    double dpi;
    int pixels;
  };
  for (const Case& c :
       {Case{2500, 96, 167}, Case{5000, 96, 333}, Case{52.5, 96, 4}, Case{-510, 96, -34}, Case{-52.5, 96, -4},
        Case{0, 96, 0}, Case{2500, 144, 250}, Case{1440, 120, 120}, Case{7, 96, 0}, Case{7.5, 96, 1}}) {
    EXPECT_EQ(twipsToPixels(c.twips, twipsPerPixelFor(c.dpi)), c.pixels) << c.twips << " twips at " << c.dpi;
  }
}

TEST(Units, ControlEdgesAreRoundedSoNeighboursStayFlush) {
  struct Case {
    double left, top, width, height;
    QRect pixels;
  };
  // Both edges are rounded and the size is their difference. For the first case the left is 225/15
  // = 15 and the right is 2150/15 = 143.3, so 143 and the width is 128, where the next button
  // starts. The third case's top is 57.2, giving 57, and its bottom is 80.5, giving 81, so the
  // height is 24 where the others are 23.
  for (const Case& c : {Case{225, 52.5, 1925, 350, QRect(15, 4, 128, 23)},   // first section button
                        Case{2150, 52.5, 200, 350, QRect(143, 4, 14, 23)},   // the ? button beside it
                        Case{25, 857.5, 2325, 350, QRect(2, 57, 155, 24)},   // third section button
                        Case{-510, -510, 255, 255, QRect(-34, -34, 17, 17)}, // out of sight
                        Case{100, 100, -300, 0, QRect(7, 7, 0, 0)}}) {       // no negative size
    EXPECT_EQ(controlRect(c.left, c.top, c.width, c.height, 15), c.pixels) << c.left << "," << c.top;
  }
}

TEST(Units, AWindowAsksTheWindowSystemForNoMoreThanItHolds) {
  struct Case {
    double left, top, width, height;
    QRect pixels;
  };
  // Every coordinate is clamped to the 16-bit range and each size to 1 through 32767 pixels, so a
  // negative width still asks for a 1 x 1 window.
  for (const Case& c : {Case{150, 150, 2500, 5000, QRect(10, 10, 167, 333)},
                        Case{-1e12, 1e12, 1e11, 1e12, QRect(-32768, 32767, 32767, 32767)},
                        Case{0, 0, -5, 0, QRect(0, 0, 1, 1)}}) {
    EXPECT_EQ(windowRect(c.left, c.top, c.width, c.height, 15), c.pixels) << c.width << " x " << c.height;
  }
}

TEST(Units, ColoursKeepRedInTheLowByte) {
  QPalette palette;
  palette.setColor(QPalette::Button, QColor(1, 2, 3));
  palette.setColor(QPalette::Window, QColor(4, 5, 6));
  struct Case {
    double value;
    QColor color;
  };
  // Red sits in the low byte, so 0xC0FFEE is red 0xEE, green 0xFF and blue 0xC0. With the top bit
  // set, the low bits name a palette role, and the negative double is the same 32-bit pattern,
  // 0x8000000F.
  for (const Case& c : {Case{0x0000FF, QColor(255, 0, 0)}, Case{0xFF0000, QColor(0, 0, 255)},
                        Case{0x808080, QColor(128, 128, 128)}, Case{0xC0FFEE, QColor(0xEE, 0xFF, 0xC0)},
                        Case{0x8000000F, QColor(1, 2, 3)},    // button face
                        Case{-2147483633.0, QColor(1, 2, 3)}, // the same as a signed 32-bit value
                        Case{0x80000001, QColor(4, 5, 6)}}) { // others: the window colour
    EXPECT_EQ(colorFromValue(c.value, palette), c.color) << std::hex << static_cast<std::int64_t>(c.value);
  }
  EXPECT_EQ(valueFromColor(QColor(0x12, 0x34, 0x56)), 0x563412);
  EXPECT_EQ(valueFromColor(QColor(255, 0, 0)), 0x0000FF);
}

TEST(Units, LabelsShowCaptionsWithoutAccessKeys) {
  struct Case {
    const char* caption;
    const char* shown;
  };
  for (const Case& c : {Case{"&Button Menu", "Button Menu"}, Case{"Drag && Drop", "Drag & Drop"},
                        Case{"a&&&b", "a&b"}, Case{"end&", "end"}, Case{"plain", "plain"}}) {
    EXPECT_EQ(withoutAccessKeys(QString::fromUtf8(c.caption)), QString::fromUtf8(c.shown)) << c.caption;
  }
}

TEST(Units, TextsAreUtf8) {
  const std::string text = "Caf\xC3\xA9 \xE2\x80\xA2";
  EXPECT_EQ(fromBytes(text), QStringLiteral(u"Café •"));
  // The bytes survive a round trip unchanged.
  EXPECT_EQ(toBytes(fromBytes(text)), text);
}

TEST(Units, PicturesAndImagesCarryTheSamePixels) {
  QImage image(3, 2, QImage::Format_ARGB32);
  image.fill(0xFFC0C0C0);
  image.setPixel(2, 1, 0xFF102030);
  image.setPixel(0, 0, 0x80FF0000);
  const Picture picture = pictureFromImage("/tmp/icon", image);
  ASSERT_TRUE(picture.pixels);
  EXPECT_EQ(picture.source, "/tmp/icon");
  EXPECT_EQ(picture.width, 3);
  EXPECT_EQ(picture.height, 2);
  // Pixels are row-major: index 5 is x 2 in row 1 of a 3-wide image, and the half-transparent
  // pixel keeps its alpha.
  EXPECT_EQ((*picture.pixels)[5], 0xFF102030u);
  EXPECT_EQ((*picture.pixels)[0], 0x80FF0000u);
  EXPECT_EQ(imageFromPicture(picture), image);

  Picture sourceOnly;
  sourceOnly.source = "/tmp/icon";
  // A picture with a source but no pixels gives a null image.
  EXPECT_TRUE(imageFromPicture(sourceOnly).isNull());
  Picture tooFew = picture;
  tooFew.width = 4;
  // A width and height needing more pixels than the picture holds give a null image rather than a
  // read past its end.
  EXPECT_TRUE(imageFromPicture(tooFew).isNull());
}

} // namespace
} // namespace qb
