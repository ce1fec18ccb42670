// The desktop's icons on the light-grey 36 x 36 picture.

#include <QImage>
#include <QPainter>
#include <filesystem>
#include <gtest/gtest.h>

#include "fixtures.h"
#include "platform/qt/icons.h"
#include "platform/qt/units.h"

namespace qb {
namespace {

using testing::TempFolder;

// Compared against whole pixel values, alpha included, so a pixel that is only nearly this grey
// counts as drawn.
constexpr QRgb kLightGrey = 0xFFC0C0C0;

// Pixels of the picture's 32 x 32 middle that are not the grey ground.
int drawnPixels(const Picture& picture) {
  const QImage image = imageFromPicture(picture);
  int drawn = 0;
  for (int y = 2; y < 34; ++y) {
    for (int x = 2; x < 34; ++x) drawn += image.pixel(x, y) != kLightGrey ? 1 : 0;
  }
  return drawn;
}

// A file with the execute bit that starts like a binary.
std::string writeProgram(TempFolder& folder) {
  // A hex escape takes every hex digit after it, so writing \x7F straight before E would merge
  // them into one escape; closing the literal after \x7F ends the escape.
  const std::string program = folder.write("run", "\x7F"
                                                  "ELF");
  // perm_options::add sets owner execute on top of the file's present bits, leaving the rest as
  // they were.
  std::filesystem::permissions(program, std::filesystem::perms::owner_exec,
                               std::filesystem::perm_options::add);
  return program;
}

TEST(QtIcons, EveryKindOfItemGetsAnIconOnTheGreyPicture) {
  TempFolder folder;
  const std::string document = folder.write("notes.txt", "words");
  const std::string program = writeProgram(folder);
  QtIcons icons;
  for (const std::string& path :
       {folder.path(), document, program, folder.file("missing.pdf"), std::string("/")}) {
    const Picture picture = icons.iconFor(path);
    EXPECT_EQ(picture.source, path);
    ASSERT_EQ(picture.width, 36) << path;
    ASSERT_EQ(picture.height, 36) << path;
    ASSERT_TRUE(picture.pixels) << path;
    const QImage image = imageFromPicture(picture);
    // The ground shows round the 32-pixel icon.
    EXPECT_EQ(image.pixel(0, 0), kLightGrey) << path;
    EXPECT_EQ(image.pixel(35, 35), kLightGrey) << path;
    // More than 40 differing pixels in the middle square are required, so a single stray pixel
    // does not pass as an icon.
    EXPECT_GT(drawnPixels(picture), 40) << path;
  }
}

TEST(QtIcons, FoldersDocumentsAndProgramsTakeTheirThemesIcons) {
  TempFolder folder;
  const std::string document = folder.write("notes.txt", "words");
  // The first piece is passed with an explicit length of 8, so its embedded zero byte is kept and
  // not taken as the end; with 56 zeros the file is 64 bytes.
  const std::string binary = folder.write("run", std::string("\x7F"
                                                             "ELF\x02\x01\x01\0",
                                                             8) +
                                                     std::string(56, '\0'));
  const std::string script = folder.write("go.sh", "#!/bin/sh\necho\n");
  const std::string plainData = folder.write("blob", std::string(64, '\x01'));
  // Plain bytes with the execute bit take the executable icon like the binary, as the cases below
  // require; only the script keeps a document's icon.
  for (const std::string& path : {binary, script, plainData})
    std::filesystem::permissions(path, std::filesystem::perms::owner_exec,
                                 std::filesystem::perm_options::add);
  QtIcons icons;
  struct Case {
    std::string path;
    QString icon;
  };
  for (const Case& c :
       {Case{folder.path(), QStringLiteral("folder")}, Case{document, QStringLiteral("text-plain")},
        Case{binary, QStringLiteral("application-x-executable")},
        Case{plainData, QStringLiteral("application-x-executable")},
        // A script is shown as the document it is.
        Case{script, QStringLiteral("application-x-shellscript")}}) {
    // Compares theme icon names, not pixels, so the test follows whatever icon theme is installed.
    EXPECT_EQ(icons.themeIcon(c.path).name(), QIcon::fromTheme(c.icon).name()) << c.path;
  }
  // Folder and document must also differ as drawn pictures, not only by name.
  EXPECT_NE(imageFromPicture(icons.iconFor(folder.path())), imageFromPicture(icons.iconFor(document)));
}

TEST(QtIcons, AShortcutShowsTheIconItNames) {
  TempFolder folder;
  QImage blue(32, 32, QImage::Format_ARGB32);
  blue.fill(0xFF0000FF);
  const std::string iconFile = folder.file("blue.png");
  ASSERT_TRUE(blue.save(QString::fromStdString(iconFile)));
  const std::string entry = folder.write("app.desktop", "[Desktop Entry]\nType=Application\nExec=app\n");
  const std::string document = folder.write("other.txt", "words");
  std::vector<std::string> asked;
  // The function given to the constructor is asked for a shortcut's icon file; recording each path
  // shows which items reach it.
  QtIcons icons([&](const std::string& path) {
    asked.push_back(path);
    return iconFile;
  });
  const QImage drawn = imageFromPicture(icons.iconFor(entry));
  // (18, 18) lies inside the 32-pixel icon near the picture's centre; (0, 0) is on the grey
  // border.
  EXPECT_EQ(drawn.pixel(18, 18), 0xFF0000FFu);
  EXPECT_EQ(drawn.pixel(0, 0), kLightGrey);
  // Only shortcuts are asked for.
  icons.iconFor(document);
  EXPECT_EQ(asked, std::vector<std::string>{entry});
}

TEST(QtIcons, AShortcutWithoutAnIconGetsItsFilesIcon) {
  TempFolder folder;
  const std::string entry = folder.write("app.desktop", "[Desktop Entry]\nType=Application\nExec=app\n");
  // An empty path from the function means the shortcut has no icon of its own, so its file-type
  // icon is drawn instead.
  QtIcons icons([](const std::string&) { return std::string(); });
  EXPECT_GT(drawnPixels(icons.iconFor(entry)), 40);
}

// A picture file of `width` x `height` pixels in one colour, written in `format`.
std::string writePicture(TempFolder& folder, const std::string& name, int width, int height, QRgb color,
                         const char* format) {
  QImage image(width, height, QImage::Format_ARGB32);
  image.fill(color);
  const std::string path = folder.file(name);
  // EXPECT, not ASSERT: a format that can't be written fails here, yet the path is still returned
  // and the case runs on.
  EXPECT_TRUE(image.save(QString::fromStdString(path), format)) << name;
  return path;
}

TEST(QtIcons, AChosenPictureFileShowsAsItselfInTheIconsPlace) {
  TempFolder folder;
  constexpr QRgb kRed = 0xFFFF0000;
  constexpr QRgb kBlue = 0xFF0000FF;
  const std::string svg = folder.write("green.svg", "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"10\" "
                                                    "height=\"10\"><rect width=\"10\" height=\"10\" "
                                                    "fill=\"#00ff00\"/></svg>");
  struct Case {
    std::string path;
    QRect covered; // the scaled picture inside the 36 x 36 ground
    QRgb color;
  };
  // Worked case: 64 x 32 fitted to 32 wide is 32 x 16, centred in the square from (2, 2), so its
  // top is 2 + (32 - 16) / 2 = 10. The small pictures scale up to the full 32 x 32.
  for (const Case& c : {
           // Wide pictures keep their shape, centred.
           Case{writePicture(folder, "wide.png", 64, 32, kRed, "PNG"), QRect(2, 10, 32, 16), kRed},
           // Small ones grow to fill the place.
           Case{writePicture(folder, "small.xpm", 8, 8, kBlue, "XPM"), QRect(2, 2, 32, 32), kBlue},
           Case{writePicture(folder, "small.ico", 16, 16, kBlue, "ICO"), QRect(2, 2, 32, 32), kBlue},
           Case{svg, QRect(2, 2, 32, 32), 0xFF00FF00},
       }) {
    SCOPED_TRACE(c.path);
    QtIcons icons;
    const Picture picture = icons.chosenIconFor(c.path);
    EXPECT_EQ(picture.source, c.path);
    const QImage image = imageFromPicture(picture);
    ASSERT_EQ(image.size(), QSize(36, 36));
    for (int y = 0; y < 36; ++y) {
      for (int x = 0; x < 36; ++x) {
        // The scaled edge may blend with the ground.
        const bool inner = c.covered.adjusted(1, 1, -1, -1).contains(x, y);
        const bool outside = !c.covered.contains(x, y);
        // The one-pixel ring on the covered rectangle's edge is checked neither way: pixels inside
        // it must be exactly the colour, pixels outside exactly the ground.
        if (inner) {
          ASSERT_EQ(image.pixel(x, y), c.color) << x << "," << y;
        }
        if (outside) {
          ASSERT_EQ(image.pixel(x, y), kLightGrey) << x << "," << y;
        }
      }
    }
  }
}

TEST(QtIcons, AnyOtherChosenFileShowsTheDesktopsIconForIt) {
  TempFolder folder;
  const std::string document = folder.write("notes.txt", "words");
  const std::string program = writeProgram(folder);
  const std::string broken = folder.write("broken.png", "no picture in here");
  const std::string entry = folder.write("app.desktop", "[Desktop Entry]\nType=Application\nExec=app\n");
  const std::string iconFile = writePicture(folder, "blue.png", 32, 32, 0xFF0000FF, "PNG");
  QtIcons icons([&](const std::string&) { return iconFile; });
  // Non-pictures, a .png holding no picture, a shortcut, a folder and a missing file:
  // chosenIconFor must fall back to exactly the picture iconFor gives.
  for (const std::string& path : {document, program, broken, entry, folder.path(), folder.file("gone.png")}) {
    SCOPED_TRACE(path);
    EXPECT_EQ(imageFromPicture(icons.chosenIconFor(path)), imageFromPicture(icons.iconFor(path)));
    EXPECT_GT(drawnPixels(icons.chosenIconFor(path)), 40);
  }
}

// A program file that the desktop takes for a binary: the start of an ELF header.
std::string writeBinary(TempFolder& folder, const std::string& name) {
  const std::string path = folder.write(name, std::string("\x7F"
                                                          "ELF\x02\x01\x01\0",
                                                          8) +
                                                  std::string(56, '\0'));
  std::filesystem::permissions(path, std::filesystem::perms::owner_exec, std::filesystem::perm_options::add);
  return path;
}

TEST(QtIcons, AProgramWithoutAnIconOfItsOwnShowsThatOfTheApplicationThatStartsIt) {
  TempFolder folder;
  const std::string program = writeBinary(folder, "run");
  const std::string lonely = writeBinary(folder, "lonely");
  const std::string document = folder.write("notes.txt", "words");
  const std::string iconFile = writePicture(folder, "blue.png", 32, 32, 0xFF0000FF, "PNG");
  std::vector<std::string> asked;
  // The third constructor argument is asked for the icon of the application that starts a program;
  // here it returns an icon file only for `program` and an empty path for `lonely`.
  QtIcons icons({}, nullptr, [&](const std::string& path) {
    asked.push_back(path);
    return path == program ? iconFile : std::string();
  });
  EXPECT_EQ(imageFromPicture(icons.iconFor(program)).pixel(18, 18), 0xFF0000FFu);
  // Where no application starts it, the generic icon stays.
  EXPECT_EQ(icons.themeIcon(lonely).name(),
            QIcon::fromTheme(QStringLiteral("application-x-executable")).name());
  // Only programs are asked for.
  icons.iconFor(document);
  // themeIcon(lonely) also reached the function, so it holds two paths in call order; the document
  // never reaches it.
  EXPECT_EQ(asked, (std::vector<std::string>{program, lonely}));
}

TEST(QtIcons, OnAScaledScreenIconsAreDrawnAtTheDevicesPixelSize) {
  TempFolder folder;
  // One unit wide black line down the left edge of a 64-unit white square:
  // sharp only when drawn at 64 pixels, not when 32 are doubled.
  const std::string svg =
      folder.write("line.svg", "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"64\" "
                               "height=\"64\"><rect width=\"64\" height=\"64\" fill=\"#fff\"/>"
                               "<rect width=\"1\" height=\"64\" fill=\"#000\"/></svg>");
  const std::string program = writeBinary(folder, "run");
  // The same SVG serves as the program's application icon and as a chosen file, so both routes are
  // checked at each ratio.
  QtIcons icons({}, nullptr, [&](const std::string&) { return svg; });
  struct Case {
    double ratio;
    int size;
    double twipsPerPixel;
  };
  // Ratio 1 gives 36 pixels at 15 twips each, ratio 2 gives 72 pixels at 7.5 twips; both cover 540
  // twips.
  for (const Case& c : {Case{1, 36, 15}, Case{2, 72, 7.5}}) {
    SCOPED_TRACE(c.ratio);
    icons.setPixelRatio(c.ratio);
    for (const Picture& picture : {icons.iconFor(program), icons.chosenIconFor(svg)}) {
      EXPECT_EQ(picture.width, c.size);
      EXPECT_EQ(picture.twipsPerPixel, c.twipsPerPixel);
      // The picture covers the same twips at any ratio.
      EXPECT_EQ(picture.width * picture.twipsPerPixel, 540);
      const QImage image = imageFromPicture(picture);
      ASSERT_EQ(image.width(), c.size);
      // Border in pixels: (36 - 32) / 2 = 2 at ratio 1, (72 - 64) / 2 = 4 at ratio 2; middle is
      // the centre row, 18 or 36.
      const int margin = (c.size - 32 * static_cast<int>(c.ratio)) / 2;
      const int middle = c.size / 2;
      EXPECT_EQ(image.pixel(0, middle), kLightGrey);
      // One pixel past the line's column must be pure white at both ratios.
      EXPECT_EQ(qGray(image.pixel(margin + 1, middle)), 255);
      // Only at ratio 2 does the one-unit line fill a whole pixel at `margin`; at ratio 1 it
      // covers half a pixel and blends, so that pixel is not checked.
      if (c.ratio == 2) {
        EXPECT_LT(qGray(image.pixel(margin, middle)), 40);
      }
    }
  }
}

} // namespace
} // namespace qb
