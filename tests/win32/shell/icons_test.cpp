// Button pictures: the shell's icon, or a chosen picture file, on the light
// grey 36 x 36 ground, as pixels the face can draw.

#include <windows.h>

#include <cstdint>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

#include "platform/win32/icons.h"
#include "support/temp_folder.h"

namespace qb {
namespace {

// The opaque light grey of the ground: any other pixel value counts as drawn.
constexpr std::uint32_t kGrey = 0xFFC0C0C0;

// The pixels as the face gets them when it shows the picture.
std::shared_ptr<const std::vector<std::uint32_t>> pixelsOf(const Picture& picture) {
  // Pixels made up front come first. Otherwise a deferred drawing makes them on request, and with
  // neither the result is null.
  if (picture.pixels) return picture.pixels;
  return picture.drawing ? picture.drawing->pixels() : nullptr;
}

std::uint32_t at(const Picture& picture, int x, int y) {
  // Row-major index, with y widened before the multiply. For example, (35, 35) on a 36-wide
  // picture is 35 * 36 + 35 = 1295, the last pixel.
  return (*pixelsOf(picture))[static_cast<std::size_t>(y) * picture.width + x];
}

// Returns on the first non-grey pixel; a picture that is only ground gives false.
bool drawsSomething(const Picture& picture) {
  for (const std::uint32_t pixel : *pixelsOf(picture)) {
    if (pixel != kGrey) return true;
  }
  return false;
}

// A bottom-up 24-bit BMP of one colour (0xRRGGBB).
void writeBitmap(const std::string& path, int width, int height, std::uint32_t colour) {
  // BMP rows are padded to a multiple of 4 bytes. A width of 8 gives 24 bytes as is, while a width
  // of 5 gives 15 rounded up to 16.
  const int stride = (width * 3 + 3) & ~3;
  BITMAPFILEHEADER file{};
  BITMAPINFOHEADER info{};
  file.bfType = 0x4D42;
  file.bfOffBits = sizeof file + sizeof info;
  file.bfSize = file.bfOffBits + static_cast<DWORD>(stride * height);
  info.biSize = sizeof info;
  info.biWidth = width;
  // A positive height marks the rows as stored bottom-up.
  info.biHeight = height;
  info.biPlanes = 1;
  info.biBitCount = 24;
  std::vector<char> rows(static_cast<std::size_t>(stride * height), 0);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      char* pixel = rows.data() + y * stride + x * 3;
      // Each BMP pixel is stored blue, green, red, so 0xFF0000 writes the bytes 0, 0, 0xFF.
      pixel[0] = static_cast<char>(colour & 0xFF);
      pixel[1] = static_cast<char>((colour >> 8) & 0xFF);
      pixel[2] = static_cast<char>((colour >> 16) & 0xFF);
    }
  }
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(&file), sizeof file);
  out.write(reinterpret_cast<const char*>(&info), sizeof info);
  out.write(rows.data(), static_cast<std::streamsize>(rows.size()));
}

class ButtonIcons : public ::testing::Test {
protected:
  // At ratio 1 the side is 36 pixels at 15 twips each, 540 twips in all.
  void SetUp() override { icons.setPixelRatio(1); }
  Win32Icons icons;
  test::TempFolder folder;
};

TEST_F(ButtonIcons, TheShellsIconIsDrawnOnTheGreyGround) {
  char windows[MAX_PATH] = {};
  ::GetWindowsDirectoryA(windows, MAX_PATH);
  const std::string document = folder.path() + "\\notes.txt";
  std::ofstream(document) << "text";
  // The three paths give the shell's icon for a folder, a program and a document.
  for (const std::string& path : {std::string(windows), std::string(windows) + "\\notepad.exe", document}) {
    const Picture picture = icons.iconFor(path);
    EXPECT_EQ(picture.source, path);
    ASSERT_EQ(picture.width, 36) << path;
    ASSERT_EQ(picture.height, 36) << path;
    // Drawn when the face first shows it: a bar of 200 buttons draws only
    // its first page's for its first paint.
    EXPECT_FALSE(picture.pixels) << path;
    ASSERT_TRUE(pixelsOf(picture)) << path;
    EXPECT_DOUBLE_EQ(picture.twipsPerPixel, 15);
    EXPECT_EQ(at(picture, 0, 0), kGrey) << path << ": the icon leaves a 2-pixel rim";
    EXPECT_EQ(at(picture, 35, 35), kGrey) << path;
    EXPECT_TRUE(drawsSomething(picture)) << path;
  }
}

TEST_F(ButtonIcons, AMissingFileIsTheBareGroundAndNoFault) {
  const Picture picture = icons.iconFor(folder.path() + "\\gone.exe");
  ASSERT_TRUE(pixelsOf(picture));
  EXPECT_EQ(picture.width, 36);
  EXPECT_FALSE(drawsSomething(picture));
}

// Doubling the ratio doubles the side to 72 and halves the twips per pixel: 72 * 7.5 = 540, the
// same as 36 * 15.
TEST_F(ButtonIcons, AtTwiceThePixelsThePictureHasTwiceTheSideAndCoversTheSameTwips) {
  icons.setPixelRatio(2);
  char windows[MAX_PATH] = {};
  ::GetWindowsDirectoryA(windows, MAX_PATH);
  const Picture picture = icons.iconFor(windows);
  EXPECT_EQ(picture.width, 72);
  EXPECT_EQ(picture.height, 72);
  EXPECT_DOUBLE_EQ(picture.twipsPerPixel, 7.5);
  EXPECT_TRUE(drawsSomething(picture));
}

TEST_F(ButtonIcons, AChosenPictureFileIsShownAsItselfScaledIntoTheIconsPlace) {
  const std::string bitmap = folder.path() + "\\red.bmp";
  writeBitmap(bitmap, 8, 4, 0xFF0000);
  const Picture picture = icons.chosenIconFor(bitmap);
  ASSERT_EQ(picture.width, 36);
  ASSERT_TRUE(picture.pixels);
  // 8 x 4 becomes 32 x 16, centred: rows 10 to 25, columns 2 to 33.
  EXPECT_EQ(at(picture, 18, 18), 0xFFFF0000u);
  EXPECT_EQ(at(picture, 2, 10), 0xFFFF0000u);
  EXPECT_EQ(at(picture, 33, 25), 0xFFFF0000u);
  // One pixel beyond each edge of the scaled picture must be ground: above, below and to the left.
  EXPECT_EQ(at(picture, 18, 9), kGrey);
  EXPECT_EQ(at(picture, 18, 26), kGrey);
  EXPECT_EQ(at(picture, 1, 18), kGrey);
}

TEST_F(ButtonIcons, AChosenFileThatIsNoPictureShowsItsShellIcon) {
  const std::string text = folder.path() + "\\readme.txt";
  std::ofstream(text) << "not a picture";
  const Picture chosen = icons.chosenIconFor(text);
  const Picture own = icons.iconFor(text);
  ASSERT_TRUE(pixelsOf(chosen));
  // Whole pixel vectors are compared, so the fallback must draw exactly what `iconFor` gives.
  EXPECT_EQ(*pixelsOf(chosen), *pixelsOf(own));
}

} // namespace
} // namespace qb
