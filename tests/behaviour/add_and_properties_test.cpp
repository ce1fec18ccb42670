// The section menu's "Add Button…", which adds what the user chooses as a
// drop on that section's button would, and the button menu's "Properties…",
// where a button's path can be changed.

#include "bar_fixture.h"

namespace qb::testing_support {
namespace {

class AddAndProperties : public BarFixture {
protected:
  static constexpr const char* kSetUp =
      "file Tools/Edit.EXE x\nfile Notes/a&b.txt words\nmkdir Pictures\nlnk Desktop/Word.lnk /usr/bin/word\n"
      "file Apps/xterm.desktop \"[Desktop "
      "Entry]\\nType=Application\\nName=XTerm\\nExec=xterm\\nIcon=xterm-color\\n\"\n";

  void startBar() {
    writeSettings({"[Options]", "SectionNum=3", "LastSection=1", "EnableSound=0"});
    run(std::string(kSetUp) + "start\n");
  }

  // Each run has a program folder of its own: it reads as "FOLDER", as
  // given, as the transcript writes it, and lowered as a dropped path may be.
  std::string namingFolder(std::string text) const {
    for (const std::string& form : {folder(), keptDropForm(folder())})
      text = replaced(replaced(text, test::transcriptEscaped(form), "FOLDER"), form, "FOLDER");
    return text;
  }

  std::vector<std::string> withoutMenuAndFocus(const std::vector<std::string>& lines) const {
    std::vector<std::string> kept;
    for (const std::string& line : lines) {
      if (line.rfind("popup ", 0) != 0 && line.rfind("focus ", 0) != 0 && line.rfind("adddialog ", 0) != 0 &&
          line.rfind("sound ", 0) != 0)
        kept.push_back(namingFolder(line));
    }
    return kept;
  }

  // What the settings file and the program folder hold after the bar closed.
  std::string outcome() {
    run("close\n");
    std::string files;
    for (const auto& entry : std::filesystem::directory_iterator(folder()))
      files += entry.path().filename().string() + "\n";
    return namingFolder(readFile("Quillbay.ini")) + files;
  }
};

TEST_F(AddAndProperties, AnItemAddedFromTheSectionMenuIsAddedAsItsDropWouldBe) {
  for (const char* item :
       {"Tools/Edit.EXE", "Notes/a&b.txt", "Pictures", "Desktop/Word.lnk", "Apps/xterm.desktop"}) {
    SCOPED_TRACE(item);
    startBar();
    const auto dropped = withoutMenuAndFocus(run(std::string("drop sectionButton(2) ") + item + "\n"));
    const std::string byDrop = outcome();
    const std::string dropPicture = namingFolder(bar().buttonObj(0).Picture().source);
    TearDown();
    SetUp();

    startBar();
    const auto added =
        run(std::string("sectionButton_MouseDown 2 2 0 0 0\nanswer add ") + item + "\naddbutton_Click\n");
    EXPECT_TRUE(contains(added, "adddialog -> " + test::transcriptText(scriptPathOf(item)))) << transcript();
    EXPECT_EQ(module().ButtonSection[0], 3);
    EXPECT_EQ(namingFolder(bar().buttonObj(0).Picture().source), dropPicture);
    // The same platform calls as the drop's, but for the menu, the dialog
    // and the focus a drag gives the section button on its way.
    EXPECT_EQ(withoutMenuAndFocus(added), dropped);
    // Add also shows the section the new button went to.
    EXPECT_EQ(outcome(), replaced(byDrop, "LastSection=1\r", "LastSection=3\r"));
    TearDown();
    SetUp();
  }
}

// After Add the keyboard is on the new button, in its section; after a new
// section, on that section's button: a menu opened next is theirs.
TEST_F(AddAndProperties, TheKeyboardLandsOnWhatWasAdded) {
  startBar();
  auto lines = run("sectionButton_MouseDown 2 2 0 0 0\nanswer add Pictures\naddbutton_Click\n");
  EXPECT_EQ(module().CurrentSection, 3);
  EXPECT_TRUE(bar().buttonObj(0).Visible());
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back(), "focus buttonObj(0)");
  EXPECT_EQ(bar().ActiveControl(), &bar().buttonObj(0));

  lines = run("sectionButton_MouseDown 0 2 0 0 0\nanswer input Fourth\naddsection_Click\n");
  ASSERT_EQ(module().SectionCount, 4);
  EXPECT_EQ(bar().ActiveControl(), &bar().sectionButton(3));
  // Cancelled, the focus stays where it was.
  run("answer input cancel\naddsection_Click\n");
  EXPECT_EQ(module().SectionCount, 4);
  EXPECT_EQ(bar().ActiveControl(), &bar().sectionButton(3));
}

TEST_F(AddAndProperties, CancellingTheChooserAddsNothing) {
  startBar();
  const auto lines = run("sectionButton_MouseDown 1 2 0 0 0\nanswer add cancel\naddbutton_Click\n");
  EXPECT_TRUE(contains(lines, "adddialog -> cancel"));
  EXPECT_EQ(module().ButtonCount, 0);
  EXPECT_EQ(readFile("Quillbay.ini").find("Button1"), std::string::npos);
}

// A menu entry's copy is named by the date of its drop: the dialog shows
// the entry's own name and the program it starts beside it.
TEST_F(AddAndProperties, ThePropertiesOfAMenuEntryCopyShowWhatItStarts) {
  if (!isDesktopEntryName("a.desktop")) GTEST_SKIP() << "menu entries are shortcuts on Linux only";
  const std::string copy = "12-13-2026 20-57-53-1.desktop";
  writeFile(copy, "[Desktop Entry]\nType=Application\nName=Sketchpad\nExec=/bin/sh -c true\n");
  writeSettings({"[Options]", "EnableSound=0", "[Buttons]",
                 "Button1=" + copy + "\xFF" + "1\xFF" + "Draws\xFF" + "Sketch\xFF"});
  run("start\nbuttonObj_MouseDown 0 2 0 0 0\n");
  const auto lines = run("answer properties cancel\nproperties_Click\n");
  EXPECT_TRUE(contains(lines, "properties \"" + copy +
                                  "\" \"Sketch\" \"Draws\" \"\" starts \"Sketchpad\" \"/bin/sh\" -> cancel"))
      << transcript();
}

TEST_F(AddAndProperties, ThePropertiesDialogShowsTheButtonAndChangesItsPath) {
  using test::transcriptText;
  const std::string editor = outside("/usr/bin/editor");
  const std::string pen = outside("/icons/pen.png");
  const std::string reader = outside("/usr/bin/reader");
  writeSettings({"[Options]", "EnableSound=0", "[Buttons]",
                 "Button1=" + editor + "\xFF" + "1\xFFOpens texts\xFF" + "Editor\xFF" + pen,
                 "Button2=" + outside("/usr/bin/viewer") + "\xFF" + "1\xFF\xFFViewer\xFF"});
  run("start\nbuttonObj_MouseDown 0 2 0 0 0\n");
  auto lines = run("answer properties " + transcriptText(editor + " --new-window") + "\nproperties_Click\n");
  EXPECT_TRUE(contains(lines, "properties " + transcriptText(editor) + " \"Editor\" \"Opens texts\" " +
                                  transcriptText(pen) + " -> " + transcriptText(editor + " --new-window")))
      << transcript();
  EXPECT_EQ(module().ButtonPath[0], editor + " --new-window");
  EXPECT_EQ(run("ini Quillbay.ini Buttons Button1\n"),
            std::vector<std::string>{
                "[Buttons] Button1 = " +
                transcriptText(editor + " --new-window\xFF" + "1\xFFOpens texts\xFF" + "Editor\xFF" + pen)});
  // A chosen icon stays; a button's own icon follows its new path.
  EXPECT_EQ(bar().buttonObj(0).Picture().source, pen);
  run("buttonObj_MouseDown 1 2 0 0 0\nanswer properties " + transcriptText(reader) + "\nproperties_Click\n");
  EXPECT_EQ(bar().buttonObj(1).Picture().source, reader);
  EXPECT_EQ(module().ButtonPath[1], reader);

  // The refusals of the text and tooltip edits.
  struct Refusal {
    std::string answer;
    const char* message; // null: nothing is said
  };
  for (const Refusal& r :
       {Refusal{"cancel", nullptr}, Refusal{"\"\"", nullptr},
        Refusal{transcriptText(outside("/usr/bin/x") + "\xFFy"),
                "msgbox \"The button cannot keep this: its path holds the byte 0xFF, which the "
                "settings file keeps between fields.\" ok \"Ostra Quillbay\" -> ok"},
        Refusal{transcriptText(" " + outside("/usr/bin/x")), ""}}) {
    SCOPED_TRACE(r.answer);
    lines = run("buttonObj_MouseDown 1 2 0 0 0\nanswer properties " + r.answer + "\nproperties_Click\n");
    EXPECT_EQ(module().ButtonPath[1], reader);
    bool said = false;
    for (const auto& line : lines) said = said || line.rfind("msgbox", 0) == 0;
    EXPECT_EQ(said, r.message != nullptr) << transcript();
    if (r.message && *r.message) {
      EXPECT_TRUE(contains(lines, r.message)) << transcript();
    }
  }
  // A pasted line break becomes a space.
  run("buttonObj_MouseDown 1 2 0 0 0\nanswer properties " + transcriptText(reader + "\n--page 2") +
      "\nproperties_Click\n");
  EXPECT_EQ(module().ButtonPath[1], reader + " --page 2");

  // Code page 1252, which Quillbay.ini is kept in on Windows, writes "\xC3\xBF"
  // (y with diaeresis) as the separator byte 0xFF: there the record would split
  // where it is read back. A UTF-8 file keeps it.
  lines = run("buttonObj_MouseDown 1 2 0 0 0\nanswer properties " + transcriptText(reader + "\xC3\xBF") +
              "\nproperties_Click\n");
#ifdef _WIN32
  EXPECT_EQ(module().ButtonPath[1], reader + " --page 2");
  EXPECT_TRUE(contains(lines, "msgbox \"The button cannot keep this: its path holds the byte 0xFF, which the "
                              "settings file keeps between fields.\" ok \"Ostra Quillbay\" -> ok"))
      << transcript();
#else
  EXPECT_EQ(module().ButtonPath[1], reader + "\xC3\xBF");
#endif
}

} // namespace
} // namespace qb::testing_support
