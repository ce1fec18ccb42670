// The button menu: editing one button's text, tooltip and icon, and
// deleting buttons.

#include <algorithm>

#include "bar_fixture.h"
#include "platform/headless/transcript.h"
#include "platform/paths.h"
#include "platform/shortcut.h"

namespace qb::testing_support {
namespace {

std::string record(const std::string& path, int section, const std::string& tip, const std::string& text,
                   const std::string& icon = "") {
  // The separator is one byte (0xFF), so the record needs no quoting; an empty icon still leaves a
  // trailing separator, e.g. record("/a", 1, "t", "x") gives "/a", sep, "1", sep, "t", sep, "x",
  // sep and nothing after it.
  const char sep = '\xFF';
  return path + sep + std::to_string(section) + sep + tip + sep + text + sep + icon;
}

// A shortcut copy as the host makes one: a desktop entry where those are
// shortcuts, a shell link elsewhere.
const bool kDesktopEntries = isDesktopEntryName("a.desktop");
// The copy's name follows the host's own rule from isDesktopEntryName, so the same tests exercise
// a desktop entry on one kind of host and a shell link on the other; startBar writes matching
// contents for whichever name is chosen.
const std::string kShortcutCopy =
    kDesktopEntries ? "3-28-1998 14-05-09-1.desktop" : "3-28-1998 14-05-09-1.lnk";
// A program-information copy sits beside the shortcut copy so the delete tests can show that
// deleting its button leaves this file on disk while the shortcut copy goes.
constexpr const char* kProgramInfoCopy = "3-28-1998 14-05-09-2.pif";

// Each test starts the bar on a known settings file, opens the right-click menu on one button slot
// and compares the saved file or the module and controls with what records() predicts.
class ButtonCommands : public BarFixture {
protected:
  // Section 1 large, 2 small, 3 text only; four buttons in section 1 (one
  // with a long text, one with a custom icon, a shortcut copy and a
  // program-information copy), one in section 2 and one in section 3.
  std::vector<std::string> records() const {
    return {record("/usr/bin/editor", 1, "Edit files", "A long button text"),
            record("/usr/bin/viewer", 1, "View", "Viewer", "/icons/custom.png"),
            record(kShortcutCopy, 1, "Shortcut", "Linked"),
            record(kProgramInfoCopy, 1, "Old", "Old program"),
            record("/usr/bin/small", 2, "Small one", "Tiny"),
            record("/usr/bin/text", 3, "Text one", "Words")};
  }

  // LastSection picks the section shown after start, which decides which buttons are laid out.
  // Records are numbered from Button1 for index 0, and both copy files are written to disk before
  // restart so icon lookups and deletions find real files.
  void startBar(int section = 1) {
    std::vector<std::string> lines = {"[Options]",      "SectionNum=3",
                                      "Section2Size=0", "Section3Size=3",
                                      "EnableSound=0",  "LastSection=" + std::to_string(section),
                                      "[Buttons]"};
    const auto all = records();
    for (std::size_t k = 0; k < all.size(); ++k)
      lines.push_back("Button" + std::to_string(k + 1) + "=" + all[k]);
    writeSettings(lines);
    writeFile(kShortcutCopy, kDesktopEntries ? "[Desktop Entry]\nType=Application\nName=Linked\nExec=true\n"
                                             : makeShellLink(pathOf("linked.exe"), "", ""));
    writeFile(kProgramInfoCopy, "pif");
    restart();
    run("start\n");
  }

  // A right press on the button, which records it for the menu.
  std::vector<std::string> menuOn(int slot) {
    // The slot is the zero-based button index, so slot 0 is the record saved as Button1; both the
    // press and the release are sent with button 2 so the handler sees a whole right click.
    return run("buttonObj_MouseDown " + std::to_string(slot) + " 2 0 0 0\nbuttonObj_MouseUp " +
               std::to_string(slot) + " 2 0 0 0\n");
  }

  // The settings file with record k replaced, as a one-record edit leaves it.
  std::string withRecord(std::string bytes, int k, const std::string& value) const {
    // k is one-based like the keys, so callers pass slot + 1.
    const std::string key = "Button" + std::to_string(k) + "=";
    const auto at = bytes.find(key);
    const auto end = bytes.find("\r\n", at);
    // Only the value between "ButtonK=" and the next CR LF is replaced, so every other byte of the
    // file stays as it was, which is what the tests compare against.
    return bytes.replace(at + key.size(), end - at - key.size(), value);
  }
};

// Each case restarts the bar, keeps the whole file, runs one command on one slot and compares the
// new file byte for byte with the old one with only that record changed, so touching, reordering
// or re-encoding any other line fails the case.
TEST_F(ButtonCommands, EachEditRewritesItsOneRecordWithAllFiveFields) {
  struct Case {
    std::string name;
    int slot;
    std::string commands;
    std::string expected; // the record afterwards
  };
  // Each case queues its answer ("answer input" or "answer file") before the click, so the reply
  // is waiting when the handler asks; cases on slot 1 prove the custom icon field survives edits
  // to the other fields.
  const std::vector<Case> cases = {
      {"text", 0, "answer input Notes\naddbuttontext_Click\n",
       record("/usr/bin/editor", 1, "Edit files", "Notes")},
      {"tooltip keeps the long text whole", 0, "answer input \"Opens the editor\"\ntooltip_Click\n",
       record("/usr/bin/editor", 1, "Opens the editor", "A long button text")},
      {"tooltip keeps the custom icon", 1, "answer input \"Shows pictures\"\ntooltip_Click\n",
       record("/usr/bin/viewer", 1, "Shows pictures", "Viewer", "/icons/custom.png")},
      {"deleted tooltip keeps the custom icon", 1, "deltip_Click\n",
       record("/usr/bin/viewer", 1, "", "Viewer", "/icons/custom.png")},
      {"deleted text", 0, "delbuttext_Click\n", record("/usr/bin/editor", 1, "Edit files", "")},
      {"reset icon", 1, "reseticon_Click\n", record("/usr/bin/viewer", 1, "View", "Viewer")},
      {"chosen icon", 0, "answer file /usr/share/icons/app.png\nicon_Click\n",
       record("/usr/bin/editor", 1, "Edit files", "A long button text", "/usr/share/icons/app.png")},
      // A pasted line break would end the record's line: it becomes a space.
      {"text pasted over two lines", 0, "answer input \"Two\\r\\nlines\"\naddbuttontext_Click\n",
       record("/usr/bin/editor", 1, "Edit files", "Two lines")},
      {"tooltip pasted over two lines", 0, "answer input \"Opens\\nthe editor\"\ntooltip_Click\n",
       record("/usr/bin/editor", 1, "Opens the editor", "A long button text")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    startBar();
    const std::string before = readFile("Quillbay.ini");
    menuOn(c.slot);
    run(c.commands);
    // Keys start at Button1 while slots start at 0, hence c.slot + 1.
    EXPECT_EQ(readFile("Quillbay.ini"), withRecord(before, c.slot + 1, c.expected));
  }
}

// The checks run right after each command without a restart, so they read the module arrays and
// the controls directly; the transcript shows the dialog prefilled with the current value before
// the "->" and the answer.
TEST_F(ButtonCommands, EditsShowOnTheButtonAtOnce) {
  startBar();
  menuOn(0);
  const auto asked = run("answer input \"New words\"\naddbuttontext_Click\n");
  EXPECT_TRUE(contains(
      asked, "input \"Enter Button Text...\" \"Button Text\" \"A long button text\" -> \"New words\""))
      << transcript();
  // ButtonText keeps the whole text; the caption is cut to nine characters, and "New words" is
  // exactly nine, so both match here.
  EXPECT_EQ(module().ButtonText[0], "New words");
  // A large button shows the first nine characters.
  EXPECT_EQ(bar().buttonObj(0).Caption(), "New words");

  const auto tip = run("answer input \"Opens the editor\"\ntooltip_Click\n");
  EXPECT_TRUE(
      contains(tip, "input \"Enter Tooltip...\" \"Button Tooltip\" \"Edit files\" -> \"Opens the editor\""));
  EXPECT_EQ(bar().buttonObj(0).ToolTipText(), "Opens the editor");

  run("delbuttext_Click\ndeltip_Click\n");
  EXPECT_EQ(module().ButtonText[0], "");
  EXPECT_EQ(bar().buttonObj(0).Caption(), "");
  EXPECT_EQ(bar().buttonObj(0).ToolTipText(), "");

  menuOn(1);
  run("reseticon_Click\n");
  EXPECT_EQ(module().ButtonIcon[1], "");
  // With no custom icon left, the picture is drawn from the button's own path.
  EXPECT_EQ(bar().buttonObj(1).Picture().source, "/usr/bin/viewer");
  run("answer file /usr/share/icons/view.svg\nicon_Click\n");
  EXPECT_EQ(module().ButtonIcon[1], "/usr/share/icons/view.svg");
  EXPECT_EQ(bar().buttonObj(1).Picture().source, "/usr/share/icons/view.svg");
}

// Slot 2 is the shortcut copy; after a chosen icon is reset, the picture comes from the copy's
// full path in the program folder (pathOf), not from the bare name stored in the record, and no
// icon stays stored.
TEST_F(ButtonCommands, ResettingTheIconOfAShortcutCopyDrawsItFromTheProgramFolder) {
  startBar();
  menuOn(2);
  run("answer file /usr/share/icons/app.png\nicon_Click\nreseticon_Click\n");
  EXPECT_EQ(bar().buttonObj(2).Picture().source, pathOf(kShortcutCopy));
  EXPECT_EQ(module().ButtonIcon[2], "");
}

// startBar(3) shows section 3, whose only button is slot 5; the chosen icon is kept in ButtonIcon
// while the text-only button shows no picture, so it can show once the section takes pictures
// again.
TEST_F(ButtonCommands, ATextOnlyButtonKeepsNoPictureWhenItsIconChanges) {
  startBar(3);
  menuOn(5);
  run("answer file /usr/share/icons/app.png\nicon_Click\n");
  EXPECT_EQ(module().ButtonIcon[5], "/usr/share/icons/app.png");
  EXPECT_TRUE(bar().buttonObj(5).Picture().empty());
  run("reseticon_Click\n");
  EXPECT_TRUE(bar().buttonObj(5).Picture().empty());
  // The icon shows when the section takes pictures again.
  run("answer file /usr/share/icons/app.png\nicon_Click\ncall SetSectionSize 2 -1\n");
  EXPECT_EQ(bar().buttonObj(5).Picture().source, "/usr/share/icons/app.png");
}

// Slot 1 has a custom icon and its own tooltip and text, so a wrong write to any field would show;
// the last command clicks without queuing any file answer first.
TEST_F(ButtonCommands, CancelAndEmptyAnswersChangeNothing) {
  for (const std::string commands :
       {"answer input cancel\naddbuttontext_Click\n", "answer input \"\"\naddbuttontext_Click\n",
        "answer input cancel\ntooltip_Click\n", "answer input \"\"\ntooltip_Click\n",
        "answer file cancel\nicon_Click\n", "icon_Click\n"}) {
    SCOPED_TRACE(commands);
    startBar();
    const std::string before = readFile("Quillbay.ini");
    menuOn(1);
    run(commands);
    EXPECT_EQ(readFile("Quillbay.ini"), before);
    EXPECT_EQ(module().ButtonText[1], "Viewer");
    EXPECT_EQ(module().ButtonIcon[1], "/icons/custom.png");
    EXPECT_EQ(bar().buttonObj(1).ToolTipText(), "View");
    EXPECT_EQ(bar().buttonObj(1).Picture().source, "/icons/custom.png");
  }
}

// Each refused value could not be kept in the file: a line break in an icon name would end the
// record's line, and 600 characters exceed the 511 bytes the message names.
TEST_F(ButtonCommands, WhatTheFileCannotKeepIsRefusedWithAMessageAndChangesNothing) {
  const std::string longText(600, 'x');
  struct Case {
    const char* what;
    std::string commands;
    const char* reason;
  };
  for (const Case& c : {
           Case{"an icon whose name holds a line break",
                "answer file \"/icons/two\\nlines.png\"\nicon_Click\n", "line break"},
           Case{"a text longer than a record", "answer input " + longText + "\naddbuttontext_Click\n",
                "its text is too long: the settings file keeps 511 bytes"},
           Case{"a tooltip longer than a record", "answer input " + longText + "\ntooltip_Click\n",
                "its tooltip is too long: the settings file keeps 511 bytes"},
       }) {
    SCOPED_TRACE(c.what);
    startBar();
    const std::string before = readFile("Quillbay.ini");
    menuOn(1);
    const auto lines = run(c.commands);
    EXPECT_EQ(readFile("Quillbay.ini"), before);
    EXPECT_EQ(module().ButtonText[1], "Viewer");
    EXPECT_EQ(module().ButtonIcon[1], "/icons/custom.png");
    EXPECT_EQ(bar().buttonObj(1).ToolTipText(), "View");
    // rfind with position 0 matches only at the start, so this is a starts-with test on the
    // message prefix plus a search for the case's reason.
    const bool said = std::any_of(lines.begin(), lines.end(), [&](const std::string& line) {
      return line.rfind("msgbox \"The button cannot keep this: ", 0) == 0 &&
             line.find(c.reason) != std::string::npos;
    });
    EXPECT_TRUE(said);
  }
}

TEST_F(ButtonCommands, TextNeedsASectionThatShowsText) {
  struct Case {
    int section;
    int slot;
    bool asks;
  };
  // Slots 0, 4 and 5 are the first buttons of sections 1, 2 and 3 in records(); only section 2,
  // written with Section2Size=0, refuses, and exactly one of asking or showing the message must
  // happen.
  for (const Case& c : {Case{1, 0, true}, Case{2, 4, false}, Case{3, 5, true}}) {
    SCOPED_TRACE(c.section);
    startBar(c.section);
    menuOn(c.slot);
    const auto lines = run("answer input Renamed\naddbuttontext_Click\n");
    const bool asked =
        std::any_of(lines.begin(), lines.end(), [](const auto& l) { return l.rfind("input", 0) == 0; });
    EXPECT_EQ(asked, c.asks) << transcript();
    EXPECT_EQ(contains(lines, "msgbox \"This section must be using large buttons to add text...\" ok "
                              "\"Ostra Quillbay\" -> ok"),
              !c.asks);
  }
}

TEST_F(ButtonCommands, DeletingAButtonRemovesOnlyAShortcutCopy) {
  struct Case {
    int slot;
    std::string copy;
    bool copyRemains;
  };
  // Slot 2 holds the shortcut copy, whose file is removed with the button; slot 3 holds the
  // program-information copy, whose file stays.
  for (const Case& c : {Case{2, kShortcutCopy, false}, Case{3, kProgramInfoCopy, true}}) {
    SCOPED_TRACE(c.copy);
    startBar();
    menuOn(c.slot);
    run("delete_Click\n");
    EXPECT_EQ(std::filesystem::exists(pathOf(c.copy)), c.copyRemains);
    Module1& m = module();
    EXPECT_EQ(m.ButtonCount, 5);
    // The list is written again without a gap and read back.
    const auto all = records();
    std::vector<std::string> expected;
    // The expected list is records() without the deleted index, so each later record moves up one
    // key; each is read back with the ini command and matched in its quoted form.
    for (std::size_t k = 0; k < all.size(); ++k) {
      if (static_cast<int>(k) != c.slot) expected.push_back(all[k]);
    }
    for (std::size_t k = 0; k < expected.size(); ++k) {
      const auto lines = run("ini Quillbay.ini Buttons Button" + std::to_string(k + 1) + "\n");
      ASSERT_EQ(lines.size(), 1u);
      EXPECT_NE(lines[0].find(quoteText(expected[k])), std::string::npos) << lines[0];
    }
    // With five buttons left, Button6 reads back empty.
    EXPECT_EQ(run("ini Quillbay.ini Buttons Button6\n"),
              std::vector<std::string>{"[Buttons] Button6 = \"\""});
    // The next button moved up into the slot.
    EXPECT_EQ(m.ButtonText[static_cast<std::size_t>(c.slot)], c.slot == 2 ? "Old program" : "Tiny");
  }
}

TEST_F(ButtonCommands, DeleteAllAsksFirst) {
  startBar();
  const std::string before = readFile("Quillbay.ini");
  menuOn(0);
  // A "no" answer must leave the file, the count of 6 and the shortcut copy as they were.
  const auto refused = run("answer msgbox no\ndeleteall_Click\n");
  EXPECT_TRUE(
      contains(refused, "msgbox \"Delete All Buttons in this Section?\" yesno \"Confirmation\" -> no"))
      << transcript();
  EXPECT_EQ(readFile("Quillbay.ini"), before);
  EXPECT_EQ(module().ButtonCount, 6);
  EXPECT_TRUE(std::filesystem::exists(pathOf(kShortcutCopy)));

  run("answer msgbox yes\ndeleteall_Click\n");
  Module1& m = module();
  // "yes" deletes the four buttons of section 1, the section shown, so the section 2 and section 3
  // buttons move up to slots 0 and 1, count 6 becomes 2, and Button1 now holds records()[4].
  EXPECT_EQ(m.ButtonCount, 2);
  EXPECT_EQ(m.ButtonPath[0], "/usr/bin/small");
  EXPECT_EQ(m.ButtonPath[1], "/usr/bin/text");
  EXPECT_FALSE(std::filesystem::exists(pathOf(kShortcutCopy)));
  EXPECT_TRUE(std::filesystem::exists(pathOf(kProgramInfoCopy)));
  // None of the six controls stays visible: the deleted ones are gone and the two left belong to
  // sections not shown.
  for (int slot = 0; slot < 6; ++slot) EXPECT_FALSE(bar().buttonObj(slot).Visible()) << slot;
  EXPECT_EQ(run("ini Quillbay.ini Buttons Button1\n"),
            std::vector<std::string>{"[Buttons] Button1 = " + quoteText(records()[4])});
}

// MenuIndex 6 is one past the last slot of six buttons (0 to 5); every menu command is run with
// it, including delete, and the file and count must stay unchanged.
TEST_F(ButtonCommands, AMenuIndexWithoutALiveButtonChangesNothing) {
  startBar();
  const std::string before = readFile("Quillbay.ini");
  run("set MenuIndex 6\nanswer input x\naddbuttontext_Click\nanswer input y\ntooltip_Click\ndeltip_Click\n"
      "delbuttext_Click\nreseticon_Click\nanswer file /a.png\nicon_Click\ndelete_Click\n");
  EXPECT_EQ(readFile("Quillbay.ini"), before);
  EXPECT_EQ(module().ButtonCount, 6);
}

} // namespace
} // namespace qb::testing_support
