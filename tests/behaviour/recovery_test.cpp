// What start-up makes of what a crash or a hand edit left behind: a bar
// off the screen, a window of absurd size, stale copies of the settings file,
// and names pasted with line breaks.

#include <chrono>
#include <ctime>

#include <fcntl.h>
#include <sys/stat.h>

#include "bar_fixture.h"
#include "platform/values.h"
#include "support/files.h"

namespace qb::testing_support {
namespace {

using Recovery = BarFixture;

TEST_F(Recovery, ABarWhollyOffTheScreenComesBackInsideTheEdgeItWentPast) {
  // The screen is 19200 x 14400 twips.
  struct Case {
    const char* name;
    double left, top, width, height;
    double expectedLeft, expectedTop;
  };
  const Case cases[] = {
      {"left of the screen", -5000, 700, 2500, 5000, 100, 700},
      {"just touching the left edge", -2500, 700, 2500, 5000, 100, 700},
      {"partly on the screen at the left", -2499, 700, 2500, 5000, -2499, 700},
      {"above the screen", 300, -9000, 2500, 5000, 300, 100},
      {"below the screen", 300, 14400, 2500, 5000, 300, 9300},
      {"partly on the screen at the bottom", 300, 14399, 2500, 5000, 300, 14399},
      {"below, and taller than the screen", 300, 20000, 2500, 16000, 300, 100},
      {"off at a corner", -1e9, -1e9, 2500, 5000, 100, 100},
      // The layout has always brought back a bar beyond the right edge.
      {"right of the screen", 20000, 700, 2500, 5000, 16600, 100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    writeSettings({"[Options]", "WindowLeft=" + formatNumber(c.left), "WindowTop=" + formatNumber(c.top),
                   "WindowWidth=" + formatNumber(c.width), "WindowHeight=" + formatNumber(c.height)});
    restart();
    run("start\n");
    EXPECT_EQ(bar().Left(), c.expectedLeft);
    EXPECT_EQ(bar().Top(), c.expectedTop);
  }
}

TEST_F(Recovery, AShadedBarIsLeftWhereTheShadePutIt) {
  writeSettings({"[Options]", "WindowLeft=-3000", "WindowTop=700", "WindowShade=1", "WindowShadeMode=1"});
  run("start\n");
  EXPECT_EQ(module().WindowShade, 1);
  EXPECT_EQ(module().SavedLeft, -3000);
}

TEST_F(Recovery, AWindowOfAnySizeIsLaidOutAtOnce) {
  std::vector<std::string> lines{"[Options]", "WindowWidth=1e12", "WindowHeight=1000000000000", "[Buttons]"};
  for (int k = 1; k <= 3; ++k)
    lines.push_back("Button" + std::to_string(k) + "=/bin/p" + std::to_string(k) + "\xFF" + "1\xFF\xFF\xFF");
  writeSettings(lines);
  const auto started = std::chrono::steady_clock::now();
  run("start\nclose\n");
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(2));
  // One column holds every button; no scroll bar.
  for (int s = 0; s < 3; ++s) {
    EXPECT_TRUE(bar().buttonObj(s).Visible());
    EXPECT_EQ(bar().buttonObj(s).Left(), bar().buttonObj(0).Left());
  }
  EXPECT_EQ(bar().buttonObj(1).Top() - bar().buttonObj(0).Top(), 970);
  EXPECT_FALSE(bar().HScroll1().Visible());
}

TEST_F(Recovery, CopiesLeftByACrashedSaveGoAtTheNextStart) {
  writeSettings({"[Options]", "WindowTop=300"});
  writeFile(".Quillbay.ini.Ab12Cd", "[Options]\r\nWindowTop=3");
  test::setModifiedSecondsFromNow(pathOf(".Quillbay.ini.Ab12Cd"), -60);
  writeFile(".Quillbay.ini.keepme.bak", "mine");

  // A second copy hands over at once and touches nothing: the first copy
  // may be saving.
  run("previnstance\nstart\n");
  EXPECT_TRUE(std::filesystem::exists(pathOf(".Quillbay.ini.Ab12Cd")));

  restart();
  run("start\n");
  EXPECT_FALSE(std::filesystem::exists(pathOf(".Quillbay.ini.Ab12Cd")));
  EXPECT_TRUE(std::filesystem::exists(pathOf(".Quillbay.ini.keepme.bak")));
  EXPECT_EQ(bar().Top(), 300);
}

TEST_F(Recovery, ASectionNamePastedWithLineBreaksStaysOnOneLine) {
  run("start\nanswer input \"Work\\r\\nand\\nplay\"\naddsection_Click\n");
  EXPECT_EQ(module().SectionName[1], "Work and play");
  run("set MenuIndex 0\nanswer input \"Games\\rand more\"\nrenamesection_Click\nclose\n");
  EXPECT_EQ(module().SectionName[0], "Games and more");
  const std::string bytes = readFile("Quillbay.ini");
  EXPECT_NE(bytes.find("\r\nSection1Name=Games and more\r\n"), std::string::npos) << bytes;
  EXPECT_NE(bytes.find("\r\nSection2Name=Work and play\r\n"), std::string::npos) << bytes;
  restart();
  run("start\n");
  EXPECT_EQ(module().SectionCount, 2);
  EXPECT_EQ(module().SectionName[1], "Work and play");
}

} // namespace
} // namespace qb::testing_support
