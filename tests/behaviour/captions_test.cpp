// Captions show the user's own texts as they stand: an "&" typed or taken
// from a file name is no access key, and a cut never splits a letter.

#include "bar_fixture.h"
#include "platform/profile_text.h"
#include "platform/shortcut.h"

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

// On both hosts the bar's texts are UTF-8 inside: letters of any script, as
// a settings file in UTF-16 holds them, are cut as whole characters.
TEST_F(Captions, ALargeButtonCutsLettersOfAnyScriptByCharacters) {
  struct Case {
    const char* text;
    const char* caption;
  };
  for (const Case& c :
       {// "Калькулятор" (Calculator)
        Case{"\xD0\x9A\xD0\xB0\xD0\xBB\xD1\x8C\xD0\xBA\xD1\x83\xD0\xBB\xD1\x8F\xD1\x82\xD0\xBE"
             "\xD1\x80",
             "\xD0\x9A\xD0\xB0\xD0\xBB\xD1\x8C\xD0\xBA\xD1\x83\xD0\xBB\xD1\x8F\xD1\x82"},
        // "電卓アプリケーション" (calculator application)
        Case{"\xE9\x9B\xBB\xE5\x8D\x93\xE3\x82\xA2\xE3\x83\x97\xE3\x83\xAA\xE3\x82\xB1\xE3\x83"
             "\xBC\xE3\x82\xB7\xE3\x83\xA7\xE3\x83\xB3",
             "\xE9\x9B\xBB\xE5\x8D\x93\xE3\x82\xA2\xE3\x83\x97\xE3\x83\xAA\xE3\x82\xB1\xE3\x83"
             "\xBC\xE3\x82\xB7\xE3\x83\xA7"}}) {
    SCOPED_TRACE(c.text);
    const std::string record = std::string("/usr/bin/a\xC3\xBF") + "1\xC3\xBF\xC3\xBF" + c.text + "\xC3\xBF";
    writeFile("Quillbay.ini", std::string(ini::utf16ByteOrderMark) +
                                  utf8ToUtf16le("[Options]\r\n[Buttons]\r\nButton1=" + record + "\r\n"));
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
