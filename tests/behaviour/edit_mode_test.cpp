// Edit mode: buttons dragged within their section and onto other sections,
// sections dragged to another place, and when the moves reach the file.

#include <algorithm>
#include <map>

#include "bar_fixture.h"

namespace qb::testing_support {
namespace {

using EditMode = BarFixture;

// Builds one [Buttons] record from `text`: path "/bin/"+text, the section, tooltip "tip "+text and
// caption text, each followed by \xFF. The checks below read every part back through these
// patterns.
std::string record(const std::string& text, int section) {
  return "/bin/" + text + "\xFF" + std::to_string(section) + "\xFF" + "tip " + text + "\xFF" + text + "\xFF";
}

// Sections A and B with the slots A1 B1 A2 A3, A shown.
std::vector<std::string> interleavedBar() {
  // Section B's button sits between A's slots. With A shown, slot 1 is hidden, and moves within A
  // must skip it.
  return {"[Options]",
          "EnableSound=0",
          "SectionNum=2",
          "Section1Name=A",
          "Section2Name=B",
          "[Buttons]",
          "Button1=" + record("A1", 1),
          "Button2=" + record("B1", 2),
          "Button3=" + record("A2", 1),
          "Button4=" + record("A3", 1)};
}

// Four sections, each with its size, colour and one or two buttons.
std::vector<std::string> fourSections() {
  // Each section has its own size and colour, so after a move every value can be traced back to
  // its section by name. Only One holds two buttons ("one" and "uno"), so the order of buttons
  // within a section is checked too.
  return {"[Options]",
          "EnableSound=0",
          "EnableColors=1",
          "SectionNum=4",
          "Section1Name=One",
          "Section1Size=-1",
          "Section2Name=Two",
          "Section2Size=0",
          "Section3Name=Three",
          "Section3Size=2",
          "Section4Name=Four",
          "Section4Size=3",
          "[Sections]",
          "Color1=1",
          "Color2=2",
          "Color3=3",
          "Color4=4",
          "[Buttons]",
          "Button1=" + record("one", 1),
          "Button2=" + record("two", 2),
          "Button3=" + record("three", 3),
          "Button4=" + record("four", 4),
          "Button5=" + record("uno", 1)};
}

// Every slot up to ButtonCount, hidden ones included, so moves between sections show in slot
// order.
std::vector<std::string> slotTexts(Module1& m) {
  std::vector<std::string> texts;
  for (int s = 0; s < m.ButtonCount; ++s) texts.push_back(m.ButtonText[static_cast<std::size_t>(s)]);
  return texts;
}

// The texts of the buttons shown, in slot order.
std::vector<std::string> shownTexts(Module1& m) {
  std::vector<std::string> texts;
  for (int s = 0; s < m.ButtonCount; ++s) {
    if (m.form1().buttonObj(s).Visible()) texts.push_back(m.ButtonText[static_cast<std::size_t>(s)]);
  }
  return texts;
}

// Turning edit mode on sets DragMode 1 on the first 200 buttons and on 12 section buttons.
// buttonObj(200) stays 0, which bounds the loop. Turning it off puts all of them back to 0.
TEST_F(EditMode, TheButtonTogglesDragModeAndTheCaption) {
  writeSettings(interleavedBar());
  run("start\nset EnableSound 1\n");
  const auto on = run("reOrgBut_Click\n");
  EXPECT_TRUE(contains(on, cueLine("bleep.wav"))) << transcript();
  EXPECT_TRUE(contains(on, "focus hider"));
  Module1& m = module();
  EXPECT_TRUE(m.EditMode);
  EXPECT_EQ(bar().reOrgBut().Caption(), "E");
  for (int i = 0; i < 200; ++i) EXPECT_EQ(bar().buttonObj(i).DragMode(), 1) << i;
  for (int i = 0; i < 12; ++i) EXPECT_EQ(bar().sectionButton(i).DragMode(), 1) << i;
  EXPECT_EQ(bar().buttonObj(200).DragMode(), 0);
  // Reading through the script gives the same state as reading the controls.
  EXPECT_EQ(run("get buttonObj(3).DragMode\nget EditMode\n"),
            (std::vector<std::string>{"buttonObj(3).DragMode = 1", "EditMode = True"}));

  run("reOrgBut_Click\n");
  EXPECT_FALSE(m.EditMode);
  EXPECT_EQ(bar().reOrgBut().Caption(), " ");
  for (int i = 0; i < 200; ++i) EXPECT_EQ(bar().buttonObj(i).DragMode(), 0) << i;
  for (int i = 0; i < 12; ++i) EXPECT_EQ(bar().sectionButton(i).DragMode(), 0) << i;
}

// With ShadeBusy set, the click leaves edit mode off and the drag mode unchanged.
TEST_F(EditMode, NothingHappensWhileTheShadeRuns) {
  run("start\nset ShadeBusy 1\nreOrgBut_Click\n");
  EXPECT_FALSE(module().EditMode);
  EXPECT_EQ(bar().buttonObj(0).DragMode(), 0);
}

// Only section A's slots 0, 2 and 3 rotate; B1 stays in slot 1. For example, dropping slot 3 on
// slot 0 takes A3 out and puts it in slot 0, so A1 and A2 shift into slots 2 and 3. Dropping slot
// 0 on slot 3 sends A1 last, and A2 and A3 move up. A drop on itself changes no slot, yet
// ButtonsMoved is still expected to be true.
TEST_F(EditMode, AButtonDroppedOnAnotherRotatesOnlyItsSectionsSlots) {
  struct Case {
    const char* drag;
    std::vector<std::string> slots;
    std::vector<std::string> shown;
  };
  const std::vector<Case> cases = {
      {"drag buttonObj(3) buttonObj(0)", {"A3", "B1", "A1", "A2"}, {"A3", "A1", "A2"}},
      {"drag buttonObj(0) buttonObj(3)", {"A2", "B1", "A3", "A1"}, {"A2", "A3", "A1"}},
      {"drag buttonObj(2) buttonObj(0)", {"A2", "B1", "A1", "A3"}, {"A2", "A1", "A3"}},
      {"drag buttonObj(0) buttonObj(2)", {"A2", "B1", "A1", "A3"}, {"A2", "A1", "A3"}},
      {"drag buttonObj(2) buttonObj(2)", {"A1", "B1", "A2", "A3"}, {"A1", "A2", "A3"}},
  };
  for (const Case& c : cases) {
    restart();
    writeSettings(interleavedBar());
    run("start\nreOrgBut_Click\n" + std::string(c.drag) + "\n");
    Module1& m = module();
    EXPECT_EQ(slotTexts(m), c.slots) << c.drag;
    EXPECT_EQ(shownTexts(m), c.shown) << c.drag;
    EXPECT_TRUE(m.ButtonsMoved) << c.drag;
    // Every part of a button moves with it; section B keeps its slot.
    for (int s = 0; s < 4; ++s) {
      const std::string& text = m.ButtonText[static_cast<std::size_t>(s)];
      EXPECT_EQ(m.ButtonPath[static_cast<std::size_t>(s)], "/bin/" + text) << c.drag;
      // The first letter of each text names its section, so a wrong section value shows up here.
      EXPECT_EQ(m.ButtonSection[static_cast<std::size_t>(s)], text[0] == 'A' ? 1 : 2) << c.drag;
      EXPECT_EQ(bar().buttonObj(s).Caption(), text) << c.drag;
      EXPECT_EQ(bar().buttonObj(s).ToolTipText(), "tip " + text) << c.drag;
      EXPECT_EQ(bar().buttonObj(s).Picture().source, "/bin/" + text) << c.drag;
    }
  }
}

// During edit mode the file still holds the old order. Only the second reOrgBut_Click writes the
// slots, so Button1 then holds A3 and Button3 holds A1.
TEST_F(EditMode, MovesReachTheFileWhenEditModeEnds) {
  writeSettings(interleavedBar());
  run("start\nreOrgBut_Click\ndrag buttonObj(3) buttonObj(0)\n");
  const std::string during = readFile("Quillbay.ini");
  EXPECT_NE(during.find("Button1=/bin/A1"), std::string::npos) << during;
  run("reOrgBut_Click\n");
  EXPECT_EQ(run("ini Quillbay.ini Buttons Button1\nini Quillbay.ini Buttons Button3\n"),
            (std::vector<std::string>{"[Buttons] Button1 = \"/bin/A3\\xFF1\\xFFtip A3\\xFFA3\\xFF\"",
                                      "[Buttons] Button3 = \"/bin/A1\\xFF1\\xFFtip A1\\xFFA1\\xFF\""}));
  // Read back: slots and controls agree with the file.
  EXPECT_EQ(slotTexts(module()), (std::vector<std::string>{"A3", "B1", "A1", "A2"}));
  EXPECT_EQ(shownTexts(module()), (std::vector<std::string>{"A3", "A1", "A2"}));
}

// A drop on B's section button only changes ButtonSection. The slot stays where it is, and A
// (still current) now shows A1 and A3.
TEST_F(EditMode, AButtonMovesIntoAnotherSectionAndBack) {
  writeSettings(interleavedBar());
  run("start\nreOrgBut_Click\ndrag buttonObj(2) sectionButton(1)\n");
  Module1& m = module();
  EXPECT_EQ(m.ButtonSection[2], 2);
  EXPECT_EQ(m.CurrentSection, 1);
  EXPECT_EQ(shownTexts(m), (std::vector<std::string>{"A1", "A3"}));
  EXPECT_TRUE(m.ButtonsMoved);

  // Onto its own section button: the section shows; then back to A.
  run("drag sectionButton(1) sectionButton(1)\n");
  // Dropping a section button on itself shows that section. Its buttons then come in slot order:
  // B1 from slot 1, then A2 from slot 2.
  EXPECT_EQ(m.CurrentSection, 2);
  EXPECT_EQ(shownTexts(m), (std::vector<std::string>{"B1", "A2"}));
  run("drag buttonObj(2) sectionButton(0)\ndrag sectionButton(0) sectionButton(0)\n");
  EXPECT_EQ(m.ButtonSection[2], 1);
  EXPECT_EQ(shownTexts(m), (std::vector<std::string>{"A1", "A2", "A3"}));

  run("reOrgBut_Click\n");
  // Moving back to A restores the original slot order, because only the section number changed.
  EXPECT_EQ(slotTexts(m), (std::vector<std::string>{"A1", "B1", "A2", "A3"}));
  EXPECT_EQ(m.ButtonSection[2], 1);
}

// Dropping a button on its own section button leaves its section and the shown buttons as they
// were.
TEST_F(EditMode, AButtonOnItsOwnSectionButtonChangesNothingVisible) {
  writeSettings(interleavedBar());
  run("start\nreOrgBut_Click\ndrag buttonObj(2) sectionButton(0)\n");
  EXPECT_EQ(module().ButtonSection[2], 1);
  EXPECT_EQ(shownTexts(module()), (std::vector<std::string>{"A1", "A2", "A3"}));
}

// The dragged section moves to the target's place, and the sections between them shift by one. For
// example, dragging place 4 onto place 1 gives Four, One, Two, Three. The current section becomes
// the dragged section's new place. Size, colour and buttons follow each name.
TEST_F(EditMode, ASectionDroppedOnAnotherTakesItsPlaceWithEverythingItHas) {
  struct Case {
    const char* drag;
    std::vector<std::string> names;
    int current;
  };
  const std::vector<Case> cases = {
      {"drag sectionButton(3) sectionButton(0)", {"Four", "One", "Two", "Three"}, 1},
      {"drag sectionButton(0) sectionButton(2)", {"Two", "Three", "One", "Four"}, 3},
      {"drag sectionButton(2) sectionButton(1)", {"One", "Three", "Two", "Four"}, 2},
      {"drag sectionButton(1) sectionButton(1)", {"One", "Two", "Three", "Four"}, 2},
  };
  // What belongs to each section, by its name.
  const std::map<std::string, std::pair<int, int>> sizeAndColor = {
      {"One", {-1, 1}}, {"Two", {0, 2}}, {"Three", {2, 3}}, {"Four", {3, 4}}};
  const std::map<std::string, std::vector<std::string>> buttons = {
      {"One", {"one", "uno"}}, {"Two", {"two"}}, {"Three", {"three"}}, {"Four", {"four"}}};
  for (const Case& c : cases) {
    restart();
    writeSettings(fourSections());
    run("start\nreOrgBut_Click\n" + std::string(c.drag) + "\n");
    Module1& m = module();
    EXPECT_EQ(m.CurrentSection, c.current) << c.drag;
    EXPECT_TRUE(m.ButtonsMoved) << c.drag;
    for (int n = 1; n <= 4; ++n) {
      const std::string& name = c.names[static_cast<std::size_t>(n - 1)];
      const std::string key = std::to_string(n);
      EXPECT_EQ(m.SectionName[static_cast<std::size_t>(n - 1)], name) << c.drag;
      EXPECT_EQ(m.SectionSize[static_cast<std::size_t>(n - 1)], sizeAndColor.at(name).first) << c.drag;
      // SectionColor is indexed from 1, while SectionName and SectionSize are indexed from 0.
      EXPECT_EQ(m.SectionColor[static_cast<std::size_t>(n)], sizeAndColor.at(name).second) << c.drag;
      EXPECT_EQ(bar().sectionButton(n - 1).Caption(), name) << c.drag;
      // Only the current section's button is bold.
      EXPECT_EQ(bar().sectionButton(n - 1).FontBold(), n == c.current) << c.drag;
      // The file holds every place, written at once.
      EXPECT_EQ(
          run("ini Quillbay.ini Options Section" + key + "Name\nini Quillbay.ini Options Section" + key +
              "Size\nini Quillbay.ini Sections Color" + key + "\n"),
          (std::vector<std::string>{
              "[Options] Section" + key + "Name = \"" + name + "\"",
              "[Options] Section" + key + "Size = \"" + std::to_string(sizeAndColor.at(name).first) + "\"",
              "[Sections] Color" + key + " = \"" + std::to_string(sizeAndColor.at(name).second) + "\""}))
          << c.drag;
      // Buttons are renumbered with their section, so the buttons of the place now named `name`
      // must be that name's list in slot order.
      std::vector<std::string> held;
      for (int s = 0; s < m.ButtonCount; ++s) {
        if (m.ButtonSection[static_cast<std::size_t>(s)] == n)
          held.push_back(m.ButtonText[static_cast<std::size_t>(s)]);
      }
      EXPECT_EQ(held, buttons.at(name)) << c.drag << " section " << n;
    }
    // The shown buttons and the background colour are both those of the section that is now
    // current.
    EXPECT_EQ(shownTexts(m), buttons.at(c.names[static_cast<std::size_t>(c.current - 1)])) << c.drag;
    EXPECT_EQ(bar().buttonBG().BackColor(),
              sizeAndColor.at(c.names[static_cast<std::size_t>(c.current - 1)]).second)
        << c.drag;

    // The buttons follow their sections into the file when edit mode ends.
    run("reOrgBut_Click\n");
    // Read back from the file: each button must still belong to the section with the same name.
    restart();
    run("start\n");
    for (int s = 0; s < module().ButtonCount; ++s) {
      const auto slot = static_cast<std::size_t>(s);
      // ButtonSection is 1-based, hence the -1 when indexing SectionName.
      const std::string& owner =
          module().SectionName[static_cast<std::size_t>(module().ButtonSection[slot] - 1)];
      const auto& expected = buttons.at(owner);
      EXPECT_NE(std::find(expected.begin(), expected.end(), module().ButtonText[slot]), expected.end())
          << c.drag << " " << module().ButtonText[slot] << " in " << owner;
    }
  }
}

// Only places 1 and 2 swap here. Four keeps place 4 together with the size 0 and colour 99 set
// before the drag, so the move must not replace them with the older values in the file.
TEST_F(EditMode, MovingSectionsKeepsSettingsNotYetSaved) {
  writeSettings(fourSections());
  // A size and a colour that only the next full save would write.
  run("start\nset SectionSize(3) 0\nset SectionColor(4) 99\nreOrgBut_Click\n"
      "drag sectionButton(1) sectionButton(0)\n");
  Module1& m = module();
  EXPECT_EQ(m.SectionName[3], "Four");
  EXPECT_EQ(m.SectionSize[3], 0);
  EXPECT_EQ(m.SectionColor[4], 99);
}

// A section dropped on an application button moves nothing, does not set ButtonsMoved and keeps
// section 1 current.
TEST_F(EditMode, ASectionButtonDroppedOnAnApplicationButtonDoesNothing) {
  writeSettings(fourSections());
  run("start\nreOrgBut_Click\ndrag sectionButton(2) buttonObj(0)\n");
  Module1& m = module();
  EXPECT_FALSE(m.ButtonsMoved);
  EXPECT_EQ(m.CurrentSection, 1);
  EXPECT_EQ(m.SectionName[2], "Three");
  EXPECT_EQ(slotTexts(m), (std::vector<std::string>{"one", "two", "three", "four", "uno"}));
}

// buttonObj(1) is B1, which is hidden while A is shown. buttonObj(7) lies beyond ButtonCount 4,
// and sectionButton(5) lies beyond SectionCount 2.
TEST_F(EditMode, DropsThatMatchNoCaseChangeNothing) {
  writeSettings(interleavedBar());
  run("start\nreOrgBut_Click\n");
  // A button of a section not shown, a slot beyond the buttons, a section
  // that does not exist, and the background and the form.
  for (const char* drag :
       {"drag buttonObj(1) buttonObj(0)", "drag buttonObj(0) buttonObj(1)", "drag buttonObj(7) buttonObj(0)",
        "drag buttonObj(0) sectionButton(5)", "drag sectionButton(0) sectionButton(5)",
        "drag buttonObj(0) buttonBG", "drag buttonObj(0) Form"}) {
    run(std::string(drag) + "\n");
    EXPECT_EQ(slotTexts(module()), (std::vector<std::string>{"A1", "B1", "A2", "A3"})) << drag;
    EXPECT_EQ(module().SectionCount, 2) << drag;
    EXPECT_FALSE(module().ButtonsMoved) << drag;
  }
}

// A button dragged over a button, a section button, the background or the form focuses that
// target. A section button dragged over an application button writes nothing.
TEST_F(EditMode, DraggingOverMarksTheTargetWithTheFocus) {
  writeSettings(interleavedBar());
  run("start\nreOrgBut_Click\n");
  struct Case {
    const char* over;
    const char* focus; // none when nothing takes it
  };
  for (const Case& c : {Case{"buttonObj_DragOver 2 buttonObj(0) 0 0 0", "focus buttonObj(2)"},
                        Case{"buttonObj_DragOver 2 sectionButton(0) 0 0 0", nullptr},
                        Case{"sectionButton_DragOver 1 buttonObj(0) 0 0 2", "focus sectionButton(1)"},
                        Case{"buttonBG_DragOver buttonObj(0) 0 0 0", "focus buttonBG"},
                        Case{"Form_DragOver sectionButton(1) 0 0 1", "focus Form1"}}) {
    const auto lines = run(std::string(c.over) + "\n");
    if (c.focus)
      EXPECT_EQ(lines, std::vector<std::string>{c.focus}) << c.over;
    else
      EXPECT_TRUE(lines.empty()) << c.over;
  }
}

// In edit mode the press, the release and the section click write nothing. ButtonDown stays false,
// and section 1 stays current even though the click named section 2.
TEST_F(EditMode, APressInEditModeNeverLaunches) {
  writeSettings(interleavedBar());
  run("start\nreOrgBut_Click\n");
  // Neither the press nor the click reaches a button in automatic drag mode.
  EXPECT_TRUE(
      run("buttonObj_MouseDown 0 1 0 0 0\nbuttonObj_MouseUp 0 1 0 0 0\nsectionButton_MouseDown 1 1 0 0 0\n"
          "sectionButton_Click 1\n")
          .empty())
      << transcript();
  EXPECT_FALSE(module().ButtonDown);
  EXPECT_EQ(module().CurrentSection, 1);
  // Out of edit mode the same press launches.
  const auto launched = run("reOrgBut_Click\nbuttonObj_MouseDown 0 1 0 0 0\nbuttonObj_MouseUp 0 1 0 0 0\n");
  EXPECT_TRUE(
      contains(launched, "opendocument " + test::transcriptText(resolveInFolder(folder(), "/bin/A1"))))
      << transcript();
}

// Closing while still in edit mode writes the moved buttons. After a restart the slots hold the
// rotation from dropping slot 0 on slot 3.
TEST_F(EditMode, ClosingInEditModeSavesTheMovedButtons) {
  writeSettings(interleavedBar());
  run("start\nreOrgBut_Click\ndrag buttonObj(0) buttonObj(3)\nclose\n");
  restart();
  run("start\n");
  EXPECT_EQ(slotTexts(module()), (std::vector<std::string>{"A2", "B1", "A3", "A1"}));
}

// Without a move, closing leaves the record byte for byte, spaces around its text included.
TEST_F(EditMode, ClosingWithoutMovesLeavesTheButtonsAlone) {
  // A record the bar would write otherwise: spaces around its text.
  writeSettings({"[Options]", "EnableSound=0", "[Buttons]",
                 "Button1=/bin/x\xFF"
                 "1\xFF\xFF  spaced  \xFF"});
  run("start\nreOrgBut_Click\nclose\n");
  EXPECT_NE(readFile("Quillbay.ini")
                .find("Button1=/bin/x\xFF"
                      "1\xFF\xFF  spaced  \xFF"),
            std::string::npos);
}

// Edit mode's keys do what the matching drag does: the same model, the same
// file once edit mode ends, and the focus on what moved.
TEST_F(EditMode, EachKeyMovesAsItsDragDoes) {
  // `key` is the code and shift text passed to Form_KeyDown. `landsOn` and `landsAt` name the
  // control expected to hold the focus after the key.
  struct Case {
    const char* focus; // the control the key is pressed on
    int index;
    const char* key; // Form_KeyDown's code and shift
    const char* drag;
    const char* landsOn;
    int landsAt;
  };
  const Case cases[] = {
      {"buttonObj", 0, "40 2", "drag buttonObj(0) buttonObj(2)", "buttonObj", 2},
      {"buttonObj", 3, "38 2", "drag buttonObj(3) buttonObj(2)", "buttonObj", 2},
      {"buttonObj", 2, "34 3", "drag buttonObj(2) sectionButton(1)", "buttonObj", 3},
      {"sectionButton", 0, "39 2", "drag sectionButton(0) sectionButton(1)", "sectionButton", 1},
      {"sectionButton", 1, "37 2", "drag sectionButton(1) sectionButton(0)", "sectionButton", 0},
  };
  // Each case runs twice on a fresh fixture. The first run does the drag and records the slots,
  // the current section and the file. The second presses the key on the focused control and must
  // match all three, and must also leave the focus on the expected control.
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.focus) + " " + c.key);
    writeSettings(interleavedBar());
    run("start\nreOrgBut_Click\n" + std::string(c.drag) + "\n");
    const std::vector<std::string> dragged = slotTexts(module());
    const std::int16_t draggedSection = module().CurrentSection;
    run("reOrgBut_Click\nclose\n");
    const std::string draggedFile = readFile("Quillbay.ini");
    TearDown();
    SetUp();

    writeSettings(interleavedBar());
    run("start\nreOrgBut_Click\n");
    // The focused control decides which button or section the key moves.
    bar().control(c.focus, c.index).SetFocus();
    run(std::string("Form_KeyDown ") + c.key + "\n");
    EXPECT_EQ(slotTexts(module()), dragged);
    EXPECT_EQ(module().CurrentSection, draggedSection);
    EXPECT_EQ(bar().ActiveControl(), &bar().control(c.landsOn, c.landsAt));
    run("reOrgBut_Click\nclose\n");
    EXPECT_EQ(readFile("Quillbay.ini"), draggedFile);
    TearDown();
    SetUp();
  }
}

// Outside edit mode the same keys move nothing.
TEST_F(EditMode, TheKeysMoveNothingOutsideEditMode) {
  writeSettings(interleavedBar());
  run("start\n");
  bar().buttonObj(0).SetFocus();
  run("Form_KeyDown 40 2\nForm_KeyDown 34 3\n");
  EXPECT_EQ(slotTexts(module()), (std::vector<std::string>{"A1", "B1", "A2", "A3"}));
}

} // namespace
} // namespace qb::testing_support
