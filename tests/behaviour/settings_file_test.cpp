// The settings file as the bar writes it: whole-file saves, button records,
// and what hand-edited values read as.

#include "bar_fixture.h"

namespace qb::testing_support {
namespace {

using SettingsFile = BarFixture;

// Every line, the last one included, ends in CRLF, as the bar writes the file.
std::string crlf(const std::vector<std::string>& lines) {
  std::string bytes;
  for (const auto& line : lines) bytes += line + "\r\n";
  return bytes;
}

// Twelve colour keys always follow the header, whatever SectionNum says.
std::vector<std::string> colorLines(const std::string& value) {
  std::vector<std::string> lines{"[Sections]"};
  for (int n = 1; n <= 12; ++n) lines.push_back("Color" + std::to_string(n) + "=" + value);
  return lines;
}

TEST_F(SettingsFile, ClosingAFreshBarWritesEveryKeyInOrder) {
  run("start\nclose\n");
  // A fresh bar writes every key in this fixed order, with empty font names and home section 0.
  std::vector<std::string> expected{
      "[Options]",     "EjectDefault=",          "EjectAll=0",        "UseHomeSection=1", "HomeSection=0",
      "WindowLeft=10", "WindowWidth=2500",       "WindowHeight=5000", "WindowTop=10",     "SectionNum=1",
      "LastSection=1", "WindowShade=0",          "WindowShadeMode=0", "sFontName=",       "sFontSize=8",
      "sFontBold=0",   "sFontItalic=0",          "bFontName=",        "bFontSize=8",      "bFontBold=0",
      "bFontItalic=0", "Section1Name=Section 1", "Section1Size=-1",
  };
  for (const auto& line : colorLines("8421504")) expected.push_back(line);
  EXPECT_EQ(readFile("Quillbay.ini"), crlf(expected));
}

TEST_F(SettingsFile, SaveSettingsWritesEverySectionAllTwelveColoursAndTrimmedValues) {
  writeSettings(
      {"[Options]", "SectionNum=3", "Section2Name=Work", "Section3Size=0", "[Sections]", "Color2=255"});
  // The font names are padded with spaces, and the top is given a fractional value.
  run("start\nset sFontName \"  Serif \"\nset bFontName \" Sans  \"\nset Form1.Top 2512.5\n"
      "call SaveSettings\n");
  const std::string bytes = readFile("Quillbay.ini");
  for (const char* line :
       {"Section1Name=Section 1", "Section1Size=-1", "Section2Name=Work", "Section2Size=-1",
        "Section3Name=Section 3", "Section3Size=0", "Color1=8421504", "Color2=255", "Color3=8421504",
        "Color12=8421504", "sFontName=Serif", "bFontName=Sans", "WindowTop=2513"})
    EXPECT_NE(bytes.find(std::string("\n") + line + "\r\n"), std::string::npos) << line;
  // Only SectionNum sections are written, although all twelve colours are.
  EXPECT_EQ(bytes.find("Section4Name"), std::string::npos);
}

TEST_F(SettingsFile, KeysKeepTheirPlaceAndUnknownLinesStay) {
  // A comment line, a key with spaces around "=", and an unknown key are written.
  writeSettings({"; my bar", "[Options]", "WindowTop = 300", "Custom=kept", "[Sections]", "Color1=1"});
  run("start\nclose\n");
  const std::string bytes = readFile("Quillbay.ini");
  // The comment and unknown key stay in place and in order, and the spaced key is rewritten as
  // WindowTop=300.
  EXPECT_EQ(bytes.rfind("; my bar\r\n[Options]\r\nWindowTop=300\r\nCustom=kept\r\n", 0), 0u) << bytes;
}

TEST_F(SettingsFile, SaveButtonsCompactsDeletedSlots) {
  // The third field becomes the tooltip, and text after the last separator becomes the icon path,
  // as the checks below read back.
  writeSettings({"[Buttons]",
                 "Button1=/bin/a\xFF"
                 "1\xFF"
                 "Atip\xFF"
                 "Aa\xFF",
                 "Button2=/bin/b\xFF"
                 "1\xFF"
                 "Btip\xFF"
                 "Bb\xFF",
                 "Button3=/bin/c\xFF"
                 "1\xFF"
                 "Ctip\xFF"
                 "Cc\xFF"
                 "/icons/c.png"});
  // Removing slot 2 then saving shifts /bin/c into Button2 and writes Button3 empty. LoadButtons
  // then reloads from that file.
  run("start\ncall RemoveButton 2\ncall SaveButtons\ncall LoadButtons\n");
  const std::string bytes = readFile("Quillbay.ini");
  EXPECT_NE(bytes.find("Button1=/bin/a\xFF"
                       "1\xFF"
                       "Atip\xFF"
                       "Aa\xFF\r\n"
                       "Button2=/bin/c\xFF"
                       "1\xFF"
                       "Ctip\xFF"
                       "Cc\xFF"
                       "/icons/c.png\r\n"
                       "Button3=\r\n"),
            std::string::npos)
      << bytes;
  EXPECT_EQ(module().ButtonCount, 2);
  EXPECT_EQ(module().ButtonPath[1], "/bin/c");
  EXPECT_EQ(module().ButtonIcon[1], "/icons/c.png");
  EXPECT_EQ(bar().buttonObj(1).ToolTipText(), "Ctip");
}

TEST_F(SettingsFile, HandEditedValuesOutOfRangeAreClamped) {
  // Values outside the 16-bit range, trailing junk, a non-number, 32-bit overflow and a fraction.
  writeSettings({"[Options]", "WindowShadeMode=99999", "HomeSection=-70000", "sFontSize=12abc",
                 "EjectAll=junk", "[Sections]", "Color3=99999999999", "Color4=-99999999999", "Color5=2.5"});
  run("start\n");
  // The short fields saturate at 32767 and -32768, and the colours saturate at the 32-bit limits.
  // "12abc" reads as 12, "junk" as 0 and "2.5" as 2.
  EXPECT_EQ(module().WindowShadeMode, 32767);
  EXPECT_EQ(module().HomeSection, -32768);
  EXPECT_EQ(module().sFontSize, 12);
  EXPECT_EQ(module().EjectAll, 0);
  EXPECT_EQ(module().SectionColor[3], 2147483647);
  EXPECT_EQ(module().SectionColor[4], -2147483647 - 1);
  EXPECT_EQ(module().SectionColor[5], 2);
}

// Under Wine each look at the file's stamp costs about a millisecond: a start
// reads some fifty keys, and a bar of 200 buttons 250.
TEST_F(SettingsFile, AStartAndALoadOfTheButtonsLookAtTheFileAFewTimesWhateverTheyRead) {
  struct Case {
    const char* name;
    int buttons;
  };
  // A value of -1 means no file is written at all.
  for (const Case& c : {Case{"no file", -1}, Case{"no buttons", 0}, Case{"200 buttons", 200}}) {
    SCOPED_TRACE(c.name);
    restart();
    std::filesystem::remove(pathOf("Quillbay.ini"));
    if (c.buttons >= 0) {
      std::vector<std::string> lines{"[Options]", "EnableSound=0", "SectionNum=4", "[Buttons]"};
      for (int k = 1; k <= c.buttons; ++k)
        lines.push_back("Button" + std::to_string(k) + "=/bin/p" + std::to_string(k) + "\xFF" +
                        std::to_string((k - 1) / 50 + 1) + "\xFF\xFFp" + std::to_string(k) + "\xFF");
      writeSettings(lines);
    }
    run("start\n");
    ASSERT_EQ(module().ButtonCount, std::max(c.buttons, 0));
    // lookCount counts checks of the file's stamp. It must stay at six for a start and two for a
    // reload, however many buttons are read.
    EXPECT_LE(module().profile.lookCount(), 6u);
    const std::uint64_t looks = module().profile.lookCount();
    run("call LoadButtons\n");
    EXPECT_LE(module().profile.lookCount() - looks, 2u);
  }
}

TEST_F(SettingsFile, RemovingAButtonDeletesOnlyAShortcutCopyOfTheProgramFolder) {
  const std::string outside = pathOf("elsewhere/Keep.lnk");
  writeSettings({"[Buttons]",
                 "Button1=1-1-2000 1-00-00-1.lnk\xFF"
                 "1\xFF\xFF\xFF",
                 "Button2=" + outside +
                     "\xFF"
                     "1\xFF\xFF\xFF",
                 "Button3=../Up.lnk\xFF"
                 "1\xFF\xFF\xFF",
                 "Button4=2-2-2000 1-00-00-1.pif\xFF"
                 "1\xFF\xFF\xFF"});
  // "file" creates each named file so that the removals can be observed.
  run("file \"1-1-2000 1-00-00-1.lnk\" x\nfile elsewhere/Keep.lnk x\nfile Up.lnk x\n"
      "file \"2-2-2000 1-00-00-1.pif\" x\nstart\n");
  run("call RemoveButton 1\ncall RemoveButton 2\ncall RemoveButton 3\ncall RemoveButton 4\n");
  // Of the four, only the bare .lnk name in the program folder is deleted. The path elsewhere, the
  // path that climbs out and the .pif all stay.
  EXPECT_FALSE(std::filesystem::exists(pathOf("1-1-2000 1-00-00-1.lnk")));
  EXPECT_TRUE(std::filesystem::exists(outside));
  EXPECT_TRUE(std::filesystem::exists(pathOf("Up.lnk")));
  EXPECT_TRUE(std::filesystem::exists(pathOf("2-2-2000 1-00-00-1.pif")));
  // Every removed slot is cleared to section 0 and an empty path, and its button is hidden.
  for (std::size_t slot = 0; slot < 4; ++slot) {
    EXPECT_EQ(module().ButtonSection[slot], 0);
    EXPECT_EQ(module().ButtonPath[slot], "");
    EXPECT_FALSE(bar().buttonObj(static_cast<int>(slot)).Visible());
  }
}

} // namespace
} // namespace qb::testing_support
