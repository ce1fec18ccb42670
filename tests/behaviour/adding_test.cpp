// Buttons made by dropping files on the bar.

#include "bar_fixture.h"
#include "platform/paths.h"

namespace qb::testing_support {
namespace {

using Adding = BarFixture;

// Builds one settings record as the bar stores it: the path, the section, then the name twice,
// each field followed by the separator byte 0xFF. For example, record("/bin/p", 1, "p") gives
// "/bin/p", 0xFF, "1", 0xFF, "p", 0xFF, "p", 0xFF.
std::string record(const std::string& path, int section, const std::string& name) {
  return path + "\xFF" + std::to_string(section) + "\xFF" + name + "\xFF" + name + "\xFF";
}

TEST_F(Adding, AProgramDroppedOnTheBackgroundJoinsTheCurrentSection) {
  // LastSection=2 makes section 2 the current one, so a drop on the background lands there rather
  // than in section 1.
  writeSettings({"[Options]", "SectionNum=2", "LastSection=2"});
  // The file is made before the start so that the later drop names an existing file; a drop naming
  // a missing file adds nothing.
  run("file Tools/Edit.EXE x\nstart\n");
  const auto lines = run("drop buttonBG Tools/Edit.EXE\n");
  Module1& m = module();
  ASSERT_EQ(m.ButtonCount, 1);
  EXPECT_EQ(m.ButtonPath[0], keptDropForm(scriptPathOf("Tools/Edit.EXE")));
  EXPECT_EQ(m.ButtonSection[0], 2);
  EXPECT_EQ(m.ButtonText[0], "Edit.EXE");
  EXPECT_EQ(bar().buttonObj(0).ToolTipText(), "Edit.EXE");
  EXPECT_EQ(bar().buttonObj(0).Caption(), "Edit.EXE");
  EXPECT_TRUE(bar().buttonObj(0).Visible());
  EXPECT_EQ(bar().buttonObj(0).Picture().source, keptDropForm(scriptPathOf("Tools/Edit.EXE")));
  // The new button is saved at once as Button1, in record form and ended by CR LF, with no close
  // needed.
  EXPECT_NE(
      readFile("Quillbay.ini")
          .find("Button1=" + record(keptDropForm(scriptPathOf("Tools/Edit.EXE")), 2, "Edit.EXE") + "\r\n"),
      std::string::npos);
  EXPECT_EQ(bar().Caption(), "Ostra Quillbay");
  // Once the drop ends, focus goes back to the background the file was dropped on.
  EXPECT_TRUE(contains(lines, "focus buttonBG"));
}

TEST_F(Adding, TheTitleReadsAddingButtonsDuringTheDrop) {
  run("file a.txt x\nstart\n");
  // The atyield hooks read properties while the drop is still running: the title shows the adding
  // text and the new button stays disabled until the drop ends.
  const auto lines =
      run("atyield 1 get Form1.Caption\natyield 2 get buttonObj(0).Enabled\ndrop Form a.txt\n");
  EXPECT_TRUE(contains(lines, "Form1.Caption = \"<adding buttons>\"")) << transcript();
  EXPECT_TRUE(contains(lines, "buttonObj(0).Enabled = False")) << transcript();
  EXPECT_TRUE(bar().buttonObj(0).Enabled());
  EXPECT_EQ(bar().Caption(), "Ostra Quillbay");
}

TEST_F(Adding, ShortcutsAreCopiedUnderDatedNamesWithACounter) {
  run("file /tmp/x x\nstart\nlnk Desktop/Word.lnk /usr/bin/word\nlnk Desktop/Mail.lnk /usr/bin/mail\n"
      "lnk Desktop/Web.lnk /usr/bin/web\n");
  run("drop buttonBG Desktop/Word.lnk Desktop/Mail.lnk Desktop/Web.lnk\n");
  Module1& m = module();
  ASSERT_EQ(m.ButtonCount, 3);
  // With the test clock, every copy in one second shares the stamp "month-day-year
  // hour-minute-second" and takes a counter from 1. Each copy keeps its shortcut's bytes, and its
  // button text loses the .lnk extension.
  const char* names[] = {"3-28-1998 14-05-09-1.lnk", "3-28-1998 14-05-09-2.lnk", "3-28-1998 14-05-09-3.lnk"};
  const char* texts[] = {"Word", "Mail", "Web"};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(m.ButtonPath[static_cast<std::size_t>(i)], names[i]);
    EXPECT_EQ(m.ButtonText[static_cast<std::size_t>(i)], texts[i]);
    EXPECT_EQ(readFile(names[i]), readFile(std::string("Desktop/") + texts[i] + ".lnk"));
    EXPECT_EQ(bar().buttonObj(i).Picture().source, pathOf(names[i]));
  }
  EXPECT_EQ(m.LinkCopyCounter, 1);
  // A new second starts the counter from 1 again: 14-06-00-1.
  run("clock 1998-03-28 14:06:00\ndrop buttonBG Desktop/Word.lnk\n");
  EXPECT_EQ(m.ButtonPath[3], "3-28-1998 14-06-00-1.lnk");
}

TEST_F(Adding, ACopyNeverOverwritesAnEarlierCopyOfTheSameSecond) {
  run("start\nlnk Word.lnk /usr/bin/word\nlnk Mail.lnk /usr/bin/mail\n");
  run("clock 2001-11-05 09:07:03\ndrop buttonBG Word.lnk\nclock 2001-11-05 09:07:03\ndrop buttonBG "
      "Mail.lnk\n");
  // The stamp has no leading zeros in month, day or hour, but pads minutes and seconds: 09:07:03
  // on 2001-11-05 gives "11-5-2001 9-07-03".
  EXPECT_EQ(module().ButtonPath[0], "11-5-2001 9-07-03-1.lnk");
  // Two drops in the same second are numbered 1 and 2, so the second copy does not replace the
  // first.
  EXPECT_EQ(module().ButtonPath[1], "11-5-2001 9-07-03-2.lnk");
  EXPECT_EQ(readFile("11-5-2001 9-07-03-1.lnk"), readFile("Word.lnk"));
  EXPECT_EQ(readFile("11-5-2001 9-07-03-2.lnk"), readFile("Mail.lnk"));
}

TEST_F(Adding, NamesOfTheNewButtons) {
  struct Case {
    std::string dropped;
    std::string name;
  };
  // Only the shortcut extension is cut, and its case does not matter: ".LNK" goes, ".pif" and
  // ".PDF" stay. A ".desktop" extension is cut only where the host treats such files as desktop
  // entries, and dropping "/" gives an empty name.
  const Case cases[] = {
      {"docs/Report.PDF", "Report.PDF"},
      {"Setup.LNK", "Setup"},
      {"old.pif", "old.pif"},
      // A document where desktop entries are no shortcuts.
      {"Files.desktop", isDesktopEntryName("a.desktop") ? "Files" : "Files.desktop"},
      {"/", ""},
  };
  run("file docs/Report.PDF x\nfile Setup.LNK x\nfile old.pif x\nfile Files.desktop x\nstart\n");
  // Each name is quoted so the script reads it as a single argument.
  for (const Case& c : cases) run("drop buttonBG \"" + c.dropped + "\"\n");
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_EQ(module().ButtonText[i], cases[i].name) << cases[i].dropped;
    EXPECT_EQ(bar().buttonObj(static_cast<int>(i)).ToolTipText(), cases[i].name);
  }
}

TEST_F(Adding, ADropOnASectionButtonAddsToThatSection) {
  writeSettings({"[Options]", "SectionNum=5"});
  // sectionButton(4) is the fifth button, so the drop files the button under section 5.
  run("file a.txt x\nstart\ndrop sectionButton(4) a.txt\n");
  EXPECT_EQ(module().ButtonSection[0], 5);
  // The current section stays 1, so the button added to section 5 is not shown.
  EXPECT_EQ(module().CurrentSection, 1);
  EXPECT_FALSE(bar().buttonObj(0).Visible());
}

// Each host's advice names what its desktop has: shortcuts on Windows, files
// and menu entries on Linux.
TEST_F(Adding, DataWithoutAFileListIsRefusedWithAMessage) {
#ifdef _WIN32
  const std::string onBackground =
      "You must create a shortcut for this item first, then drop it onto Quillbay.  "
      "You can delete the shortcut when you're done.";
  const std::string onSection = "Can't directly add that type of object...  try creating a shortcut for it "
                                "first, then dropping that onto the Quillbay!";
#else
  const std::string onBackground =
      "Only files, folders and menu entries become buttons: drop a file or a menu entry here instead.";
  const std::string onSection = "Only files, folders and menu entries become buttons: drop a file or a menu "
                                "entry on the section button instead.";
#endif
  run("start\n");
  // droptext drops data that carries no file list. The refusal text differs between the background
  // and a section button, and neither drop adds a button.
  const auto background = run("droptext buttonBG\n");
  EXPECT_TRUE(contains(background, "msgbox \"" + onBackground + "\" ok \"Ostra Quillbay\" -> ok"))
      << transcript();
  const auto section = run("droptext sectionButton(0)\n");
  EXPECT_TRUE(contains(section, "msgbox \"" + onSection + "\" ok \"Ostra Quillbay\" -> ok")) << transcript();
  EXPECT_EQ(module().ButtonCount, 0);
}

TEST_F(Adding, TheBarHoldsAtMostTwoHundredButtons) {
  std::vector<std::string> lines{"[Buttons]"};
  // These 199 saved buttons leave room for only one more, so of a, b and c only a is added.
  for (int k = 1; k <= 199; ++k)
    lines.push_back("Button" + std::to_string(k) + "=" + record("/bin/p", 1, "p"));
  writeSettings(lines);
  run("file a x\nfile b x\nfile c x\nstart\n");
  const auto printed = run("drop buttonBG a b c\n");
  EXPECT_EQ(module().ButtonCount, 200);
  EXPECT_EQ(module().ButtonPath[199], keptDropForm(pathOf("a")));
  int messages = 0;
  for (const auto& line : printed)
    messages += line.rfind("msgbox \"Quillbay holds at most 200 buttons", 0) == 0;
  EXPECT_EQ(messages, 1) << transcript();
}

TEST_F(Adding, AFailedCopyAddsNothingForThatItemAndTheRestGoOn) {
  run("file a.txt x\nstart\n");
  // The missing shortcut cannot be copied, but a.txt after it is still added.
  const auto lines = run("drop buttonBG missing.lnk a.txt\n");
  EXPECT_EQ(module().ButtonCount, 1);
  EXPECT_EQ(module().ButtonPath[0], keptDropForm(pathOf("a.txt")));
  const std::string refusal =
      "msgbox \"" + test::transcriptEscaped(
                        "Some of the dropped items were not added:\n\"missing\": the bar could not keep its "
                        "own copy of it: ");
  bool reported = false;
  for (const auto& line : lines) reported |= line.rfind(refusal, 0) == 0;
  EXPECT_TRUE(reported) << transcript();
  // A failed copy must leave no .lnk file behind in the folder.
  for (const auto& entry : std::filesystem::directory_iterator(folder()))
    EXPECT_NE(entry.path().extension(), ".lnk") << "a partial copy was left: " << entry.path();
}

TEST_F(Adding, ARefusalOfManyItemsNamesTheFirstFewAndCountsTheRest) {
  run("start\n");
  std::string drop = "drop buttonBG";
  for (int i = 1; i <= 25; ++i) drop += " gone" + std::to_string(i) + ".lnk";
  const auto lines = run(drop + "\n");
  EXPECT_EQ(module().ButtonCount, 0);
  std::vector<std::string> messages;
  for (const auto& line : lines)
    if (line.rfind("msgbox ", 0) == 0) messages.push_back(line);
  ASSERT_EQ(messages.size(), 1u) << transcript();
  for (int i = 1; i <= 25; ++i) {
    // In the transcript, each refused item starts on a new line, written as "\x0A", followed by
    // its quoted name. Only items 1 to 10 appear by name.
    const bool named = messages[0].find("\\x0A\\\"gone" + std::to_string(i) + "\\\":") != std::string::npos;
    EXPECT_EQ(named, i <= 10) << i;
  }
  // The other 15 items are only counted, at the end of the same message.
  EXPECT_NE(messages[0].find("\\x0Aand 15 more.\" ok"), std::string::npos) << messages[0];
}

TEST_F(Adding, NamesTheSettingsFileCannotKeepAreRefusedAndTheRestAdded) {
  // A record is path, separator, "1", separator, name, separator, name,
  // separator: 511 bytes is the most a read gives back.
  const std::size_t nameLength = 100;
  // The path is folder, "/", pad, "/" and 100 n's. The record adds four separators, "1" and the
  // name twice, so its size is folder + pad + 2 + 100 + 5 + 200. Setting that to 511 gives pad =
  // 511 - 7 - 300 - folder size.
  const std::string pad(511 - 7 - 3 * nameLength - folder().size(), 'p');
  const std::string fits = pad + "/" + std::string(nameLength, 'n');
  // One more n lengthens the path and both names, so this record is three bytes over the limit and
  // is refused.
  const std::string tooLong = pad + "/" + std::string(nameLength + 1, 'n');
  ASSERT_EQ((pathOf(fits) + "\xFF" + "1\xFF" + std::string(nameLength, 'n') + "\xFF" +
             std::string(nameLength, 'n') + "\xFF")
                .size(),
            511u);
  // Only Linux allows line breaks in file names.
  const bool lineBreaks = kHostPathRules == PathRules::Posix;
  // A dropped name is put in the program folder as the script wrote it.
  const auto refused = [&](const std::string& name, const std::string& why) {
    // Each refusal starts on a new line and gives the path the way the script wrote it.
    return "\\x0A" + test::transcriptEscaped(scriptPathOf(name)) + ": " + why;
  };
  const std::string lineBreak = "its name holds a line break, which the settings file cannot keep.";
  std::string files =
      "file \"latin\\xFF.txt\" x\nfile good.txt x\nfile " + fits + " x\nfile " + tooLong + " x\n";
  std::string dropped = "good.txt";
  std::string message = "msgbox \"Some of the dropped items were not added:";
  if (lineBreaks) {
    files += "file \"line\\nfeed.txt\" x\nfile \"carriage\\rreturn.txt\" x\n";
    dropped = "\"line\\nfeed.txt\" good.txt \"carriage\\rreturn.txt\"";
    // The message does not show each line break as a raw break; it shows a visible character in
    // its place.
    message += refused("line\xE2\x90\x8A"
                       "feed.txt",
                       lineBreak) +
               refused("carriage\xE2\x90\x8D"
                       "return.txt",
                       lineBreak);
  }
  // Refusals are listed in the order the items were dropped: the line-break names, then the 0xFF
  // name, then the over-long one.
  message +=
      refused("latin\xFF.txt",
              "its name holds the byte 0xFF, which the settings file keeps between fields.") +
      refused(tooLong,
              "its path and name are longer than the 511 bytes the settings file keeps for a button.") +
      "\" ok \"Ostra Quillbay\" -> ok";
  run(files + "start\n");
  const auto lines = run("drop buttonBG " + dropped + " \"latin\\xFF.txt\" " + fits + " " + tooLong + "\n");
  // Only good.txt and the 511-byte name are added, in the order they were dropped.
  ASSERT_EQ(module().ButtonCount, 2);
  EXPECT_EQ(module().ButtonPath[0], keptDropForm(pathOf("good.txt")));
  EXPECT_EQ(module().ButtonPath[1], keptDropForm(scriptPathOf(fits)));

  std::vector<std::string> messages;
  for (const auto& line : lines)
    if (line.rfind("msgbox ", 0) == 0) messages.push_back(line);
  ASSERT_EQ(messages.size(), 1u) << transcript();
  EXPECT_EQ(messages[0], message);

  // At the next start every added button is there, whole, and nothing else.
  run("close\n");
  // Names with line breaks must not reach the file at all, since a break there would split a
  // record.
  EXPECT_EQ(readFile("Quillbay.ini").find("feed.txt"), std::string::npos);
  EXPECT_EQ(readFile("Quillbay.ini").find("return.txt"), std::string::npos);
  restart();
  run("start\n");
  ASSERT_EQ(module().ButtonCount, 2);
  EXPECT_EQ(module().ButtonPath[1], keptDropForm(scriptPathOf(fits)));
  // After the restart, the name comes back whole, all 100 bytes, so the limit was counted on the
  // same record that is read back.
  EXPECT_EQ(module().ButtonText[1], std::string(nameLength, 'n'));
}

TEST_F(Adding, ANameAUtf16SettingsFileCannotKeepIsRefusedAndChangesNothing) {
  if (kHostPathRules != PathRules::Posix)
    GTEST_SKIP() << "only Linux names files with bytes that are no UTF-8";
  // Saved as "Unicode" by an editor. A Latin-1 file name is no UTF-8, and
  // U+00FF would read back as the separator byte: neither comes back.
  std::string utf16 = "\xFF\xFE";
  // Each ASCII byte followed by a zero byte, after the FF FE mark, gives little-endian UTF-16.
  for (const char c : std::string("[Options]\r\nSectionNum=1\r\nSection1Name=Tools\r\n"))
    utf16 += std::string{c, '\0'};
  writeFile("Quillbay.ini", utf16);
  run("file \"caf\\xE9.txt\" x\nfile \"\\xC3\\xBF.txt\" x\nfile good.txt x\nstart\n");
  const std::string before = readFile("Quillbay.ini");
  run("drop buttonBG \"caf\\xE9.txt\" \"\\xC3\\xBF.txt\"\n");
  EXPECT_EQ(module().ButtonCount, 0);
  // A refused drop leaves the UTF-16 file exactly as it was, byte for byte.
  EXPECT_EQ(readFile("Quillbay.ini"), before);
  const std::string why =
      ": its name holds bytes that the settings file, kept in UTF-16, cannot keep as they are.";
  std::size_t told = 0;
  // Every match moves the search past itself, so each of the two refusals is counted once.
  for (std::size_t at = 0; (at = transcript().find(why, at)) != std::string::npos; at += why.size()) ++told;
  EXPECT_EQ(told, 2u) << transcript();

  // The rest of a drop is added, and the file stays UTF-16.
  run("drop buttonBG good.txt\n");
  ASSERT_EQ(module().ButtonCount, 1);
  // Adding good.txt rewrites the file but keeps the UTF-16 mark.
  EXPECT_TRUE(readFile("Quillbay.ini").starts_with("\xFF\xFE"));
  restart();
  run("start\n");
  ASSERT_EQ(module().ButtonCount, 1);
  EXPECT_EQ(module().ButtonPath[0], keptDropForm(pathOf("good.txt")));
}

TEST_F(Adding, NamesTheCodePageCannotHoldAreRefusedInTheDropsOneMessage) {
  run("file good.txt x\nstart\n");
  // As the face hands over a drop whose second name it could not convert.
  DropData data;
  data.hasFiles = true;
  data.files = {pathOf("good.txt")};
  data.unheldFiles = {"U+041F U+0440.txt"};
  // The handler is called directly with data the script cannot build: a list of names that could
  // not be converted, next to the files that could.
  bar().buttonBG_OLEDragDrop(&data);
  ASSERT_EQ(module().ButtonCount, 1);
  EXPECT_EQ(module().ButtonPath[0], droppedPathForm(pathOf("good.txt")));
  EXPECT_NE(transcript().find("msgbox \"Some of the dropped items were not added:\\x0AU+041F U+0440.txt: its "
                              "name holds characters that this system's code page cannot hold.\" ok"),
            std::string::npos)
      << transcript();
  // The handler empties the list of names it could not convert, and none of them reaches the
  // settings file.
  EXPECT_TRUE(data.unheldFiles.empty());
  EXPECT_EQ(readFile("Quillbay.ini").find("U+04"), std::string::npos);
}

TEST_F(Adding, ADesktopEntrysNameGoesOnOneLine) {
  // The desktop entry's Name holds a line break, which becomes a space in the button text. The
  // text comes back the same after a save and a restart.
  run("file Two.desktop \"[Desktop Entry]\\nType=Application\\nName=First\\\\nSecond\\nExec=/bin/true\\n\"\n"
      "start\n");
  run("drop buttonBG Two.desktop\n");
  ASSERT_EQ(module().ButtonCount, 1);
  EXPECT_EQ(module().ButtonText[0], "First Second");
  run("close\n");
  restart();
  run("start\n");
  EXPECT_EQ(module().ButtonCount, 1);
  EXPECT_EQ(module().ButtonText[0], "First Second");
}

TEST_F(Adding, AddedButtonsSurviveARestart) {
  // The plain file and the shortcut copy are both saved when the bar closes, and both are read
  // again by the next program on the same folder.
  run("file a.txt x\nstart\nlnk Word.lnk /usr/bin/word\ndrop buttonBG a.txt Word.lnk\nclose\n");
  restart();
  run("start\n");
  ASSERT_EQ(module().ButtonCount, 2);
  EXPECT_EQ(module().ButtonPath[1], "3-28-1998 14-05-09-1.lnk");
  EXPECT_EQ(bar().buttonObj(0).Caption(), "a.txt");
  EXPECT_EQ(bar().buttonObj(1).Caption(), "Word");
  // After the restart, the shortcut button's picture comes from the copy in the program folder,
  // not from the original shortcut.
  EXPECT_EQ(bar().buttonObj(1).Picture().source, pathOf("3-28-1998 14-05-09-1.lnk"));
}

} // namespace
} // namespace qb::testing_support
