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

TEST(QtIcons, EveryKindOfItemGetsAnIconOnTheGreyPicture) {
  TempFolder folder;
  const std::string document = folder.write("notes.txt", "words");
  const std::string program = folder.write("run", "\x7F"
                                                  "ELF");
  std::filesystem::permissions(program, std::filesystem::perms::owner_exec,
                               std::filesystem::perm_options::add);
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
    EXPECT_GT(drawnPixels(picture), 40) << path;
  }
}

TEST(QtIcons, FoldersDocumentsAndProgramsTakeTheirThemesIcons) {
  TempFolder folder;
  const std::string document = folder.write("notes.txt", "words");
  const std::string binary = folder.write("run", std::string("\x7F"
                                                             "ELF\x02\x01\x01\0",
                                                             8) +
                                                     std::string(56, '\0'));
  const std::string script = folder.write("go.sh", "#!/bin/sh\necho\n");
  const std::string plainData = folder.write("blob", std::string(64, '\x01'));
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
    EXPECT_EQ(icons.themeIcon(c.path).name(), QIcon::fromTheme(c.icon).name()) << c.path;
  }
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
  QtIcons icons([&](const std::string& path) {
    asked.push_back(path);
    return iconFile;
  });
  const QImage drawn = imageFromPicture(icons.iconFor(entry));
  EXPECT_EQ(drawn.pixel(18, 18), 0xFF0000FFu);
  EXPECT_EQ(drawn.pixel(0, 0), kLightGrey);
  // Only shortcuts are asked for.
  icons.iconFor(document);
  EXPECT_EQ(asked, std::vector<std::string>{entry});
}

TEST(QtIcons, AShortcutWithoutAnIconGetsItsFilesIcon) {
  TempFolder folder;
  const std::string entry = folder.write("app.desktop", "[Desktop Entry]\nType=Application\nExec=app\n");
  QtIcons icons([](const std::string&) { return std::string(); });
  EXPECT_GT(drawnPixels(icons.iconFor(entry)), 40);
}

} // namespace
} // namespace qb
