// Start-up, shut-down and the layout of the bar.

#include "bar_fixture.h"
#include "platform/headless/headless_services.h"
#include "settings/splash.h"

namespace qb::testing_support {
namespace {

using StartUp = BarFixture;
using Layout = BarFixture;

// Builds one button record as four fields, each followed by a 0xFF byte: the path, the section
// number, then the text twice. With the default empty text, record("/a", 1) gives
// "/a\xFF1\xFF\xFF\xFF".
std::string record(const std::string& path, int section, const std::string& text = "") {
  return path + "\xFF" + std::to_string(section) + "\xFF" + text + "\xFF" + text + "\xFF";
}

// Builds the lines of a settings file: an [Options] header with the given lines, then [Buttons]
// with Button1 to ButtonN. Button k runs /bin/pk, belongs to the given section and is captioned
// "Program k". With zero buttons the [Buttons] header is still written, with nothing under it.
std::vector<std::string> settingsWithButtons(const std::vector<std::string>& options, int buttons,
                                             int section = 1) {
  std::vector<std::string> lines{"[Options]"};
  for (const auto& line : options) lines.push_back(line);
  lines.push_back("[Buttons]");
  for (int k = 1; k <= buttons; ++k)
    lines.push_back("Button" + std::to_string(k) + "=" +
                    record("/bin/p" + std::to_string(k), section, "Program " + std::to_string(k)));
  return lines;
}

// No settings are written first, so every value checked here is the default that start-up falls
// back on.
TEST_F(StartUp, AnEmptyFolderGivesTheDefaultBar) {
  const auto lines = run("start\n");
  Module1& m = module();
  EXPECT_EQ(bar().Left(), 10);
  EXPECT_EQ(bar().Top(), 10);
  EXPECT_EQ(bar().Width(), 2500);
  EXPECT_EQ(bar().Height(), 5000);
  EXPECT_TRUE(bar().Visible());
  EXPECT_EQ(bar().Caption(), "Ostra Quillbay");
  EXPECT_EQ(m.SectionCount, 1);
  EXPECT_EQ(m.CurrentSection, 1);
  EXPECT_EQ(m.SectionName[0], "Section 1");
  // A size of -1 is the default. EveryDisplaySize shows it lays buttons out exactly as size 1
  // does.
  EXPECT_EQ(m.SectionSize[0], -1);
  EXPECT_EQ(m.ButtonCount, 0);
  EXPECT_EQ(m.EnableSound, 1);
  EXPECT_EQ(m.EnableSystemButtons, 1);
  // The name and size arrays are read at index 0 for the first section, while the colour array is
  // read at index 1.
  EXPECT_EQ(m.SectionColor[1], 0x808080);
  EXPECT_EQ(m.SettingsLoaded, 1);
  EXPECT_EQ(m.LinkCopyCounter, 1);
  EXPECT_EQ(bar().sectionButton(0).Caption(), "Section 1");
  EXPECT_TRUE(bar().sectionButton(0).FontBold());
  EXPECT_TRUE(contains(lines, cueLine("welcome.wav"))) << transcript();
  EXPECT_TRUE(contains(lines, "load frmSplash"));
  EXPECT_TRUE(contains(lines, "unload frmSplash"));
  EXPECT_TRUE(contains(lines, "show Form1"));
}

TEST_F(StartUp, ABarWithButtonsHasItsIconsMadeReadyOnce) {
  // Reads the count of icon preparations from the headless platform. The reference dynamic_cast
  // throws std::bad_cast if the icons service is not HeadlessIcons.
  const auto prepared = [this] { return dynamic_cast<HeadlessIcons&>(host().platform().icons).prepared; };
  // The literal is split after each \xff so that the next character, which is a hex digit, is not
  // swallowed into the escape and changed into a different byte.
  writeSettings({"[Buttons]", "Button1=/bin/sh\xff"
                              "1\xff"
                              "Shell\xffShell\xff"});
  run("start\n");
  EXPECT_EQ(module().ButtonCount, 1) << transcript();
  EXPECT_EQ(prepared(), 1);
  // The fixture is reset by hand so that each phase starts from a fresh bar and an empty folder,
  // with the counter back at zero.
  TearDown();
  SetUp();
  // Closed during the start-up's first yield: no icon will be drawn.
  writeSettings({"[Buttons]", "Button1=/bin/sh\xff"
                              "1\xff"
                              "Shell\xffShell\xff"});
  // The close is scripted for the first yield, which comes before the settings are read. The bar
  // therefore ends without ever reaching the icons.
  run("atyield 1 close\nstart\n");
  EXPECT_TRUE(module().ended) << transcript();
  EXPECT_EQ(prepared(), 0);
  TearDown();
  SetUp();
  // Neither setting yields a button. One has no [Buttons] section at all, and the other has a
  // record with no 0xFF separator. Icons must be prepared only when there is something to draw.
  for (const std::vector<std::string>& settings :
       {std::vector<std::string>{"[Options]", "SectionNum=2"}, {"[Buttons]", "Button1=not a record"}}) {
    writeSettings(settings);
    run("start\n");
    EXPECT_EQ(module().ButtonCount, 0) << transcript();
    EXPECT_EQ(prepared(), 0) << "nothing to draw, nothing made ready";
    TearDown();
    SetUp();
  }
}

TEST_F(StartUp, ASecondCopyActivatesTheFirstAndLeavesNoTrace) {
  // The previnstance command makes this run behave as a later copy. It must only activate the
  // running window by its caption and end, before any splash, form or settings file is made.
  const auto lines = run("previnstance\nstart\n");
  EXPECT_TRUE(contains(lines, "activate \"Ostra Quillbay\"")) << transcript();
  EXPECT_TRUE(contains(lines, "end"));
  EXPECT_FALSE(contains(lines, "show Form1"));
  EXPECT_FALSE(contains(lines, "load frmSplash"));
  EXPECT_FALSE(std::filesystem::exists(pathOf("Quillbay.ini")));
  EXPECT_TRUE(module().ended);
}

TEST_F(StartUp, ACloseDuringAYieldEndsStartUpAndKeepsTheFile) {
  // Yield 1 is before the settings load, 2 to 5 show the welcome window, and
  // from 6 on the bar saved shaded shades again.
  const std::vector<std::string> settings{"[Options]", "WindowShade=1", "WindowTop=700", "SectionNum=2",
                                          "Section2Name=Work"};
  // One yield is taken from each phase named in the comment above: 1 before loading, 3 during the
  // welcome window, and 8 during the re-shading.
  for (const int yield : {1, 3, 8}) {
    SCOPED_TRACE(yield);
    writeSettings(settings);
    // Captured before the run so that the comparison below proves an interrupted start-up writes
    // nothing back to the settings.
    const std::string before = readFile("Quillbay.ini");
    const auto lines = run("atyield " + std::to_string(yield) + " close\nstart\n");
    // Everything after the "end" line is checked. The rfind(prefix, 0) == 0 form is a starts-with
    // test, so no window may load or show and no sound may play once start-up has ended.
    const auto end = std::find(lines.begin(), lines.end(), "end");
    ASSERT_NE(end, lines.end()) << transcript();
    EXPECT_FALSE(contains(lines, "show Form1"));
    EXPECT_TRUE(std::none_of(end, lines.end(), [](const std::string& line) {
      return line.rfind("load ", 0) == 0 || line.rfind("show ", 0) == 0 || line.rfind("sound ", 0) == 0;
    })) << transcript();
    EXPECT_FALSE(bar().Loaded());
    EXPECT_FALSE(module().splash().Loaded());
    EXPECT_EQ(readFile("Quillbay.ini"), before);
    TearDown();
    SetUp();
  }
}

TEST_F(StartUp, EjectableDrivesAndTheSavedEjectDrive) {
  writeSettings({"[Options]", "EjectDefault=d"});
  // Of the scripted drives, a and d are listed as ejectable and c is not. The saved EjectDefault=d
  // selects d, which is the second ejectable drive, so EjectIndex is 1.
  run("drive a 2\ndrive c 3\ndrive d 5\nstart\n");
  EXPECT_EQ(module().EjectDriveCount, 2);
  EXPECT_EQ(module().EjectDrives[0], "a: disk");
  EXPECT_EQ(module().EjectDrives[1], "d: cd");
  EXPECT_EQ(module().EjectIndex, 1);
  EXPECT_EQ(bar().MinBut().Caption(), "d: cd");
}

TEST_F(StartUp, NoEjectableDriveLeavesTheEjectButtonEmpty) {
  run("drive c 3\nstart\n");
  EXPECT_EQ(module().EjectDriveCount, 0);
  EXPECT_EQ(bar().MinBut().Caption(), "");
}

TEST_F(StartUp, ADriveOfUnknownTypeIsAskedAgainThenTaken) {
  // Drive a first answers with a late type. It is asked again and then listed, at index 0.
  run("drive a 2\ndrivelate a 40\nstart\n");
  EXPECT_EQ(module().EjectDrives[0], "a: disk");
}

TEST_F(StartUp, ADriveThatNeverAnswersIsSkippedAfterFifteenSeconds) {
  // Drive a never answers within the wait, so it is left out. Drive b becomes the only ejectable
  // drive.
  run("drive a 2\ndrivelate a 1000000\ndrive b 5\nstart\n");
  EXPECT_EQ(module().EjectDriveCount, 1);
  EXPECT_EQ(module().EjectDrives[0], "b: cd");
}

TEST_F(StartUp, TemporaryFilesAreCleanedAtStartAndExit) {
  std::filesystem::create_directories(pathOf("tmp"));
  // TEMP points at the test folder. Only files that match ~*.tmp are deleted, so keep.tmp
  // survives.
  const auto lines = run("env TEMP " + pathOf("tmp") + "\nfile tmp/~a.tmp x\nfile tmp/keep.tmp x\nstart\n");
  EXPECT_TRUE(contains(lines, "delete " + writtenPathOf("tmp/~*.tmp"))) << transcript();
  EXPECT_FALSE(std::filesystem::exists(pathOf("tmp/~a.tmp")));
  EXPECT_TRUE(std::filesystem::exists(pathOf("tmp/keep.tmp")));
  // This file is created after start-up, so its removal shows that the same cleanup also runs at
  // close.
  run("file tmp/~b.tmp x\nclose\n");
  EXPECT_FALSE(std::filesystem::exists(pathOf("tmp/~b.tmp")));
}

TEST_F(StartUp, WithoutATempFolderNothingIsDeleted) {
  const auto lines = run("unenv TEMP\nstart\nclose\n");
  // With TEMP unset, no transcript line may begin with "delete" at start or at close.
  for (const auto& line : lines) EXPECT_NE(line.rfind("delete", 0), 0u) << line;
}

// A left of 40000 is beyond what a signed 16-bit value holds. The scripted screen is wide enough
// for the window to stay where it is, so both the form and the saved left keep 40000.
TEST_F(StartUp, AWindowBeyondSixteenBitsStillLoads) {
  // SectionNum=2 is needed for a record in section 2 to count as valid. Without it, loading would
  // stop before this button.
  writeSettings({"[Options]", "WindowLeft=40000", "WindowWidth=3000", "SectionNum=2", "[Buttons]",
                 "Button1=" + record("/bin/ls", 2, "ls")});
  run("screen 60000 14400\nstart\n");
  EXPECT_EQ(bar().Left(), 40000);
  EXPECT_EQ(module().SavedLeft, 40000);
  EXPECT_EQ(module().SectionCount, 2);
  EXPECT_EQ(module().ButtonCount, 1);
}

TEST_F(StartUp, HandEditedSectionCountsAndLastSection) {
  struct Case {
    std::string sectionNum, lastSection;
    int sections, current;
  };
  // Each case gives the written values and the expected count and current section. A count of 15
  // is clamped to 12. A count of 0 or -3 becomes 1. A last section of 4 out of 3, or of 0, falls
  // back to 1, while 2 out of 3 is kept.
  for (const Case& c : {Case{"15", "12", 12, 12}, Case{"0", "1", 1, 1}, Case{"-3", "1", 1, 1},
                        Case{"3", "4", 3, 1}, Case{"3", "0", 3, 1}, Case{"3", "2", 3, 2}}) {
    writeSettings({"[Options]", "SectionNum=" + c.sectionNum, "LastSection=" + c.lastSection});
    run("start\n");
    EXPECT_EQ(module().SectionCount, c.sections) << c.sectionNum;
    EXPECT_EQ(module().CurrentSection, c.current) << c.sectionNum << " " << c.lastSection;
    run("close\n");
    TearDown();
    SetUp();
  }
}

TEST_F(StartUp, ClosingRewritesButtonsOnlyAfterMoves) {
  // The hand-edited line has spaces around the equals sign and trailing spaces. The literal is
  // split so that \xFF does not absorb the following digit.
  const std::string handEdited = "Button1 =  /bin/ls\xFF"
                                 "1\xFF\xFF\xFF  ";
  writeSettings({"[Buttons]", handEdited});
  run("start\nclose\n");
  // Without any move, the original line must come back byte for byte, followed by CRLF.
  EXPECT_NE(readFile("Quillbay.ini").find(handEdited + "\r\n"), std::string::npos);

  TearDown();
  SetUp();
  writeSettings({"[Buttons]", handEdited});
  // Setting ButtonsMoved forces the buttons to be rewritten on close. The line is then written as
  // Button1= with the record only, the stray spaces dropped, and the options are written as well.
  run("start\nset ButtonsMoved -1\nclose\n");
  const std::string bytes = readFile("Quillbay.ini");
  EXPECT_NE(bytes.find("Button1=/bin/ls\xFF"
                       "1\xFF\xFF\xFF\r\n"),
            std::string::npos)
      << bytes;
  EXPECT_NE(bytes.find("EnableSound=1"), std::string::npos);
}

TEST_F(StartUp, RecordsEndAtTheFirstInvalidOne) {
  struct Case {
    std::vector<std::string> records;
    int count;
  };
  // Loading stops at the first invalid record, whatever follows. Invalid here means an empty
  // record (so /e is lost), section 13 or section 0 when there is one section, an empty path, or
  // no separator at all.
  const std::vector<Case> cases = {
      {{record("/a", 1), record("/b", 1), record("/c", 1), "", record("/e", 1)}, 3},
      {{record("/a", 1), record("/b", 13)}, 1},
      {{record("/a", 1), record("/b", 0)}, 1},
      {{"\xFF"
        "1\xFF\xFF\xFF",
        record("/b", 1)},
       0},
      {{record("/a", 1), "no separator"}, 1},
  };
  for (const Case& c : cases) {
    std::vector<std::string> lines{"[Buttons]"};
    for (std::size_t k = 0; k < c.records.size(); ++k)
      lines.push_back("Button" + std::to_string(k + 1) + "=" + c.records[k]);
    writeSettings(lines);
    run("start\n");
    EXPECT_EQ(module().ButtonCount, c.count);
    run("close\n");
    TearDown();
    SetUp();
  }
}

// 201 valid records are written, but only 200 are loaded.
TEST_F(StartUp, TwoHundredRecordsAreTheLimit) {
  writeSettings(settingsWithButtons({}, 201));
  run("start\n");
  EXPECT_EQ(module().ButtonCount, 200);
}

TEST_F(Layout, ALargeSectionWithThreeButtons) {
  writeSettings(settingsWithButtons({}, 3));
  run("start\n");
  Form1& f = bar();
  struct Expect {
    const Control* control;
    double left, top, width, height;
    bool visible;
  };
  // In the header row, the section button spans from 225 to 2150, between oButton and aButton,
  // each 200 wide. Program buttons start 100 below buttonBG's top of 502.5 and step by 970, which
  // is the height of 870 plus a gap of 100. The system buttons step leftwards by 200 from 2150.
  const Expect table[] = {
      {&f.sectionButton(0), 225, 52.5, 1925, 350, true}, {&f.oButton(), 25, 52.5, 200, 350, true},
      {&f.aButton(), 2150, 52.5, 200, 350, true},        {&f.buttonBG(), 10, 502.5, 2345, 3897.5, false},
      {&f.buttonObj(0), 125, 602.5, 870, 870, true},     {&f.buttonObj(1), 125, 1572.5, 870, 870, true},
      {&f.buttonObj(2), 125, 2542.5, 870, 870, true},    {&f.MinBut(), 15, 4440, 600, 200, true},
      {&f.reOrgBut(), 615, 4440, 200, 200, true},        {&f.buttonRestart(), 2150, 4440, 200, 200, true},
      {&f.buttonShutdown(), 1950, 4440, 200, 200, true}, {&f.buttonLogoff(), 1750, 4440, 200, 200, true},
  };
  for (const Expect& e : table) {
    SCOPED_TRACE(e.control->path());
    EXPECT_EQ(e.control->Left(), e.left);
    EXPECT_EQ(e.control->Top(), e.top);
    EXPECT_EQ(e.control->Width(), e.width);
    EXPECT_EQ(e.control->Height(), e.height);
    EXPECT_EQ(e.control->Visible(), e.visible);
  }
  // Three buttons fit in the six cells of one page, so no scroll bar is shown.
  EXPECT_FALSE(f.HScroll1().Visible());
  EXPECT_EQ(f.buttonObj(0).Caption(), "Program 1");
  EXPECT_EQ(f.reOrgBut().Caption(), " ");
  EXPECT_EQ(module().SavedHeight, 5000);
}

TEST_F(Layout, EveryDisplaySize) {
  struct Case {
    int size;
    double width, height, secondTop, secondLeft;
    std::string caption;
    bool picture;
  };
  // Section 2 of two is current: its buttons start at 455 + 350 + 200.
  const Case cases[] = {
      {-1, 870, 870, 1005 + 970, 125, "Twelve chars", true},
      {1, 870, 870, 1005 + 970, 125, "Twelve chars", true},
      {0, 660, 660, 1005 + 760, 125, "", true},
      {2, 2120, 870, 1005 + 920, 125, "Twelve chars long", true},
      {3, 2120, 285, 1005 + 385, 125, "Twelve chars long", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.size);
    // Button1's third field is empty and its caption is in the fourth. Its caption has 17
    // characters, so truncation is visible.
    writeSettings({"[Options]", "SectionNum=2", "LastSection=2", "Section2Size=" + std::to_string(c.size),
                   "[Buttons]",
                   "Button1=/bin/a\xFF"
                   "2\xFF\xFF"
                   "Twelve chars long\xFF",
                   "Button2=" + record("/bin/b", 2, "bb")});
    run("start\n");
    const Control& first = bar().buttonObj(0);
    const Control& second = bar().buttonObj(1);
    EXPECT_EQ(first.Width(), c.width);
    EXPECT_EQ(first.Height(), c.height);
    EXPECT_EQ(first.Top(), 1005);
    EXPECT_EQ(second.Top(), c.secondTop);
    EXPECT_EQ(second.Left(), c.secondLeft);
    // Sizes -1 and 1 cut the caption to "Twelve ch". For those two cases the caption in the table
    // is not used.
    const std::string caption = c.size == -1 || c.size == 1 ? "Twelve ch" : c.caption;
    EXPECT_EQ(first.Caption(), caption);
    EXPECT_EQ(!first.Picture().empty(), c.picture);
    run("close\n");
    TearDown();
    SetUp();
  }
}

TEST_F(Layout, PagingThroughColumns) {
  // A large section in the default window has 2 columns of 3 rows: 6 cells.
  struct Case {
    int buttons;
    bool scroll;
    double max;
  };
  // Pages hold six buttons each, and Max is the number of pages minus one. Six buttons fit on one
  // page with no bar, seven or twelve need two pages (Max 1), and thirteen need three pages (Max
  // 2).
  for (const Case& c : {Case{6, false, 0}, Case{7, true, 1}, Case{12, true, 1}, Case{13, true, 2}}) {
    SCOPED_TRACE(c.buttons);
    writeSettings(settingsWithButtons({}, c.buttons));
    run("start\n");
    EXPECT_EQ(bar().HScroll1().Visible(), c.scroll);
    if (c.scroll) {
      EXPECT_EQ(bar().HScroll1().Max(), c.max);
      EXPECT_EQ(bar().HScroll1().Left(), 45);
      EXPECT_EQ(bar().HScroll1().Width(), 2295);
    }
    run("close\n");
    TearDown();
    SetUp();
  }
}

TEST_F(Layout, ScrollingShowsTheNextPage) {
  writeSettings(settingsWithButtons({}, 13));
  // Value 1 shows the second page. Button 6, the seventh, moves into the first cell at left 125,
  // and button 0 is moved off to the left and hidden.
  const auto lines = run("start\nset HScroll1.Value 1\n");
  EXPECT_TRUE(contains(lines, cueLine("scroll.wav"))) << transcript();
  const Form1& f = bar();
  EXPECT_FALSE(f.buttonObj(0).Visible());
  EXPECT_LE(f.buttonObj(0).Left(), 0);
  EXPECT_TRUE(f.buttonObj(6).Visible());
  EXPECT_EQ(f.buttonObj(6).Left(), 125);
  EXPECT_EQ(f.buttonObj(7).Top(), 1572.5);
  // Small buttons need two pages, not three: the third page's Value comes
  // back to the last page, which shows the last button.
  run("set HScroll1.Value 2\nset MenuIndex 0\nSmallIcons_Click\n");
  EXPECT_EQ(f.HScroll1().Max(), 1);
  EXPECT_EQ(f.HScroll1().Value(), 1);
  EXPECT_TRUE(f.buttonObj(12).Visible());
  EXPECT_EQ(f.buttonObj(12).Left(), 125);
  // Resizing the width lays the section out again and returns to page 0.
  run("set Form1.Width 2600\n");
  EXPECT_EQ(f.HScroll1().Value(), 0);
  EXPECT_TRUE(f.buttonObj(0).Visible());
}

TEST_F(Layout, TheWheelOverTheButtonsPagesAsTheScrollBarDoes) {
  writeSettings(settingsWithButtons({}, 13));
  run("start\n");
  struct Turn {
    int notches;
    double value;
    bool pages;
  };
  // Towards the user is the next page; the ends hold.
  for (const Turn& turn :
       {Turn{-1, 1, true}, Turn{-3, 2, true}, Turn{-1, 2, false}, Turn{2, 0, true}, Turn{1, 0, false}}) {
    SCOPED_TRACE(turn.notches);
    const auto lines = run("call Form1.MouseWheel " + std::to_string(turn.notches) + "\n");
    EXPECT_EQ(bar().HScroll1().Value(), turn.value);
    EXPECT_EQ(contains(lines, cueLine("scroll.wav")), turn.pages) << transcript();
  }
  EXPECT_TRUE(bar().buttonObj(0).Visible());
  // The section buttons do not page.
  EXPECT_FALSE(bar().MouseWheel(&bar().sectionButton(0), -1));
  EXPECT_EQ(bar().HScroll1().Value(), 0);
  EXPECT_TRUE(bar().MouseWheel(&bar().buttonObj(0), -1));
  EXPECT_EQ(bar().HScroll1().Value(), 1);
}

TEST_F(Layout, OffScreenRecovery) {
  struct Case {
    double left, expectedLeft, expectedTop;
  };
  // A left of 19200 is kept with the default top of 10. A left of 19201 or 20000 is treated as off
  // screen, and the window is moved to 16600, 100.
  for (const Case& c : {Case{20000, 16600, 100}, Case{19200, 19200, 10}, Case{19201, 16600, 100}}) {
    writeSettings({"[Options]", "WindowLeft=" + std::to_string(static_cast<int>(c.left))});
    run("start\n");
    EXPECT_EQ(bar().Left(), c.expectedLeft) << c.left;
    EXPECT_EQ(bar().Top(), c.expectedTop) << c.left;
    run("close\n");
    TearDown();
    SetUp();
  }
}

TEST_F(Layout, MinimumWidthAndHeight) {
  writeSettings({"[Options]", "WindowWidth=1000", "WindowHeight=100"});
  run("start\n");
  EXPECT_EQ(bar().Width(), 1600);
  // The minimum height is 502.5 + 870 + 240 + 900 = 2512.5. It holds both when the settings ask
  // for less and when the form is resized to 10.
  EXPECT_EQ(bar().Height(), 502.5 + 870 + 240 + 900);
  run("set Form1.Width 10\nset Form1.Height 10\n");
  EXPECT_EQ(bar().Width(), 1600);
  EXPECT_EQ(bar().Height(), 502.5 + 870 + 240 + 900);
}

// The widths are changed after start-up. The first arrangement then steps leftwards by 300 from
// 2050. The second call puts restart back at 2150 and logoff at 1750, the positions from the
// default layout.
TEST_F(Layout, SystemButtonsFirstPlacementUsesTheDesignWidth) {
  run("start\nset buttonRestart.Width 300\nset buttonShutdown.Width 300\nset buttonLogoff.Width 300\n"
      "call Form1.ArrangeButtons\n");
  EXPECT_EQ(bar().buttonRestart().Left(), 2500 - 450);
  EXPECT_EQ(bar().buttonShutdown().Left(), 2500 - 750);
  EXPECT_EQ(bar().buttonLogoff().Left(), 2500 - 1050);
  run("call Form1.ArrangeButtons\n");
  EXPECT_EQ(bar().buttonRestart().Left(), 2500 - 350);
  EXPECT_EQ(bar().buttonLogoff().Left(), 2500 - 750);
  // Turning the option off hides the system buttons on the next arrangement.
  run("set EnableSystemButtons 0\ncall Form1.ArrangeButtons\n");
  EXPECT_FALSE(bar().buttonRestart().Visible());
}

TEST_F(Layout, SectionButtonsStackDownTheWindow) {
  writeSettings({"[Options]", "SectionNum=4", "Section3Name=  Tools  ", "Section4Name=\x01\x02"});
  run("start\n");
  // Section buttons step down by 402.5, which is the height of 350 plus 52.5. Only the first is
  // narrowed to 1925 at 225, leaving room for the two header buttons. The others span 2325 from
  // 25.
  const double tops[] = {52.5, 455, 857.5, 1260};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(bar().sectionButton(i).Top(), tops[i]);
    EXPECT_EQ(bar().sectionButton(i).Left(), i == 0 ? 225 : 25);
    EXPECT_EQ(bar().sectionButton(i).Width(), i == 0 ? 1925 : 2325);
    EXPECT_TRUE(bar().sectionButton(i).Visible());
  }
  EXPECT_EQ(bar().sectionButton(2).Caption(), "Tools");
  // Surrounding spaces are trimmed. A name made only of control characters falls back to the
  // numbered default.
  EXPECT_EQ(bar().sectionButton(3).Caption(), "Section 4"); // control characters alone
  EXPECT_FALSE(bar().sectionButton(4).Visible());
  // With four sections, buttonBG starts 100 below the last section button: 1260 + 350 + 100 =
  // 1710.
  EXPECT_EQ(bar().buttonBG().Top(), 1260 + 350 + 100);
}

TEST_F(Layout, DisplaySizeCommandsActOnThePressedSection) {
  writeSettings({"[Options]", "SectionNum=2", "[Buttons]", "Button1=" + record("/bin/a", 1, "Alpha"),
                 "Button2=" + record("/bin/b", 2, "Beta")});
  // MenuIndex picks the section that a display-size command applies to, counting from 0. Small
  // icons for section 1 set its size to 0 and show 660-wide buttons with no caption.
  run("start\nset MenuIndex 0\nSmallIcons_Click\n");
  EXPECT_EQ(module().SectionSize[0], 0);
  EXPECT_EQ(bar().buttonObj(0).Width(), 660);
  EXPECT_EQ(bar().buttonObj(0).Caption(), "");
  // Text-only for section 2 changes only that section's stored size. The open section 1 keeps its
  // 660-wide button.
  run("set MenuIndex 1\ntextonly_Click\n");
  EXPECT_EQ(module().SectionSize[1], 3);
  EXPECT_EQ(bar().buttonObj(0).Width(), 660);
  run("sectionButton_Click 1\n");
  EXPECT_EQ(bar().buttonObj(1).Height(), 285);
  EXPECT_TRUE(bar().buttonObj(1).Picture().empty());
  // Full width and then large icons for section 2 end at the large layout, with the caption shown
  // again.
  run("set MenuIndex 1\nfullwidth_Click\nset MenuIndex 1\nLargeIcons_Click\n");
  EXPECT_EQ(bar().buttonObj(1).Width(), 870);
  EXPECT_EQ(bar().buttonObj(1).Caption(), "Beta");
}

} // namespace
} // namespace qb::testing_support
