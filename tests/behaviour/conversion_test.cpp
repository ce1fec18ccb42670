// Conversion of the old settings file: what the bar shows, what the new file
// holds, and that the buttons are never lost when a step fails.

#include <sys/stat.h>

#include <algorithm>

#include "bar_fixture.h"
#include "platform/paths.h"
#include "settings/convert_notice.h"

namespace qb::testing_support {
namespace {

class Conversion : public BarFixture {
protected:
  // An old settings file from lines joined by CR LF.
  void writeOld(const std::vector<std::string>& lines, const std::string& name = "Tidewell.ini") const {
    std::string bytes;
    for (const auto& line : lines) bytes += line + "\r\n";
    writeFile(name, bytes);
  }
  bool exists(const std::string& name) const { return std::filesystem::exists(pathOf(name)); }
  // Returns the text after "[section] key = " in the last line the ini command prints, i.e. the
  // value as the transcript quotes it, e.g. "\"2\"" for SectionNum=2; an empty string if nothing
  // was printed.
  std::string ini(const std::string& section, const std::string& key) {
    const auto lines = run("ini Quillbay.ini " + section + " " + key + "\n");
    const std::string prefix = "[" + section + "] " + key + " = ";
    return lines.empty() ? "" : lines.back().substr(prefix.size());
  }
};

// Button3 has section 0, so Button4 after it is not taken, which is why the tests expect two
// buttons; Section2 has no size key.
const std::vector<std::string> kTwoSectionsThreeButtons{"[Options]",
                                                        "SectionNum=2",
                                                        "LastSection=2",
                                                        "Section1Name=Tools",
                                                        "Section1Size=0",
                                                        "Section2Name=Games",
                                                        "[Buttons]",
                                                        "Button1Path=/usr/bin/env",
                                                        "Button1Section=1",
                                                        "Button1Tooltip=Environment",
                                                        "Button1Text=Env",
                                                        "Button2Path=/bin/sh",
                                                        "Button2Section=2",
                                                        "Button2Tooltip=Shell",
                                                        "Button2Text=Shell here",
                                                        "Button3Path=/bin/true",
                                                        "Button3Section=0",
                                                        "Button4Path=/bin/false",
                                                        "Button4Section=2"};

TEST_F(Conversion, TwoSectionsAndTheButtonsBeforeTheFirstWithoutASection) {
  writeOld(kTwoSectionsThreeButtons);
  const auto lines = run("start\n");
  EXPECT_TRUE(contains(lines, "load fConvert")) << transcript();
  EXPECT_TRUE(contains(lines, "show fConvert"));
  EXPECT_TRUE(contains(lines, "unload fConvert"));
  // Order is checked by comparing positions in the transcript: the notice shows before the splash
  // loads and is gone before the main form shows.
  EXPECT_LT(std::find(lines.begin(), lines.end(), "show fConvert"),
            std::find(lines.begin(), lines.end(), "load frmSplash"));
  EXPECT_LT(std::find(lines.begin(), lines.end(), "unload fConvert"),
            std::find(lines.begin(), lines.end(), "show Form1"));

  Module1& m = module();
  EXPECT_EQ(m.SectionCount, 2);
  EXPECT_EQ(m.CurrentSection, 2);
  EXPECT_EQ(m.SectionName[0], "Tools");
  EXPECT_EQ(m.SectionSize[0], 0);
  EXPECT_EQ(m.SectionSize[1], 1); // no size key
  EXPECT_EQ(m.ButtonCount, 2);
  EXPECT_EQ(m.ButtonPath[1], "/bin/sh");
  EXPECT_EQ(bar().buttonObj(1).ToolTipText(), "Shell");
  // Size 1 is shown like a large section: caption and icon; the section
  // shown lays its button out again after the save hid it.
  EXPECT_EQ(bar().buttonObj(1).Caption(), "Shell her");
  EXPECT_EQ(bar().buttonObj(1).Picture().source, "/bin/sh");
  EXPECT_TRUE(bar().buttonObj(1).Visible());
  EXPECT_EQ(bar().buttonObj(1).Width(), 870);

  EXPECT_FALSE(exists("Tidewell.ini"));
  EXPECT_EQ(ini("Options", "SectionNum"), "\"2\"");
  EXPECT_EQ(ini("Options", "Section2Size"), "\"1\"");
  // Button1 had no text in the old file, so its text field is empty between two separators; the
  // transcript prints the separator byte escaped.
  EXPECT_EQ(ini("Buttons", "Button1"), "\"/usr/bin/env\\xFF1\\xFFEnvironment\\xFF\\xFF\"");
  EXPECT_EQ(ini("Buttons", "Button2"), "\"/bin/sh\\xFF2\\xFFShell\\xFFShell here\\xFF\"");
  // Button3 reads empty because no such key is written at all, as the search of the raw file
  // confirms.
  EXPECT_EQ(ini("Buttons", "Button3"), "\"\"");
  EXPECT_EQ(readFile("Quillbay.ini").find("Button3"), std::string::npos);
  EXPECT_EQ(m.SettingsLoaded, 1);
}

TEST_F(Conversion, TheNoticeSaysWhatHappens) {
  writeOld(kTwoSectionsThreeButtons);
  run("start\n");
  // The notice is loaded again after start so its caption and label can be read.
  fConvert& notice = module().convertNotice();
  notice.Load();
  EXPECT_EQ(notice.Caption(), " Alert");
  EXPECT_EQ(
      notice.control("Label1").Caption(),
      "Versions after 1.03 use a different configuration system.  Your old settings are being converted...");
}

TEST_F(Conversion, ShortcutIconsComeFromTheProgramFolderOnlyForLowerCaseNames) {
  writeOld({"[Buttons]", "Button1Path=Mail.lnk", "Button1Section=1", "Button2Path=Mail.LNK",
            "Button2Section=1", "Button3Path=Editor.desktop", "Button3Section=1", "Button4Path=Old.pif",
            "Button4Section=1"});
  run("start\n");
  // Only the lower-case ".lnk" name takes its picture from the program folder; "Mail.LNK" keeps
  // its bare name, and the ".pif" copy also comes from the folder.
  EXPECT_EQ(bar().buttonObj(0).Picture().source, pathOf("Mail.lnk"));
  EXPECT_EQ(bar().buttonObj(1).Picture().source, "Mail.LNK");
  // A desktop entry is a shortcut copy only where desktop entries are shortcuts.
  EXPECT_EQ(bar().buttonObj(2).Picture().source,
            isDesktopEntryName("a.desktop") ? pathOf("Editor.desktop") : "Editor.desktop");
  EXPECT_EQ(bar().buttonObj(3).Picture().source, pathOf("Old.pif"));
  // The picture path is derived from the button's own path, so no icon is stored for it.
  EXPECT_EQ(module().ButtonIcon[0], "");
}

TEST_F(Conversion, ASmallSectionDropsTheButtonText) {
  // Section 1 has size 0 and section 2 size -1; only the section 1 button loses its text, in the
  // module and in the saved record, while "Large" is kept.
  writeOld({"[Options]", "SectionNum=2", "Section1Size=0", "Section2Size=-1", "[Buttons]",
            "Button1Path=/bin/a", "Button1Section=1", "Button1Text=Small", "Button2Path=/bin/b",
            "Button2Section=2", "Button2Text=Large"});
  run("start\n");
  Module1& m = module();
  EXPECT_EQ(m.ButtonText[0], "");
  EXPECT_EQ(bar().buttonObj(0).Width(), 660);
  EXPECT_EQ(m.ButtonText[1], "Large");
  EXPECT_EQ(ini("Buttons", "Button1"), "\"/bin/a\\xFF1\\xFF\\xFF\\xFF\"");
  EXPECT_EQ(ini("Buttons", "Button2"), "\"/bin/b\\xFF2\\xFF\\xFFLarge\\xFF\"");
}

// The old values are not carried over: each key is written with the fixed value in the table, and
// Color12 is written although the old file holds only Color1.
TEST_F(Conversion, WritesTheValuesItNeverReads) {
  writeOld({"[Options]", "EnableHide=1", "EnableSystemButtons=1", "UseHomeSection=1", "HomeSection=3",
            "EjectAll=1", "sFontName=Arial", "sFontSize=10", "bFontName=Arial", "WindowShadeMode=1",
            "[Sections]", "Color1=255"});
  run("start\n");
  struct Case {
    const char* section;
    const char* key;
    const char* value;
  };
  for (const Case& c :
       {Case{"Options", "EnableHide", "0"}, Case{"Options", "EnableSystemButtons", "0"},
        Case{"Options", "UseHomeSection", "0"}, Case{"Options", "HomeSection", "1"},
        Case{"Options", "EjectAll", "0"}, Case{"Options", "WindowShadeMode", "0"},
        Case{"Options", "sFontName", ""}, Case{"Options", "sFontSize", "0"}, Case{"Options", "bFontName", ""},
        Case{"Options", "bFontSize", "0"}, Case{"Options", "EnableSound", "1"},
        Case{"Sections", "Color1", "0"}, Case{"Sections", "Color12", "0"}}) {
    EXPECT_EQ(ini(c.section, c.key), std::string("\"") + c.value + "\"") << c.key;
  }
  EXPECT_FALSE(bar().buttonRestart().Visible());
}

// The shaded state is kept and no shade sound plays, only the welcome cue; the saved WindowTop of
// -3700 equals the Top checked below, -4000 + 300.
TEST_F(Conversion, AShadedOldBarComesUpShadedAndSilent) {
  writeOld({"[Options]", "WindowShade=1", "WindowTop=1500", "WindowHeight=4000"});
  const auto lines = run("start\n");
  Module1& m = module();
  EXPECT_EQ(m.WindowShade, 1);
  EXPECT_EQ(bar().Top(), -4000 + 300);
  EXPECT_EQ(m.EnableSound, 1);
  EXPECT_FALSE(contains(lines, cueLine("shade.wav")));
  EXPECT_TRUE(contains(lines, cueLine("welcome.wav")));
  EXPECT_EQ(m.SavedTop, 0); // not taken on this path
  EXPECT_EQ(ini("Options", "WindowShade"), "\"1\"");
  EXPECT_EQ(ini("Options", "WindowTop"), "\"-3700\"");
}

// An existing Quillbay.ini keeps keys conversion does not write (Theme, the [Extra] section);
// SectionNum goes from 5 to 1 and Button1 is replaced, while Button3 stays as it was.
TEST_F(Conversion, KeepsTheKeysOfAnExistingFileThatItDoesNotWrite) {
  writeSettings({"[Options]", "SectionNum=5", "Theme=dark", "[Buttons]",
                 "Button1=/bin/x\xFF"
                 "1\xFF\xFF\xFF",
                 "Button2=/bin/y\xFF"
                 "1\xFF\xFF\xFF",
                 "Button3=/bin/z\xFF"
                 "1\xFF\xFF\xFF",
                 "[Extra]", "Kept=yes"});
  writeOld({"[Buttons]", "Button1Path=/bin/sh", "Button1Section=1"});
  run("start\n");
  EXPECT_EQ(ini("Options", "SectionNum"), "\"1\"");
  EXPECT_EQ(ini("Options", "Theme"), "\"dark\"");
  EXPECT_EQ(ini("Extra", "Kept"), "\"yes\"");
  EXPECT_EQ(ini("Buttons", "Button1"), "\"/bin/sh\\xFF1\\xFF\\xFF\\xFF\"");
  // The old file's buttons replace the existing records it writes; a later
  // record stays as it was.
  EXPECT_EQ(ini("Buttons", "Button3"), "\"/bin/z\\xFF1\\xFF\\xFF\\xFF\"");
}

// The upper-case old name is found, converted and removed.
TEST_F(Conversion, FindsTheOldFileWhateverTheCaseOfItsName) {
  writeOld({"[Buttons]", "Button1Path=/bin/sh", "Button1Section=1"}, "TIDEWELL.INI");
  run("start\n");
  EXPECT_EQ(module().ButtonCount, 1);
  EXPECT_FALSE(exists("TIDEWELL.INI"));
  EXPECT_EQ(ini("Buttons", "Button1"), "\"/bin/sh\\xFF1\\xFF\\xFF\\xFF\"");
}

// A directory with the old file's name is passed over: no notice is loaded and the new file's one
// button is read.
TEST_F(Conversion, AFolderOfTheOldNameIsNoOldFile) {
  std::filesystem::create_directory(pathOf("Tidewell.ini"));
  writeSettings({"[Buttons]", "Button1=/bin/sh\xFF"
                              "1\xFF\xFF\xFF"});
  const auto lines = run("start\n");
  EXPECT_FALSE(contains(lines, "load fConvert"));
  EXPECT_EQ(module().ButtonCount, 1);
}

TEST_F(Conversion, LeavesOutButtonsThatWouldHideTheRestAtTheNextStart) {
  // Buttons with an empty path or with section 13 or -2 are left out, so only /bin/a and /bin/e
  // stay; the restart proves the written file loads the same two.
  writeOld({"[Buttons]", "Button1Path=/bin/a", "Button1Section=1", "Button2Path=", "Button2Section=1",
            "Button3Path=/bin/c", "Button3Section=13", "Button4Path=/bin/d", "Button4Section=-2",
            "Button5Path=/bin/e", "Button5Section=1"});
  run("start\n");
  EXPECT_EQ(module().ButtonCount, 2);
  EXPECT_EQ(module().ButtonPath[1], "/bin/e");
  restart();
  run("start\n");
  EXPECT_EQ(module().ButtonCount, 2);
  EXPECT_EQ(module().ButtonPath[1], "/bin/e");
}

// An old file that cannot be deleted is converted once: the new file is
// written whole and read from then on, the old one stays, and the user is
// told why both are there.
TEST_F(Conversion, AReadOnlyOldFileIsConvertedOnceAndTheNewFileReadFromThenOn) {
  writeOld(kTwoSectionsThreeButtons);
  const std::string oldBytes = readFile("Tidewell.ini");
  ::chmod(pathOf("Tidewell.ini").c_str(), 0444);
  const auto first = run("start\n");
  EXPECT_TRUE(contains(first,
                       "msgbox \"Tidewell.ini is read-only, so the bar could not remove it after "
                       "converting it.\\x0A\\x0AYour settings are now kept in Quillbay.ini, which the bar "
                       "reads from now on; Tidewell.ini is left as it is.\" ok \"Ostra Quillbay\" -> ok"))
      << transcript();
  EXPECT_EQ(module().ButtonCount, 2);
  EXPECT_EQ(readFile("Tidewell.ini"), oldBytes);
  EXPECT_EQ(ini("Buttons", "Button2"), "\"/bin/sh\\xFF2\\xFFShell\\xFFShell here\\xFF\"");
  // No file whose name contains ".Quillbay.ini." may be left in the folder after the write.
  for (const auto& entry : std::filesystem::directory_iterator(folder()))
    EXPECT_EQ(entry.path().filename().string().find(".Quillbay.ini."), std::string::npos) << entry.path();
  // Renaming section 0 and closing saves a change, so the next start shows it reads the new file
  // and does not convert the old one again.
  run("set MenuIndex 0\nanswer input Office\nrenamesection_Click\nclose\n");

  // The next start loads what was saved, and converts nothing again.
  restart();
  const auto again = run("start\n");
  EXPECT_FALSE(contains(again, "load fConvert"));
  EXPECT_EQ(
      std::count_if(again.begin(), again.end(), [](const std::string& l) { return l.starts_with("msgbox"); }),
      0)
      << transcript();
  EXPECT_EQ(module().SectionName[0], "Office");
  EXPECT_EQ(module().ButtonCount, 2);
  EXPECT_EQ(readFile("Tidewell.ini"), oldBytes);
  ::chmod(pathOf("Tidewell.ini").c_str(), 0644);
}

TEST_F(Conversion, ANewFileThatCannotBeWrittenKeepsTheOldFile) {
  writeOld(kTwoSectionsThreeButtons);
  const std::string oldBytes = readFile("Tidewell.ini");
  // A directory in place of Quillbay.ini makes writing the new file fail; the bar still starts
  // with the two converted buttons, and the old file and the directory are left alone.
  std::filesystem::create_directory(pathOf("Quillbay.ini"));
  run("start\n");
  EXPECT_EQ(module().ButtonCount, 2);
  EXPECT_TRUE(bar().Visible());
  EXPECT_EQ(readFile("Tidewell.ini"), oldBytes);
  EXPECT_TRUE(std::filesystem::is_directory(pathOf("Quillbay.ini")));
}

TEST_F(Conversion, AShadedBarWithAReadOnlyOldFileSavesItsConversionToo) {
  writeOld({"[Options]", "WindowShade=1", "[Buttons]", "Button1Path=/bin/sh", "Button1Section=1"});
  ::chmod(pathOf("Tidewell.ini").c_str(), 0444);
  run("start\n");
  EXPECT_EQ(module().WindowShade, 1);
  EXPECT_EQ(ini("Options", "WindowShade"), "\"1\"");
  // The first nine characters cover the opening quote, the path and the backslash that begins the
  // escaped separator, which is enough to show the button was saved.
  EXPECT_EQ(ini("Buttons", "Button1").substr(0, 9), "\"/bin/sh\\");
  EXPECT_TRUE(exists("Tidewell.ini"));
  ::chmod(pathOf("Tidewell.ini").c_str(), 0644);
}

TEST_F(Conversion, AnOldFileThatCannotBeTakenWholeIsLeftAsItIsAndTheUserIsTold) {
  struct Case {
    const char* what;
    std::vector<std::pair<std::string, std::string>> files;
    const char* message;
    bool namesHaveCase = false; // only where two such names are two files
  };
  const std::string oldBytes = "[Buttons]\r\nButton1Path=/bin/a\r\nButton1Section=1\r\n";
  // One mebibyte of padding puts the file past the 1 MB the message names, while its button lines
  // are still valid.
  const std::string huge = oldBytes + "[Padding]\r\n" + std::string(1024 * 1024, 'x') + "\r\n";
  for (const Case& c : {
           Case{"two names differing in case",
                {{"Tidewell.ini", oldBytes}, {"TIDEWELL.INI", oldBytes}},
                "There are several old settings files (TIDEWELL.INI, Tidewell.ini)",
                true},
           Case{"a file far larger than a settings file", {{"Tidewell.ini", huge}}, "(over 1 MB)"},
       }) {
    // Where Windows path rules apply the two names are one file, so that case is skipped.
    if (c.namesHaveCase && kHostPathRules == PathRules::Windows) continue;
    SCOPED_TRACE(c.what);
    // The folder is cleared and rebuilt for each case so files from the previous case cannot
    // count.
    std::filesystem::remove_all(folder());
    std::filesystem::create_directories(folder());
    for (const auto& [name, bytes] : c.files) writeFile(name, bytes);
    writeSettings({"[Buttons]", "Button1=/bin/kept\xFF"
                                "1\xFF\xFF\xFF"});
    restart();
    const auto lines = run("start\nclose\n");
    // A message containing the case's text must appear, each old file must keep its bytes, and the
    // bar must start from the one button in its own settings.
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [&](const std::string& line) {
      return line.starts_with("msgbox \"") && line.find(c.message) != std::string::npos;
    })) << transcript();
    for (const auto& [name, bytes] : c.files) EXPECT_EQ(readFile(name), bytes) << name;
    // The bar starts from its own settings instead.
    EXPECT_EQ(module().ButtonCount, 1);
    EXPECT_EQ(module().ButtonPath[0], "/bin/kept");
  }
}

TEST_F(Conversion, OldTextsInTheWindowsCodePageShowAsTheyDidAndKeepTheRecordWhole) {
  writeOld({"[Options]", "SectionNum=1", "Section1Name=Caf\xE9", "[Buttons]", "Button1Path=/bin/a",
            "Button1Section=1", "Button1Tooltip=Na\xEFve \xFF tip", "Button1Text=M\xFCller \x80",
            "Button2Path=/bin/b", "Button2Section=1", "Button2Text=D\xC3\xA9j\xC3\xA0 UTF-8"});
  struct Texts {
    std::string section, tooltip, text, utf8Text;
  };
#ifdef _WIN32
  // The file is read in the code page, as the old versions wrote and read
  // it (UTF-8 bytes too): each character shows as it did, in the program's
  // UTF-8, but for the byte that separates the record's fields.
  const Texts expected{"Caf\xC3\xA9", "Na\xC3\xAFve  tip", "M\xC3\xBCller \xE2\x82\xAC",
                       "D\xC3\x83\xC2\xA9j\xC3\x83\xC2\xA0 UTF-8"};
#else
  // The program's texts are UTF-8: code-page bytes are converted.
  const Texts expected{"Caf\xC3\xA9", "Na\xC3\xAFve \xC3\xBF tip", "M\xC3\xBCller \xE2\x82\xAC",
                       "D\xC3\xA9j\xC3\xA0 UTF-8"};
#endif
  run("start\n");
  Module1& m = module();
  EXPECT_EQ(m.SectionName[0], expected.section);
  EXPECT_EQ(bar().buttonObj(0).ToolTipText(), expected.tooltip);
  EXPECT_EQ(m.ButtonText[0], expected.text);
  EXPECT_EQ(m.ButtonText[1], expected.utf8Text);
  // The second start reads the converted record back: the same tooltip and text on both hosts show
  // the saved record keeps its fields apart.
  restart();
  run("start\n");
  EXPECT_EQ(module().ButtonCount, 2);
  EXPECT_EQ(bar().buttonObj(0).ToolTipText(), expected.tooltip);
  EXPECT_EQ(module().ButtonText[0], expected.text);
}

TEST_F(Conversion, AnOldPlaceOffTheMonitorComesBackOntoIt) {
  // Old coordinates far off the screen are not kept; the bar comes up at the fixed place checked
  // below.
  writeOld({"[Options]", "WindowLeft=-9000", "WindowTop=30000"});
  run("start\n");
  EXPECT_EQ(bar().Left(), 100);
  EXPECT_EQ(bar().Top(), 14400 - 5000 - 100);
}

} // namespace
} // namespace qb::testing_support
