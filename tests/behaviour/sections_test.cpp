// Section commands: switching, adding, renaming, deleting and the home section.

#include "bar_fixture.h"

namespace qb::testing_support {
namespace {

using Sections = BarFixture;

// Builds a button record with the fields path, section number, text and text, each followed by
// 0xFF. For example, ("/bin/a", 1, "Alpha") gives "/bin/a", 0xFF, "1", 0xFF, "Alpha", 0xFF,
// "Alpha", 0xFF.
std::string record(const std::string& path, int section, const std::string& text) {
  return path + "\xFF" + std::to_string(section) + "\xFF" + text + "\xFF" + text + "\xFF";
}

TEST_F(Sections, PressingPlaysHereOrNogoodAndARightPressOpensTheMenu) {
  writeSettings({"[Options]", "SectionNum=2"});
  run("start\n");
  struct Case {
    std::string press;
    std::string cue;
    bool menu;
  };
  // The press arguments are index, then mouse button (1 left, 2 right), then the rest. Index 0
  // plays nogood and index 1 plays here, and only the right press also opens the section menu.
  for (const Case& c : {Case{"sectionButton_MouseDown 0 1 0 0 0", "nogood", false},
                        Case{"sectionButton_MouseDown 1 1 0 0 0", "here", false},
                        Case{"sectionButton_MouseDown 1 2 0 0 0", "here", true}}) {
    const auto lines = run(c.press + "\n");
    EXPECT_TRUE(contains(lines, cueLine(c.cue + ".wav"))) << c.press << transcript();
    EXPECT_EQ(contains(lines, "popup sectionMenu"), c.menu) << c.press;
  }
  // The last press was a right press on index 1, and it left MenuIndex there.
  EXPECT_EQ(module().MenuIndex, 1);
}

// Colour 255 is set for section 2 only, with one button in each section, so switching must swap
// both the visible button and the background.
TEST_F(Sections, SwitchingShowsTheSectionsButtonsAndColour) {
  writeSettings({"[Options]", "SectionNum=2", "[Sections]", "Color2=255", "[Buttons]",
                 "Button1=" + record("/bin/a", 1, "Alpha"), "Button2=" + record("/bin/b", 2, "Beta")});
  // ButtonDown is forced on first so the check can show that switching clears it.
  run("start\nset ButtonDown -1\nsectionButton_Click 1\n");
  Module1& m = module();
  EXPECT_EQ(m.CurrentSection, 2);
  EXPECT_FALSE(m.ButtonDown);
  EXPECT_FALSE(bar().sectionButton(0).FontBold());
  EXPECT_TRUE(bar().sectionButton(1).FontBold());
  EXPECT_EQ(bar().buttonBG().BackColor(), 255);
  EXPECT_FALSE(bar().buttonObj(0).Visible());
  EXPECT_TRUE(bar().buttonObj(1).Visible());
  EXPECT_EQ(bar().buttonObj(1).Left(), 125);
}

// Starting at eleven sections leaves room for exactly one more.
TEST_F(Sections, AddingUpToTwelve) {
  writeSettings({"[Options]", "SectionNum=11"});
  const auto lines = run("start\nanswer input Games\naddsection_Click\n");
  EXPECT_TRUE(contains(
      lines, "input \"Enter a name for the new section...\" \"New Section\" \"Section 12\" -> \"Games\""))
      << transcript();
  Module1& m = module();
  EXPECT_EQ(m.SectionCount, 12);
  EXPECT_EQ(m.CurrentSection, 12);
  EXPECT_EQ(m.SectionName[11], "Games");
  EXPECT_EQ(m.SectionSize[11], 2);
  // Colours are indexed by section number, while names are indexed from 0. 0x808080 is 8421504,
  // the default grey written for every section.
  EXPECT_EQ(m.SectionColor[12], 0x808080);
  EXPECT_TRUE(bar().sectionButton(11).Visible());
  EXPECT_TRUE(bar().sectionButton(11).FontBold());
  const std::string bytes = readFile("Quillbay.ini");
  EXPECT_NE(bytes.find("SectionNum=12\r\n"), std::string::npos);
  EXPECT_NE(bytes.find("Section12Name=Games\r\n"), std::string::npos);

  // At twelve sections the refusal comes before any name is asked for.
  const auto refused = run("answer input More\naddsection_Click\n");
  EXPECT_TRUE(contains(refused,
                       "msgbox \"You can only have up to 12 sections, man... You may want to lookup the word "
                       "'consolidate'\" ok \"Ostra Quillbay\" -> ok"))
      << transcript();
  // rfind with position 0 is a starts-with test, so no line may open an input box.
  for (const auto& line : refused) EXPECT_EQ(line.rfind("input", 0), std::string::npos);
  EXPECT_EQ(m.SectionCount, 12);
}

TEST_F(Sections, AnEmptyOrCancelledNameChangesNothing) {
  run("start\n");
  const std::string before = readFile("Quillbay.ini");
  // An empty name and a cancelled rename both leave one section named "Section 1" and the file
  // byte-for-byte unchanged.
  run("answer input \"\"\naddsection_Click\naddsection_Click\nset MenuIndex 0\nanswer input cancel\n"
      "renamesection_Click\n");
  EXPECT_EQ(module().SectionCount, 1);
  EXPECT_EQ(module().SectionName[0], "Section 1");
  EXPECT_EQ(readFile("Quillbay.ini"), before);
}

// A 2600-high window has no room for a second section button, so the window grows by 450 and the
// button area moves down to 905 (455 + 350 + 100).
TEST_F(Sections, ANewSectionGrowsTheWindowWhenItHasNoRoom) {
  writeSettings({"[Options]", "WindowHeight=2600"});
  run("start\n");
  const double before = bar().Height();
  run("answer input Two\naddsection_Click\n");
  EXPECT_EQ(bar().Height(), before + 450);
  EXPECT_EQ(bar().buttonBG().Top(), 455 + 350 + 100);
}

TEST_F(Sections, RenamingASectionThatIsNotCurrent) {
  writeSettings({"[Options]", "SectionNum=3", "LastSection=3"});
  // The right press on index 1 opens the menu for section 2, while section 3 stays current.
  const auto lines =
      run("start\nsectionButton_MouseDown 1 2 0 0 0\nanswer input \"  Work  \"\nrenamesection_Click\n");
  EXPECT_TRUE(
      contains(lines, "input \"Enter NEW name...\" \"Rename Section\" \"Section 2\" -> \"  Work  \""));
  // The bar keeps the surrounding spaces in memory and on the button, but the file stores the name
  // trimmed.
  EXPECT_EQ(module().SectionName[1], "  Work  ");
  EXPECT_EQ(bar().sectionButton(1).Caption(), "  Work  ");
  EXPECT_EQ(module().CurrentSection, 3);
  EXPECT_NE(readFile("Quillbay.ini").find("Section2Name=Work\r\n"), std::string::npos);
}

TEST_F(Sections, DeletingAMiddleSectionWhileALaterOneIsCurrent) {
  // Section 2 holds a shortcut named like those in the program folder and /bin/d. Section 3 is
  // current and its size is 0.
  writeSettings({"[Options]", "SectionNum=3", "LastSection=3", "Section1Name=One", "Section2Name=Two",
                 "Section3Name=Three", "Section3Size=0", "[Sections]", "Color1=1", "Color2=2", "Color3=3",
                 "[Buttons]", "Button1=" + record("/bin/a", 1, "A1"),
                 "Button2=2-1-2000 1-00-00-1.lnk\xFF"
                 "2\xFF"
                 "B1\xFF"
                 "B1\xFF",
                 "Button3=" + record("/bin/c", 3, "C1"), "Button4=" + record("/bin/d", 2, "B2"),
                 "Button5=" + record("/bin/e", 3, "C2")});
  // The shortcut file must exist so the delete can be seen to remove it along with its button.
  writeFile("2-1-2000 1-00-00-1.lnk", "link");
  const auto lines =
      run("start\nsectionButton_MouseDown 1 2 0 0 0\nanswer msgbox yes\ndeletesection_Click\n");
  EXPECT_TRUE(
      contains(lines, "msgbox \"Delete this section and all its Buttons?\" yesno \"Confirmation\" -> yes"));
  Module1& m = module();
  EXPECT_EQ(m.SectionCount, 2);
  EXPECT_EQ(m.SectionName[0], "One");
  // Three moves to position 2 along with its size and current flag, while its buttons are
  // renumbered from 3 to 2.
  EXPECT_EQ(m.SectionName[1], "Three");
  EXPECT_EQ(m.SectionSize[1], 0);
  EXPECT_EQ(m.CurrentSection, 2);
  EXPECT_EQ(m.SectionColor[2], 2); // colours keep their numbers
  ASSERT_EQ(m.ButtonCount, 3);
  EXPECT_EQ(m.ButtonPath[0], "/bin/a");
  EXPECT_EQ(m.ButtonPath[1], "/bin/c");
  EXPECT_EQ(m.ButtonSection[1], 2);
  EXPECT_EQ(m.ButtonPath[2], "/bin/e");
  EXPECT_FALSE(std::filesystem::exists(pathOf("2-1-2000 1-00-00-1.lnk")));
  // With only two sections the third button is hidden, and the bold moves to the new number of the
  // current section.
  EXPECT_FALSE(bar().sectionButton(2).Visible());
  EXPECT_TRUE(bar().sectionButton(1).FontBold());
  EXPECT_FALSE(bar().sectionButton(0).FontBold());
  EXPECT_TRUE(bar().buttonObj(1).Visible());

  // A reload from disk shows that the close wrote the deletion, including the last section.
  run("close\n");
  restart();
  run("start\n");
  EXPECT_EQ(module().SectionCount, 2);
  EXPECT_EQ(module().SectionName[1], "Three");
  EXPECT_EQ(module().ButtonCount, 3);
  EXPECT_EQ(module().CurrentSection, 2);
}

TEST_F(Sections, AnsweringNoOrDeletingTheOnlySectionChangesNothing) {
  writeSettings({"[Options]", "SectionNum=2"});
  run("start\nsectionButton_MouseDown 1 2 0 0 0\nanswer msgbox no\ndeletesection_Click\n");
  EXPECT_EQ(module().SectionCount, 2);

  // TearDown and SetUp give a fresh fixture with no settings file, which starts with one section.
  TearDown();
  SetUp();
  run("start\n");
  const auto lines = run("sectionButton_MouseDown 0 2 0 0 0\nanswer msgbox yes\ndeletesection_Click\n");
  EXPECT_TRUE(contains(lines,
                       "msgbox \"You need at least ONE section - can't delete the only one!\" ok \"Ostra "
                       "Quillbay\" -> ok"))
      << transcript();
  EXPECT_EQ(module().SectionCount, 1);
}

TEST_F(Sections, MakeHomeSectionTakesTheCurrentNotThePressedSection) {
  writeSettings({"[Options]", "SectionNum=3", "LastSection=2"});
  // LastSection=2 makes section 2 current. The right press on index 2 only points the menu at
  // section 3, and home still takes section 2.
  run("start\nsectionButton_MouseDown 2 2 0 0 0\nhome_Click\n");
  EXPECT_EQ(module().HomeSection, 2);
  run("close\n");
  EXPECT_NE(readFile("Quillbay.ini").find("HomeSection=2\r\n"), std::string::npos);
}

TEST_F(Sections, TheSectionMenuHoldsItsItemsInOrder) {
  run("start\n");
  // Expected items as name and caption pairs, in menu order; the dividers are separate items
  // captioned "-".
  const char* expected[][2] = {{"addsection", "&Add New Section"},
                               {"renamesection", "&Rename Section"},
                               {"deletesection", "&Delete Section"},
                               {"fonts", "&Font for section buttons"},
                               {"home", "&Make Home Section"},
                               {"div1", "-"},
                               {"fullwidth", "Full-Width Buttons"},
                               {"LargeIcons", "Large Buttons"},
                               {"SmallIcons", "Small Buttons"},
                               {"textonly", "Text-only buttons"},
                               {"div2", "-"},
                               {"addbutton", "Add &Button\u2026"}};
  const auto& items = bar().sectionMenu().items();
  ASSERT_EQ(items.size(), std::size(expected));
  for (std::size_t i = 0; i < items.size(); ++i) {
    EXPECT_EQ(items[i]->name(), expected[i][0]);
    EXPECT_EQ(items[i]->Caption(), expected[i][1]);
    // No item is checked on a bar started with the defaults.
    EXPECT_FALSE(items[i]->Checked());
  }
}

} // namespace
} // namespace qb::testing_support
