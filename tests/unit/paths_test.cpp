/*
 * Tests the path helpers, which take a PathRules value so that one build can apply either POSIX or
 * Windows rules: absolute-path checks, joining and resolving, splitting into folder and name,
 * comparison, shortcut and copied extensions, program detection and argument quoting. Each table
 * runs the same inputs through both rule sets, or through the one the case names. The quoting test
 * reads every quoted result back with a local copy of the command-line word splitting, to show
 * that the text comes back whole as exactly one word.
 */
#include "platform/paths.h"

#include <gtest/gtest.h>

#include <string>

namespace qb {
namespace {

// Short names so that each case line states which host's rules it checks.
constexpr PathRules kPosix = PathRules::Posix;
constexpr PathRules kWindows = PathRules::Windows;

TEST(PathsTest, AbsolutePathsByEachHostsRules) {
  struct Case {
    const char* path;
    bool posix;
    bool windows;
  };
  // Only "//server/share/..." is absolute under both rules. "\\single" is absolute under neither,
  // and a name that merely contains ':' later on, or starts with ':', is not a drive.
  const Case cases[] = {
      {"/usr/bin/tool", true, false},
      {"C:\\Windows\\notepad.exe", false, true},
      {"c:/tools/a.exe", false, true},
      {"d:", false, true}, // a drive, as the second character ":" says
      {"\\\\server\\share\\f.txt", false, true},
      {"//server/share/f.txt", true, true},
      {"\\single", false, false}, // the current drive's root is not a whole path
      {"3-28-1998 14-05-09-1.lnk", false, false},
      {"", false, false},
      {":x", false, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(isAbsolutePath(c.path, kPosix), c.posix) << c.path;
    EXPECT_EQ(isAbsolutePath(c.path, kWindows), c.windows) << c.path;
  }
}

TEST(PathsTest, JoiningAndResolvingUseTheHostsSeparator) {
  EXPECT_EQ(joinPath("/opt/bar", "a.lnk", kPosix), "/opt/bar/a.lnk");
  EXPECT_EQ(joinPath("/opt/bar/", "a.lnk", kPosix), "/opt/bar/a.lnk");
  EXPECT_EQ(joinPath("C:\\Bar", "a.lnk", kWindows), "C:\\Bar\\a.lnk");
  EXPECT_EQ(joinPath("C:\\Bar\\", "a.lnk", kWindows), "C:\\Bar\\a.lnk");
  EXPECT_EQ(joinPath("C:/Bar/", "a.lnk", kWindows), "C:/Bar/a.lnk");
  // An empty name still gets the separator: "C:\\Bar" plus "" gives "C:\\Bar\\".
  EXPECT_EQ(joinPath("C:\\Bar", "", kWindows), "C:\\Bar\\");

  EXPECT_EQ(resolveInFolder("C:\\Bar", "1.lnk", kWindows), "C:\\Bar\\1.lnk");
  EXPECT_EQ(resolveInFolder("C:\\Bar", "d:\\x.txt", kWindows), "d:\\x.txt");
  EXPECT_EQ(resolveInFolder("C:\\Bar", "\\\\srv\\share\\x.txt", kWindows), "\\\\srv\\share\\x.txt");
  // Under POSIX rules a drive path is not absolute, so it is joined below the folder like any
  // other name.
  EXPECT_EQ(resolveInFolder("/opt/bar", "C:\\x.txt", kPosix), "/opt/bar/C:\\x.txt");
}

TEST(PathsTest, NamePartsSplitAtEitherSeparatorOnWindows) {
  struct Case {
    const char* path;
    PathRules rules;
    const char* folder;
    const char* name;
    bool bare;
  };
  // "c:b.txt" has no folder part but is not bare either, because of its drive prefix; on POSIX a
  // backslash splits nothing.
  const Case cases[] = {
      {"/home/a/b.txt", kPosix, "/home/a/", "b.txt", false},
      {"b.txt", kPosix, "", "b.txt", true},
      {"a\\b.txt", kPosix, "", "a\\b.txt", true}, // a backslash is a name's byte on Linux
      {"c:\\a\\b.txt", kWindows, "c:\\a\\", "b.txt", false},
      {"c:\\a/b.txt", kWindows, "c:\\a/", "b.txt", false},
      {"c:b.txt", kWindows, "", "c:b.txt", false},
      {"c:\\", kWindows, "c:\\", "", false},
      {"b.txt", kWindows, "", "b.txt", true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(folderPart(c.path, c.rules), c.folder) << c.path;
    EXPECT_EQ(fileNamePart(c.path, c.rules), c.name) << c.path;
    EXPECT_EQ(isBareFileName(c.path, c.rules), c.bare) << c.path;
  }
  // ".." and the empty string never count as bare names.
  EXPECT_FALSE(isBareFileName("..", kWindows));
  EXPECT_FALSE(isBareFileName("", kPosix));
}

TEST(PathsTest, NamesCompareWithoutCaseOnlyOnWindows) {
  EXPECT_TRUE(samePath("C:\\Bar\\A.LNK", "c:/bar/a.lnk", kWindows));
  EXPECT_FALSE(samePath("C:\\Bar\\A.LNK", "c:\\bar\\b.lnk", kWindows));
  EXPECT_FALSE(samePath("/Bar/A.lnk", "/bar/a.lnk", kPosix));
  EXPECT_TRUE(samePath("/bar/a.lnk", "/bar/a.lnk", kPosix));

  // The Windows form is lowercased whole, keeping the separators as given; the POSIX form is
  // unchanged.
  EXPECT_EQ(droppedPathForm("C:\\Program Files\\Tool.EXE", kWindows), "c:\\program files\\tool.exe");
  EXPECT_EQ(droppedPathForm("/home/Ann/Tool", kPosix), "/home/Ann/Tool");
}

TEST(PathsTest, ShortcutsAndCopiedExtensionsByHost) {
  EXPECT_TRUE(isShortcutName("a.LNK", kWindows));
  EXPECT_TRUE(isShortcutName("a.lnk", kPosix));
  EXPECT_TRUE(isShortcutName("a.desktop", kPosix));
  EXPECT_FALSE(isShortcutName("a.desktop", kWindows)); // no desktop entries on Windows
  // The extension is returned with its case kept, and only for kinds the host copies: ".desktop"
  // under POSIX but not under Windows.
  EXPECT_EQ(copiedExtension("X.Desktop", kPosix), ".Desktop");
  EXPECT_EQ(copiedExtension("X.Desktop", kWindows), "");
  EXPECT_EQ(copiedExtension("X.PIF", kWindows), ".PIF");
  EXPECT_EQ(copiedExtension("x.lnk", kWindows), ".lnk");
}

TEST(PathsTest, ProgramsOnWindowsAreNamedSo) {
  struct Case {
    const char* path;
    bool program;
  };
  // Only .exe and .com count as programs, matched without regard to case, and only as the last
  // extension: "readme.exe.txt" and ".bat" are not programs.
  const Case cases[] = {
      {"c:\\tools\\setup.EXE", true}, {"c:\\tools\\edit.com", true},    {"c:\\tools\\readme.exe.txt", false},
      {"c:\\tools\\tool.lnk", false}, {"c:\\tools\\script.bat", false}, {"", false},
  };
  for (const Case& c : cases) EXPECT_EQ(isProgramPath(c.path, kWindows), c.program) << c.path;
}

// What a program's start-up code makes of one quoted word: the splitting
// rules the quoting must survive, written out here on their own.
std::string unquoteCommandLineWord(const std::string& word, std::size_t& end) {
  std::string out;
  bool quoted = false;
  std::size_t i = 0;
  // Each pass first takes a run of backslashes; what they mean depends on whether a quote follows.
  for (; i < word.size(); ++i) {
    std::size_t backslashes = 0;
    while (i < word.size() && word[i] == '\\') {
      ++backslashes;
      ++i;
    }
    // Before a quote, each pair of backslashes gives one backslash; an odd one left over makes the
    // quote literal, and otherwise the quote opens or closes a quoted stretch. Example: a, five
    // backslashes, '"' gives a, two backslashes, '"'.
    if (i < word.size() && word[i] == '"') {
      out.append(backslashes / 2, '\\');
      if (backslashes % 2 == 1) {
        out += '"';
      } else {
        quoted = !quoted;
      }
      continue;
    }
    // Backslashes not followed by a quote are kept as they are, including at the very end of the
    // word.
    out.append(backslashes, '\\');
    if (i == word.size()) break;
    // A blank or tab ends the word only outside quotes.
    if (!quoted && (word[i] == ' ' || word[i] == '\t')) break;
    out += word[i];
  }
  // Reports where the word stopped; the test requires this to be the end of the quoted text, so
  // the whole text reads back as one word.
  end = i;
  return out;
}

TEST(PathsTest, WindowsQuotingKeepsEachArgumentOneWord) {
  struct Case {
    const char* text;
    const char* quoted;
  };
  // A trailing backslash is doubled before the closing quote, so it cannot escape that quote:
  // "c:\\dir with blank\\" ends with two backslashes and then '"'. Empty text becomes "\"\"", so
  // it still counts as one word.
  const Case cases[] = {
      {"c:\\tools\\a.txt", "c:\\tools\\a.txt"},
      {"c:\\program files\\a.txt", "\"c:\\program files\\a.txt\""},
      {"", "\"\""},
      {"say \"hi\"", "\"say \\\"hi\\\"\""},
      {"c:\\dir with blank\\", "\"c:\\dir with blank\\\\\""},
      {"a\\\\\"b", "\"a\\\\\\\\\\\"b\""},
      {"100%&^|<>", "100%&^|<>"}, // no shell reads the line: nothing to escape
      {"tab\there", "\"tab\there\""},
  };
  for (const Case& c : cases) {
    const std::string quoted = quoteArgument(c.text, kWindows);
    EXPECT_EQ(quoted, c.quoted) << c.text;
    std::size_t end = 0;
    EXPECT_EQ(unquoteCommandLineWord(quoted, end), c.text) << quoted;
    EXPECT_EQ(end, quoted.size()) << quoted;
  }
}

} // namespace
} // namespace qb
