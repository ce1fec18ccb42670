// Clicks on buttons.

#include <iterator>

#include "launch_fixture.h"

namespace qb::testing_support {
namespace {

// Each case starts a fresh bar whose one button stores the case's path, then clicks it once. The
// check is that the transcript holds the launch line for that path: a program goes to
// shellexecute, and a document or folder goes to opendocument.
TEST_F(Launch, ClickPaths) {
  struct Case {
    std::string name;
    std::string stored;   // as inFolder reads it, with "<edit>" for the folder's program
    std::string expected; // as lineOf reads it
    // Defaults to Both, so most cases run on every host. The two desktop-entry cases use the
    // complementary values, so runsHere lets exactly one of them run on any host.
    Hosts hosts = Hosts::Both;
  };
  // A program always starts with its own folder, tools/, as the working folder. Relative names
  // resolve inside the program folder. "sh -c true" names no file there and is handed whole to
  // opendocument rather than searched for as a command.
  const std::vector<Case> cases = {
      {"program with its working folder", "<f>/<edit>",
       "shellexecute desktop {open} {<f>/<edit>} {} {<f>/tools/} 1"},
      {"exe by name", "<f>/tools/Setup.EXE",
       "shellexecute desktop {open} {<f>/tools/Setup.EXE} {} {<f>/tools/} 1"},
      {"document", "<f>/notes.txt", "opendocument {<f>/notes.txt}"},
      {"folder", "<f>/target folder", "opendocument {<f>/target folder}"},
      {"relative name in the program folder", "notes.txt", "opendocument {<f>/notes.txt}"},
      {"pif goes to the opener", "old.pif", "opendocument {<f>/old.pif}"},
      {"desktop entry starts as the desktop starts it", "tool.desktop", "startentry {<f>/tool.desktop} {}",
       Hosts::WithDesktopEntries},
      {"desktop entry is a document where it is no shortcut", "tool.desktop",
       "opendocument {<f>/tool.desktop}", Hosts::WithoutDesktopEntries},
      {"program with the arguments the user gave it", "<f>/<edit> --new-window  a.txt",
       "shellexecute desktop {open} {<f>/<edit>} {--new-window  a.txt} {<f>/tools/} 1"},
      {"a word of a missing path is no program", "<f>/notes.txt more", "opendocument {<f>/notes.txt more}"},
      {"a relative program names one in the program folder", "<edit> --new-window",
       "shellexecute desktop {open} {<f>/<edit>} {--new-window} {<f>/tools/} 1"},
      {"a bare command is never looked up", "sh -c true", "opendocument {<f>/sh -c true}"},
  };
  // Cases share one fixture, so each iteration closes the bar and then tears down and sets up
  // again. Without that, the next case would find the previous case's settings and files.
  for (const Case& c : cases) {
    if (!runsHere(c.hosts)) continue;
    SCOPED_TRACE(c.name);
    startWithButton(inFolder(withEdit(c.stored)));
    const auto lines = click();
    // contains, not equality, because a click also emits cue, focus and other lines around the
    // launch line.
    EXPECT_TRUE(contains(lines, lineOf(withEdit(c.expected)))) << transcript();
    run("close\n");
    TearDown();
    SetUp();
  }
}

// A program path with arguments names no file: its button shows the
// program's icon, not an empty one.
TEST_F(Launch, AProgramWithArgumentsShowsTheProgramsIcon) {
  // The stored text has a double space and two arguments after the program. The button's picture
  // must come from the program path alone, not from the whole stored text.
  startWithButton(inFolder(withEdit("<f>/<edit> --new-window  a.txt")));
  EXPECT_EQ(bar().buttonObj(0).Picture().source, inFolder(withEdit("<f>/<edit>")));
}

// A menu entry's own actions head its button's menu and start through the
// desktop's launching; another button's menu shows none.
TEST_F(Launch, AMenuEntrysOwnActionsAreInItsButtonsMenu) {
  // isDesktopEntryName("a.desktop") is the same host test runsHere uses for desktop-entry cases.
  if (!isDesktopEntryName("a.desktop")) GTEST_SKIP() << "menu entries are shortcuts on Linux only";
  // The entry declares two actions. The first has an ampersand in its name so the test can check
  // how the menu caption carries it.
  writeFile("tool.desktop",
            "[Desktop Entry]\nType=Application\nName=Tool\nExec=/bin/true\n"
            "Actions=window;private;\n[Desktop Action window]\nName=New &Window\n"
            "Exec=/bin/true --new\n[Desktop Action private]\nName=Private\nExec=/bin/true -p\n");
  // The settings are written directly rather than through startWithButton, so only tool.desktop
  // and notes.txt are given as buttons.
  writeSettings({"[Buttons]",
                 "Button1=tool.desktop\xFF"
                 "1\xFF\xFF\xFF",
                 "Button2=notes.txt\xFF"
                 "1\xFF\xFF\xFF"});
  // Mouse button 2 is the right press, which opens the button menu for button 0.
  run("start\nbuttonObj_MouseDown 0 2 0 0 0\n");
  // A hidden slot reads as "<hidden>", so visible and hidden slots compare as one string.
  const auto shown = [this](int action) {
    const Control& item = bar().control("entryAction", action);
    return item.Visible() ? item.Caption() : std::string("<hidden>");
  };
  // The entry's "&" comes doubled in the caption.
  EXPECT_EQ(shown(0), "New &&Window");
  EXPECT_EQ(shown(1), "Private");
  // Slot 2 stays hidden because the entry declares only two actions.
  EXPECT_EQ(shown(2), "<hidden>");
  EXPECT_TRUE(bar().control("entryActionsEnd").Visible());
  // Item 1 is "Private", so its click starts that action of the entry through startaction.
  EXPECT_TRUE(contains(run("entryAction_Click 1\n"), lineOf("startaction {<f>/tool.desktop} {private}")))
      << transcript();

  // A right press on the document button must hide every action slot and the separator that ends
  // them.
  run("buttonObj_MouseDown 1 2 0 0 0\n");
  EXPECT_EQ(shown(0), "<hidden>");
  EXPECT_FALSE(bar().control("entryActionsEnd").Visible());
}

// The lnk script line gives the shortcut its target, working folder and arguments. The start must
// use those instead of the program folder.
TEST_F(Launch, ARelativeShortcutOpensItsTargetWithItsOwnArgumentsAndFolder) {
  startWithButton("3-28-1998 14-05-09-1.lnk");
  run("lnk \"3-28-1998 14-05-09-1.lnk\" /usr/bin/gimp /home/u \"--new-window\"\n");
  const auto lines = click();
  EXPECT_TRUE(
      contains(lines, "shellexecute desktop \"open\" \"/usr/bin/gimp\" \"--new-window\" \"/home/u\" 1"))
      << transcript();
}

// A start that comes to nothing shows one message naming the button as the
// user sees it and the platform's reason, and a failed click says what to do
// about the button; a reason the platform has shown itself is not repeated.
TEST_F(Launch, AFailedStartSaysWhatAndWhy) {
  struct Case {
    std::string name;
    std::string setup;  // script lines before the click or drop, as writtenInFolder reads them
    std::string stored; // as inFolder reads it, with "<edit>" for the folder's program
    // A drop line here takes the drop path, which makes failureMessage build the shorter dropped
    // form.
    std::string action; // empty for a click
    std::string button; // the name the message gives the button
    std::string reason; // as the platform gave it
  };
  // Reasons from the platform gain a final full stop only when they lack one. "Permission denied"
  // becomes "Permission denied.", while "No application for folders." keeps its single stop. The
  // argument-limit drop answers twice because the fallback start fails as well, yet only one
  // message may appear. The missing shortcut copy has no setup and takes the host's own
  // missing-file text.
  const std::vector<Case> cases = {
      {"a missing program", "answer start \"No such file or directory\"\n", "<f>/<edit>", "", editName(),
       "No such file or directory."},
      {"a file that is not executable", "answer start \"Permission denied\"\n", "<f>/notes.txt", "",
       "notes.txt", "Permission denied."},
      {"a document with no application",
       "answer start \"No application is registered as handling this file\"\n", "<f>/notes.txt", "",
       "notes.txt", "No application is registered as handling this file."},
      {"a folder without a file manager", "answer start \"No application for folders.\"\n",
       "<f>/target folder", "", "target folder", "No application for folders."},
      {"a desktop entry that cannot start", "answer start \"The desktop entry has no Exec line\"\n",
       "tool.desktop", "", "tool.desktop", "The desktop entry has no Exec line."},
      {"a shortcut's target", "lnk prog.lnk \"<f>/opt/gone\"\nanswer start \"No such file or directory\"\n",
       "prog.lnk", "", "prog.lnk", "No such file or directory."},
      {"a damaged shortcut copy", "file broken.lnk \"L\\x00\\x00\\x00\\x01\\x14\\x02\"\n", "broken.lnk", "",
       "broken.lnk", "The shortcut cannot be read: it is damaged or incomplete."},
      {"a missing shortcut copy", "", "gone.lnk", "", "gone.lnk", missingFileReason()},
      {"files beyond the argument limit",
       "answer start \"Argument list too long\"\nanswer start \"Argument list too long\"\n", "<f>/<edit>",
       "drop buttonObj(0) c.txt\n", editName(), "Argument list too long."},
      {"files a desktop entry cannot take", "answer start \"A link opens its address and takes no files\"\n",
       "tool.desktop", "drop buttonObj(0) c.txt\n", "tool.desktop",
       "A link opens its address and takes no files."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    startWithButton(inFolder(withEdit(c.stored)));
    // writtenInFolder fills the folder into the setup script before it runs, as the "<f>/opt/gone"
    // target needs.
    run(writtenInFolder(c.setup));
    const auto lines = c.action.empty() ? click() : run(c.action);
    // The message is built with the same helper that describes the click and drop forms, then
    // written as the transcript shows it.
    const std::string message = "msgbox " +
                                test::transcriptText(failureMessage(c.button, c.reason, !c.action.empty())) +
                                " ok \"Ostra Quillbay\" -> ok";
    // Exactly one msgbox line: a failure is told once, even when two starts failed for one drop.
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& line) { return line.rfind("msgbox", 0) == 0; }),
              1)
        << transcript();
    EXPECT_TRUE(contains(lines, message)) << message << "\n" << transcript();
    // Same reset as in ClickPaths, so every case begins from an empty program folder.
    run("close\n");
    TearDown();
    SetUp();
  }
}

// A button is named by what the user sees on it, never by the dated name of
// the bar's own copy of a menu entry.
TEST_F(Launch, AFailedStartNamesTheButtonByItsCaption) {
  if (!isDesktopEntryName("a.desktop")) GTEST_SKIP() << "menu entries are shortcuts on Linux only";
  // The stored file name differs from what the button shows. The failure message must name the
  // button "Sketchpad", after its caption.
  writeSettings({"[Buttons]", "Button1=12-13-2026 20-57-53-1.desktop\xFF"
                              "1\xFF"
                              "Sketchpad\xFF"
                              "Sketchpad\xFF"});
  run("start\nanswer start \"The program /usr/bin/sketchpad is not installed\"\n");
  const auto lines = click();
  EXPECT_TRUE(
      contains(lines, "msgbox " +
                          test::transcriptText(failureMessage(
                              "Sketchpad", "The program /usr/bin/sketchpad is not installed.", false)) +
                          " ok \"Ostra Quillbay\" -> ok"))
      << transcript();
}

// However a shortcut copy is cut short, a click starts its target or says
// that the shortcut cannot be read; it never hands the broken file on.
TEST_F(Launch, EveryTruncationOfAShortcutCopyStartsOrSaysItCannotBeRead) {
  // The arguments mix an apostrophe and a double-quoted path with backslashes, so both the Windows
  // splitting and the shell quoting are exercised.
  const std::string arguments = "--name=O'Brien \"C:\\Temp\\x.txt\"";
  const std::string link =
      makeShellLink(inFolder("<f>/tools/editor"), inFolder("<f>/home"), arguments, "Editor", "ed.png");
  // This is a prefix without arguments, so it matches a start of the editor whatever arguments a
  // cut copy still yields.
  const std::string started = lineOf("shellexecute desktop {open} {<f>/tools/editor}");
  const std::string unreadable =
      "msgbox " +
      test::transcriptText(
          failureMessage("copy.lnk", "The shortcut cannot be read: it is damaged or incomplete.", false)) +
      " ok \"Ostra Quillbay\" -> ok";
  startWithButton("copy.lnk");
  // Every cut from 0 bytes up to one short of the whole; the whole file is checked after the loop.
  for (std::size_t length = 0; length < link.size(); ++length) {
    writeFile("copy.lnk", link.substr(0, length));
    int starts = 0, told = 0;
    for (const auto& line : click()) {
      // A cut copy must never reach opendocument, which would hand the broken file to an opener.
      EXPECT_EQ(line.rfind("opendocument", 0), std::string::npos) << length << ": " << line;
      starts += line.rfind(started, 0) == 0;
      told += line == unreadable;
    }
    // Each cut gives exactly one outcome: the target starts, or the unreadable message shows;
    // never both, never neither.
    EXPECT_EQ(starts + told, 1) << "cut at " << length;
  }
  // Whole, it starts its target with its arguments: as written where Windows
  // hands them on, as the shell words of the same words elsewhere.
  std::string passed;
  // The words are split by Windows rules and each is quoted for the shell, joined by single
  // spaces. On Windows the raw text replaces the result.
  for (const std::string& word : splitWindowsArguments(arguments))
    passed += (passed.empty() ? "" : " ") + quoteArgument(word);
  if (kHostPathRules == PathRules::Windows) passed = arguments;
  writeFile("copy.lnk", link);
  EXPECT_TRUE(contains(click(), started + " " + test::transcriptText(passed) + " " +
                                    test::transcriptText(inFolder("<f>/home")) + " 1"))
      << transcript();
}

// The "reported" answer marks a failure the platform has already shown, so the click must add no
// msgbox.
TEST_F(Launch, AFailureThePlatformHasShownIsNotShownAgain) {
  startWithButton(folder() + "/notes.txt");
  run("answer start \"Windows cannot find it\" reported\n");
  for (const auto& line : click()) EXPECT_EQ(line.rfind("msgbox", 0), std::string::npos) << line;
}

// Only one failing answer is scripted, so the fallback through Form1 starts the program with the
// quoted dropped file and the program folder as working folder. The case at 188 with two answers
// shows the failure instead.
TEST_F(Launch, ADropThatStartsOnTheFallbackShowsNothing) {
  startWithButton(inFolder(withEdit("<f>/<edit>")));
  const auto lines = run("answer start \"Argument list too long\"\ndrop buttonObj(0) c.txt\n");
  EXPECT_TRUE(contains(lines, "shellexecute Form1 \"open\" " + writtenPathOf(withEdit("<edit>")) + " " +
                                  test::transcriptText(quoteArgument(pathOf("c.txt"))) + " " +
                                  test::transcriptText(folder()) + " 1"))
      << transcript();
  for (const auto& line : lines) EXPECT_EQ(line.rfind("msgbox", 0), std::string::npos) << line;
}

// Press and release each play their own cue, press first. After the release the focus goes to the
// hider and ButtonDown is cleared.
TEST_F(Launch, PressAndReleasePlayTheirCuesToTheEnd) {
  startWithButton("/bin/true");
  const auto lines = click();
  const auto down = std::find(lines.begin(), lines.end(), "sound " + writtenPathOf("clickdown.wav") + " 0");
  const auto up = std::find(lines.begin(), lines.end(), "sound " + writtenPathOf("clickup.wav") + " 0");
  ASSERT_NE(down, lines.end()) << transcript();
  ASSERT_NE(up, lines.end());
  EXPECT_LT(down, up);
  EXPECT_TRUE(contains(lines, "focus hider"));
  EXPECT_FALSE(module().ButtonDown);
}

// A left click first, so the right press follows a completed launch.
TEST_F(Launch, ARightPressPopsTheMenuAndItsReleaseNeverLaunches) {
  startWithButton("/bin/true");
  const auto lines = click();
  (void)lines;
  const auto right = run("buttonObj_MouseDown 0 2 0 0 0\nbuttonObj_MouseUp 0 2 0 0 0\n");
  EXPECT_TRUE(contains(right, "popup buttonMenu")) << transcript();
  for (const auto& line : right) EXPECT_EQ(line.rfind("shellexecute", 0), std::string::npos) << line;
  // MenuIndex is checked as 0 after the right press on button 0.
  EXPECT_EQ(module().MenuIndex, 0);
}

// With no press recorded, a release yields no transcript lines at all.
TEST_F(Launch, AReleaseWithoutAPressDoesNothing) {
  startWithButton("/bin/true");
  const auto lines = run("buttonObj_MouseUp 0 1 0 0 0\n");
  EXPECT_TRUE(lines.empty()) << transcript();
}

// The button sits in section 2 of 3 and home is section 1. Shift 2 (Control alone) stays at 2,
// while 0 and 3 return to 1. A home of 0 or 9, outside 1 to 3, also lands on 1, and 0 is stored
// back as 1.
TEST_F(Launch, ReturnToTheHomeSectionUnlessControlAlone) {
  struct Case {
    std::string shift;
    std::string homeSection;
    int current;
  };
  for (const Case& c :
       {Case{"0", "1", 1}, Case{"2", "1", 2}, Case{"3", "1", 1}, Case{"0", "0", 1}, Case{"0", "9", 1}}) {
    SCOPED_TRACE(c.shift + " home " + c.homeSection);
    startWithButton("/bin/true", {"SectionNum=3", "LastSection=2", "HomeSection=" + c.homeSection});
    run("set ButtonSection(0) 2\n");
    click(c.shift);
    EXPECT_EQ(module().CurrentSection, c.current);
    if (c.homeSection == "0") {
      EXPECT_EQ(module().HomeSection, 1);
    }
    run("close\n");
    TearDown();
    SetUp();
  }
}

// With Control held (shift 2) the bar hides without shading. After it is made visible again, a
// plain click hides and shades it.
TEST_F(Launch, HideAndShadeAfterUse) {
  startWithButton("/bin/true", {"EnableHide=1", "EnableShade=1"});
  click("2");
  EXPECT_FALSE(bar().Visible());
  EXPECT_EQ(module().WindowShade, 0);
  run("set Form1.Visible True\n");
  click("0");
  EXPECT_FALSE(bar().Visible());
  EXPECT_EQ(module().WindowShade, 1);
}

// What a button stands for starts before the bar hides, so that the hiding
// does not wait in the click's time; a failure is told once the bar has
// gone. A shade, which runs the event loop and keeps the keyboard for the
// bar meanwhile, still comes first.
TEST_F(Launch, AClickStartsBeforeTheBarHidesAndTellsAFailureAfter) {
  // All four pairings of shade on or off with the start succeeding or failing.
  struct Case {
    std::string shade;  // the option
    std::string answer; // the platform's answer to the start: none (it starts), or a failure
  };
  const std::string failure = "answer start \"Argument list too long\"\n";
  for (const Case& c : {Case{"EnableShade=0", ""}, Case{"EnableShade=0", failure}, Case{"EnableShade=1", ""},
                        Case{"EnableShade=1", failure}}) {
    SCOPED_TRACE(c.shade + " " + c.answer);
    startWithButton("notes.txt", {"EnableHide=1", c.shade});
    run(c.answer);
    const auto lines = click();
    const auto starts = [](const std::string& prefix) {
      return [prefix](const std::string& line) { return line.rfind(prefix, 0) == 0; };
    };
    const auto start = std::find_if(lines.begin(), lines.end(), starts("opendocument"));
    const auto hide = std::find(lines.begin(), lines.end(), "hide Form1");
    const auto message = std::find_if(lines.begin(), lines.end(), starts("msgbox"));
    // The search runs from the end because the hiding and the shade each give the keyboard back.
    // The last release marks where the shade ended.
    const auto lastRelease = std::find(lines.rbegin(), lines.rend(), "release focus Form1");
    ASSERT_NE(start, lines.end()) << transcript();
    ASSERT_NE(hide, lines.end()) << transcript();
    ASSERT_NE(lastRelease, lines.rend()) << transcript();
    // The shade ends giving the keyboard back, after the hiding gave it back.
    const auto shadeEnd = std::prev(lastRelease.base());
    // With the shade, hiding, the shade's end and the start come in that order. Without it, the
    // start comes before the hiding.
    if (c.shade == "EnableShade=1") {
      EXPECT_EQ(module().WindowShade, 1);
      ASSERT_LT(hide, shadeEnd) << transcript();
      EXPECT_LT(shadeEnd, start) << transcript();
    } else {
      EXPECT_LT(start, hide) << transcript();
    }
    if (c.answer.empty()) {
      EXPECT_EQ(message, lines.end()) << transcript();
    } else {
      ASSERT_NE(message, lines.end()) << transcript();
      // std::max picks whichever of the hiding and the shade's end comes later, so the message
      // follows both.
      EXPECT_LT(std::max(hide, shadeEnd), message) << transcript();
    }
    run("close\n");
    TearDown();
    SetUp();
  }
}

// While ShadeBusy is set, a press and release produce nothing and leave ButtonDown false.
TEST_F(Launch, AClickWhileTheShadeRunsDoesNothing) {
  startWithButton("/bin/true");
  const auto lines = run("set ShadeBusy 1\nbuttonObj_MouseDown 0 1 0 0 0\nbuttonObj_MouseUp 0 1 0 0 0\n");
  EXPECT_TRUE(lines.empty()) << transcript();
  EXPECT_FALSE(module().ButtonDown);
}

// There are 22 items. Indices 0 to 7 are action slots and 8 is their separator, all hidden for a
// program button; everything from 9 on is visible.
TEST_F(Launch, TheButtonMenuHoldsItsItemsInOrder) {
  startWithButton("/bin/true");
  // A menu entry's own actions come first; a button of a program shows none.
  const char* expected[][2] = {{"entryAction", ""},
                               {"entryAction", ""},
                               {"entryAction", ""},
                               {"entryAction", ""},
                               {"entryAction", ""},
                               {"entryAction", ""},
                               {"entryAction", ""},
                               {"entryAction", ""},
                               {"entryActionsEnd", "-"},
                               {"addbuttontext", "Add/Edit &Button Text"},
                               {"tooltip", "Add/Edit &Tooltip"},
                               {"l1", "-"},
                               {"reseticon", "&Reset to Default Icon"},
                               {"icon", "Choose Different &Icon"},
                               {"bFont", "&Font for all buttons"},
                               {"l2", "-"},
                               {"deleteall", "Delete &All in section"},
                               {"delete", "&Delete Button"},
                               {"deltip", "D&elete Tooltip"},
                               {"delbuttext", "Delete B&utton text"},
                               {"l3", "-"},
                               {"properties", "&Properties\u2026"}};
  EXPECT_EQ(bar().buttonMenu().Caption(), "&Button Menu");
  const auto& items = bar().buttonMenu().items();
  // ASSERT stops the test before the loop could index past expected when the counts differ.
  ASSERT_EQ(items.size(), std::size(expected));
  for (std::size_t i = 0; i < items.size(); ++i) {
    EXPECT_EQ(items[i]->name(), expected[i][0]);
    EXPECT_EQ(items[i]->Caption(), expected[i][1]);
    EXPECT_EQ(items[i]->Visible(), i > 8) << i;
  }
}

} // namespace
} // namespace qb::testing_support
