// Captions show the user's own texts as they stand: an "&" typed or taken
// from a file name is no access key, and a cut never splits a letter.

#include "bar_fixture.h"

namespace qb::testing_support {
namespace {

class Captions : public BarFixture {};

TEST_F(Captions, TheUsersAmpersandShowsLiterally) {
  writeSettings({"[Options]", "SectionNum=2", "Section1Name=Files & folders", "Section2Size=2", "[Buttons]",
                 "Button1=/usr/bin/a\xFF"
                 "1\xFF\xFF"
                 "R&D\xFF",
                 "Button2=/usr/bin/b\xFF"
                 "2\xFF\xFF"
                 "Salt && pepper\xFF"});
  run("start\n");
  EXPECT_EQ(bar().sectionButton(0).Caption(), "Files && folders");
  EXPECT_EQ(bar().buttonObj(0).Caption(), "R&&D");
  // The program's own captions keep their access keys.
  EXPECT_EQ(bar().sectionMenu().items()[0]->Caption(), "&Add New Section");

  run("sectionButton_Click 1\n");
  EXPECT_EQ(bar().buttonObj(1).Caption(), "Salt &&&& pepper");

  run("sectionButton_MouseDown 1 2 0 0 0\nanswer input \"Q&A\"\nrenamesection_Click\n");
  EXPECT_EQ(bar().sectionButton(1).Caption(), "Q&&A");
  EXPECT_EQ(module().SectionName[1], "Q&A");
}

TEST_F(Captions, ALargeButtonShowsTheFirstNineCharactersOfItsText) {
  struct Case {
    const char* text;
    const char* caption;
  };
  for (const Case& c :
       {Case{"Nine char", "Nine char"}, Case{"Ten chars!", "Ten chars"},
        // Characters, not bytes: no letter is cut in two.
        Case{"\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9",
             "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9"},
        // The "&" is doubled after the cut, so it counts as one character.
        Case{"Tom&Jerry's", "Tom&&Jerry"}}) {
    SCOPED_TRACE(c.text);
    writeSettings(
        {"[Options]", "[Buttons]", std::string("Button1=/usr/bin/a\xFF") + "1\xFF\xFF" + c.text + "\xFF"});
    run("start\n");
    EXPECT_EQ(bar().buttonObj(0).Caption(), c.caption);
    EXPECT_EQ(module().ButtonText[0], c.text);
    run("close\n");
    TearDown();
    SetUp();
  }
}

} // namespace
} // namespace qb::testing_support
