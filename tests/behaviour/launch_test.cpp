// Clicks on buttons, and files dropped onto buttons.

#include <sys/stat.h>

#include "bar_fixture.h"

namespace qb::testing_support {
namespace {

class Launch : public BarFixture {
protected:
  // A program folder holding a program, a document and a folder, and a bar
  // with one button whose stored path is `stored`.
  std::vector<std::string> startWithButton(const std::string& stored,
                                           const std::vector<std::string>& options = {}) {
    std::filesystem::create_directories(pathOf("tools"));
    std::filesystem::create_directories(pathOf("target folder"));
    writeFile("tools/edit", "#!/bin/sh\n");
    ::chmod(pathOf("tools/edit").c_str(), 0755);
    writeFile("notes.txt", "notes");
    std::vector<std::string> lines{"[Options]"};
    for (const auto& option : options) lines.push_back(option);
    lines.push_back("[Buttons]");
    lines.push_back("Button1=" + stored +
                    "\xFF"
                    "1\xFF\xFF\xFF");
    writeSettings(lines);
    return run("start\n");
  }

  std::vector<std::string> click(const std::string& shift = "0") {
    return run("buttonObj_MouseDown 0 1 " + shift + " 0 0\nbuttonObj_MouseUp 0 1 " + shift + " 0 0\n");
  }
};

TEST_F(Launch, ClickPaths) {
  struct Case {
    std::string name;
    std::string stored; // "<f>" stands for the program folder
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"program with its working folder", "<f>/tools/edit",
       "shellexecute desktop \"open\" \"<f>/tools/edit\" \"\" \"<f>/tools/\" 1"},
      {"exe by name", "<f>/tools/Setup.EXE",
       "shellexecute desktop \"open\" \"<f>/tools/Setup.EXE\" \"\" \"<f>/tools/\" 1"},
      {"document", "<f>/notes.txt", "opendocument \"<f>/notes.txt\""},
      {"folder", "<f>/target folder", "opendocument \"<f>/target folder\""},
      {"relative name in the program folder", "notes.txt", "opendocument \"<f>/notes.txt\""},
      {"pif goes to the opener", "old.pif", "opendocument \"<f>/old.pif\""},
      {"shortcut without a target", "gone.lnk", "opendocument \"<f>/gone.lnk\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto replace = [&](std::string text) {
      for (std::size_t at; (at = text.find("<f>")) != std::string::npos;) text.replace(at, 3, folder());
      return text;
    };
    startWithButton(replace(c.stored));
    const auto lines = click();
    EXPECT_TRUE(contains(lines, replace(c.expected))) << transcript();
    run("close\n");
    TearDown();
    SetUp();
  }
}

TEST_F(Launch, ARelativeShortcutOpensItsTargetWithItsOwnArgumentsAndFolder) {
  startWithButton("3-28-1998 14-05-09-1.lnk");
  run("lnk \"3-28-1998 14-05-09-1.lnk\" /usr/bin/gimp /home/u \"--new-window\"\n");
  const auto lines = click();
  EXPECT_TRUE(
      contains(lines, "shellexecute desktop \"open\" \"/usr/bin/gimp\" \"--new-window\" \"/home/u\" 1"))
      << transcript();
}

TEST_F(Launch, PressAndReleasePlayTheirCuesToTheEnd) {
  startWithButton("/bin/true");
  const auto lines = click();
  const auto down = std::find(lines.begin(), lines.end(), "sound \"" + pathOf("clickdown.wav") + "\" 0");
  const auto up = std::find(lines.begin(), lines.end(), "sound \"" + pathOf("clickup.wav") + "\" 0");
  ASSERT_NE(down, lines.end()) << transcript();
  ASSERT_NE(up, lines.end());
  EXPECT_LT(down, up);
  EXPECT_TRUE(contains(lines, "focus hider"));
  EXPECT_FALSE(module().ButtonDown);
}

TEST_F(Launch, ARightPressPopsTheMenuAndItsReleaseNeverLaunches) {
  startWithButton("/bin/true");
  const auto lines = click();
  (void)lines;
  const auto right = run("buttonObj_MouseDown 0 2 0 0 0\nbuttonObj_MouseUp 0 2 0 0 0\n");
  EXPECT_TRUE(contains(right, "popup buttonMenu")) << transcript();
  for (const auto& line : right) EXPECT_EQ(line.rfind("shellexecute", 0), std::string::npos) << line;
  EXPECT_EQ(module().MenuIndex, 0);
}

TEST_F(Launch, AReleaseWithoutAPressDoesNothing) {
  startWithButton("/bin/true");
  const auto lines = run("buttonObj_MouseUp 0 1 0 0 0\n");
  EXPECT_TRUE(lines.empty()) << transcript();
}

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

TEST_F(Launch, AClickWhileTheShadeRunsDoesNothing) {
  startWithButton("/bin/true");
  const auto lines = run("set ShadeBusy 1\nbuttonObj_MouseDown 0 1 0 0 0\nbuttonObj_MouseUp 0 1 0 0 0\n");
  EXPECT_TRUE(lines.empty()) << transcript();
  EXPECT_FALSE(module().ButtonDown);
}

TEST_F(Launch, DropPaths) {
  struct Case {
    std::string name;
    std::string setup;  // script lines before the drop
    std::string stored; // "<f>" stands for the program folder
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"program gets each file as one word", "", "<f>/tools/edit",
       "process \"<f>/tools/edit '<f>/a b.txt' <f>/c.txt\" 1"},
      {"folder gets a copy", "", "<f>/target folder",
       "shellcopy \"<f>/a b.txt\" \"<f>/c.txt\" -> \"<f>/target folder\" = 0"},
      {"shortcut to a folder gets a copy", "lnk dir.lnk \"<f>/target folder\"\n", "dir.lnk",
       "shellcopy \"<f>/a b.txt\" \"<f>/c.txt\" -> \"<f>/target folder\" = 0"},
      {"shortcut to a program starts its target", "lnk prog.lnk <f>/tools/edit <f> --flag\n", "prog.lnk",
       "process \"<f>/tools/edit '<f>/a b.txt' <f>/c.txt\" 1"},
      {"desktop entry takes the files into its Exec line",
       "file prog.desktop \"[Desktop Entry]\\nType=Application\\nName=Prog\\nExec=env A=1 <f>/tools/edit "
       "%F\\n\"\n",
       "prog.desktop", "startentry \"<f>/prog.desktop\" \"'<f>/a b.txt' <f>/c.txt\""},
      {"document opens with the files as parameters", "", "<f>/notes.txt",
       "shellexecute Form1 \"open\" \"notes.txt\" \"'<f>/a b.txt' <f>/c.txt\" \"<f>/\" 1"},
      {"missing target falls back to the stored path", "", "<f>/missing.doc",
       "shellexecute Form1 \"open\" \"<f>/missing.doc\" \"'<f>/a b.txt' <f>/c.txt\" \"<f>\" 1"},
      {"unreadable shortcut falls back", "", "gone.lnk",
       "shellexecute Form1 \"open\" \"gone.lnk\" \"'<f>/a b.txt' <f>/c.txt\" \"<f>\" 1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto replace = [&](std::string text) {
      for (std::size_t at; (at = text.find("<f>")) != std::string::npos;) text.replace(at, 3, folder());
      return text;
    };
    startWithButton(replace(c.stored));
    const auto lines = run(replace(c.setup) + "drop buttonObj(0) \"a b.txt\" c.txt\n");
    EXPECT_TRUE(contains(lines, replace(c.expected))) << transcript();
    for (const auto& line : lines) EXPECT_EQ(line.rfind("sound", 0), std::string::npos) << line;
    EXPECT_TRUE(bar().buttonObj(0).Enabled());
    run("close\n");
    TearDown();
    SetUp();
  }
}

TEST_F(Launch, CopyFailuresAreReported) {
  struct Case {
    std::string answer;
    std::string message;
  };
  for (const Case& c :
       {Case{"answer copy 5\n", "msgbox \"Copy operation aborted...\" ok \"Ostra Quillbay\" -> ok"},
        Case{"answer copy 0 aborted\n", "msgbox \"Copy operation Failed\" ok \"Ostra Quillbay\" -> ok"}}) {
    startWithButton(folder() + "/target folder");
    const auto lines = run(c.answer + "drop buttonObj(0) c.txt\n");
    EXPECT_TRUE(contains(lines, c.message)) << transcript();
    run("close\n");
    TearDown();
    SetUp();
  }
}

TEST_F(Launch, DroppedFilesReturnToTheHomeSectionWithoutACue) {
  startWithButton(folder() + "/tools/edit", {"SectionNum=2", "LastSection=2", "HomeSection=1"});
  run("set ButtonSection(0) 2\ndrop buttonObj(0) c.txt\n");
  EXPECT_EQ(module().CurrentSection, 1);
  EXPECT_TRUE(bar().Visible());
}

TEST_F(Launch, DataWithoutAFileListDoesNothing) {
  startWithButton(folder() + "/tools/edit");
  for (const auto& line : run("droptext buttonObj(0)\n")) {
    EXPECT_EQ(line.rfind("process", 0), std::string::npos) << line;
    EXPECT_EQ(line.rfind("shell", 0), std::string::npos) << line;
    EXPECT_EQ(line.rfind("msgbox", 0), std::string::npos) << line;
  }
}

TEST_F(Launch, TheButtonMenuHoldsItsItemsInOrder) {
  startWithButton("/bin/true");
  const char* expected[][2] = {{"addbuttontext", "Add/Edit &Button Text"},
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
  ASSERT_EQ(items.size(), std::size(expected));
  for (std::size_t i = 0; i < items.size(); ++i) {
    EXPECT_EQ(items[i]->name(), expected[i][0]);
    EXPECT_EQ(items[i]->Caption(), expected[i][1]);
  }
}

} // namespace
} // namespace qb::testing_support
