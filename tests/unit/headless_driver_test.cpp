// The script language of quillbay-headless and the recording platform under it.

#include "platform/headless/driver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include <stdlib.h>

#include "platform/headless/headless_platform.h"
#include "platform/headless/transcript.h"
#include "platform/paths.h"
#include "platform/shortcut.h"
#include "support/temp_folder.h"
#include "support/transcript_text.h"

namespace qb {
namespace {

namespace fs = std::filesystem;

using test::TempFolder;

// getline splits only at '\n', so a final newline adds no empty line and a '\r' stays at the end
// of its line.
std::vector<std::string> splitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The search resumes after the inserted text, so a replacement that contains the searched text is
// not replaced again: "a" to "aa" in "aa" gives "aaaa".
std::string replaceAll(std::string text, const std::string& from, const std::string& to) {
  for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

// status is what ScriptDriver::run returned: 0 when the script ran to its end, 2 when it stopped
// at an error, as the tests below expect.
struct ScriptRun {
  int status = 0;
  std::vector<std::string> lines; // the program folder written as <folder>
  std::string errors;
};

// Runs a script on a fresh program folder, as the script tests do; <folder>
// stands for the folder's path in the script and in what it prints.
ScriptRun runScript(const std::string& script) {
  // The folder is declared first so it outlives the driver, and the driver sits in its own block
  // so it is destroyed before the streams are read.
  TempFolder folder;
  std::ostringstream out, err;
  ScriptRun result;
  {
    ScriptDriver driver(out, err);
    // If the driver refuses the folder, this throws with the driver's error text, which fails the
    // calling test.
    if (!driver.setFolder(folder.path())) throw std::runtime_error(err.str());
    // <folder> in the script becomes the real path before the driver reads it.
    std::istringstream in(replaceAll(script, "<folder>", folder.path()));
    result.status = driver.run(in);
  }
  // The real path is written back as <folder> in both outputs, so expectations do not depend on
  // the temporary folder's name.
  result.lines = splitLines(replaceAll(out.str(), folder.path(), "<folder>"));
  result.errors = replaceAll(err.str(), folder.path(), "<folder>");
  return result;
}

// ---------------------------------------------------------------- lexer

TEST(ScriptLexer, SplitsWordsAndReadsQuotedEscapes) {
  // Each word records whether it was quoted, so the bare and quoted forms of the same text, such
  // as cancel, differ.
  struct Case {
    std::string line;
    std::vector<ScriptWord> words;
  };
  // Inside quotes the escapes \", \\, \n, \r, \t and \x with two hex digits are read, and \x00
  // yields a real NUL, hence the three-byte expected string.
  const Case cases[] = {
      {"get SectionCount", {{"get", false}, {"SectionCount", false}}},
      {"  \tstart \t ", {{"start", false}}},
      {"", {}},
      {R"(answer input "two words")", {{"answer", false}, {"input", false}, {"two words", true}}},
      {R"(x "" y)", {{"x", false}, {"", true}, {"y", false}}},
      {R"("a\"b" "c\\d")", {{"a\"b", true}, {"c\\d", true}}},
      {R"("\n\r\t")", {{"\n\r\t", true}}},
      {R"("\x41\xff\x00")", {{std::string("A\xFF\0", 3), true}}},
      {R"(cancel "cancel")", {{"cancel", false}, {"cancel", true}}},
      // Outside quotes a backslash and a quote are ordinary characters.
      {R"(a\nb c"d)", {{"a\\nb", false}, {"c\"d", false}}},
  };
  for (const Case& c : cases) EXPECT_EQ(splitScriptLine(c.line), c.words) << c.line;
}

TEST(ScriptLexer, RejectsBrokenQuotes) {
  struct Case {
    std::string line;
    std::string reason;
  };
  // A closing quote must be followed by a blank or the end of the line, and a backslash just
  // before the end leaves the quote open.
  const Case cases[] = {
      {R"(file a "open)", "unterminated quote"},
      {R"(file a "ends in a backslash\)", "unterminated quote"},
      {R"(file a "\q")", "unknown escape \\q"},
      {R"(file a "\x4")", "\\x needs two hex digits"},
      {R"(file a "\xG0")", "\\x needs two hex digits"},
      {R"(file a "b"c)", "a blank must follow a closing quote"},
  };
  // A line that lexes without throwing is itself a failure; otherwise the ScriptError text is
  // compared exactly.
  for (const Case& c : cases) {
    try {
      splitScriptLine(c.line);
      ADD_FAILURE() << "no error for " << c.line;
    } catch (const ScriptError& e) {
      EXPECT_EQ(e.what(), c.reason) << c.line;
    }
  }
}

TEST(ScriptLexer, ReadsDecimalAndHexNumbers) {
  struct Case {
    std::string text;
    std::optional<double> number;
  };
  // A number is an optional sign and decimal digits with at most one point and a digit on at least
  // one side, or &H with one to eight hex digits in either case. Hex is read as a signed 32-bit
  // value, so &HFFFFFFFF is -1 and &H8000000F is 2147483663 - 4294967296 = -2147483633; nine
  // digits are refused. Exponents, inf, nan, 0x, doubled or trailing signs and blanks are refused.
  const Case cases[] = {
      {"0", 0.0},
      {"42", 42.0},
      {"-1", -1.0},
      {"+3", 3.0},
      {"52.5", 52.5},
      {".5", 0.5},
      {"-.25", -0.25},
      {"7.", 7.0},
      {"&H0", 0.0},
      {"&HFF", 255.0},
      {"&hc0c0c0", 12632256},
      {"&H8000000F", -2147483633.0},
      {"&HFFFFFFFF", -1},
      {"&H100000000", {}},
      {"&H", {}},
      {"&HG", {}},
      {"1e5", {}},
      {"inf", {}},
      {"nan", {}},
      {"0x10", {}},
      {"1.2.3", {}},
      {"--1", {}},
      {"1-", {}},
      {"", {}},
      {".", {}},
      {"-", {}},
      {"True", {}},
      {" 1", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(parseScriptNumber(c.text), c.number) << c.text;
}

// ---------------------------------------------------------------- quoting

TEST(TranscriptQuoting, ShowsEveryByteAndKeepsValueKinds) {
  struct Case {
    Variant value;
    std::string shown;
  };
  // Strings are shown in double quotes, with a backslash before a quote or a backslash. Bytes
  // below a blank, 0x7F and every byte above it are written \xHH in capitals, so UTF-8 shows byte
  // by byte. Numbers take their shortest form without a trailing .0, and booleans print True or
  // False.
  const Case cases[] = {
      {std::string("plain"), R"("plain")"},
      {std::string(""), R"("")"},
      {std::string("say \"hi\""), R"("say \"hi\"")"},
      {std::string("C:\\dir"), R"("C:\\dir")"},
      {std::string("a\tb\r\n"), R"("a\x09b\x0D\x0A")"},
      {std::string("\x7F\x1F "), R"("\x7F\x1F ")"},
      {std::string("\xE2\x80\xA2 \xFF"), R"("\xE2\x80\xA2 \xFF")"},
      {std::string(1, '\0'), R"("\x00")"},
      {52.5, "52.5"},
      {-1.0, "-1"},
      {8421504.0, "8421504"},
      {0.1, "0.1"},
      {true, "True"},
      {false, "False"},
  };
  for (const Case& c : cases) EXPECT_EQ(formatValue(c.value), c.shown) << c.shown;
  // With false a double quote passes through, while backslashes and control bytes are still
  // escaped.
  EXPECT_EQ(escapeBytes("a\"b\\c\n", false), "a\"b\\\\c\\x0A");
}

// ---------------------------------------------------------------- scripts without the program

// A script that runs to its end with this transcript.
struct TranscriptCase {
  // The name only labels failures.
  const char* name;
  std::string script;
  std::vector<std::string> transcript;
};

// Each script must print exactly these lines and end with status 0; its errors are shown when it
// does not.
void expectTranscripts(const std::vector<TranscriptCase>& cases) {
  for (const TranscriptCase& c : cases) {
    const ScriptRun run = runScript(c.script);
    EXPECT_EQ(run.lines, c.transcript) << c.name;
    EXPECT_EQ(run.status, 0) << c.name << ": " << run.errors;
  }
}

// A script that stops at an error, having printed this transcript.
struct ErrorCase {
  const char* name;
  std::string script;
  std::vector<std::string> transcript;
  std::string errors;
};

// Each script must stop with status 2 after printing exactly these lines, and its error stream
// must hold exactly the line naming the script line and the reason.
void expectErrors(const std::vector<ErrorCase>& cases) {
  for (const ErrorCase& c : cases) {
    const ScriptRun run = runScript(c.script);
    EXPECT_EQ(run.lines, c.transcript) << c.name;
    EXPECT_EQ(run.status, 2) << c.name;
    EXPECT_EQ(run.errors, c.errors) << c.name;
  }
}

// cat prints "cat NAME", then each line of the file with its line end kept visible, then "end of
// NAME"; a missing file or a folder prints only "cat NAME: missing". The cases also show that file
// makes the folders on its path and that absolute paths are taken. # comments are skipped without
// being lexed, so an unbalanced quote there is harmless, and a CR before a script line's LF is
// dropped.
TEST(ScriptFiles, CatWritesEachLineOfTheFileWithEveryByteVisible) {
  expectTranscripts({
      {"lines end after LF",
       "file a.txt \"one\\r\\ntwo\\nthree\"\ncat a.txt\n",
       {"cat a.txt", R"(one\x0D\x0A)", R"(two\x0A)", "three", "end of a.txt"}},
      {"quotes stay, backslashes and high bytes are escaped",
       "file b \"\\\"q\\\" \\\\ \\xFF\\x7F\\t\"\ncat b\n",
       {"cat b", R"("q" \\ \xFF\x7F\x09)", "end of b"}},
      {"an empty file", "file empty\ncat empty\n", {"cat empty", "end of empty"}},
      {"a missing file", "cat nothing.ini\n", {"cat nothing.ini: missing"}},
      {"a folder is no file", "mkdir sub/deeper\ncat sub\n", {"cat sub: missing"}},
      {"folders on the way are made", "file a/b/c \"x\"\ncat a/b/c\n", {"cat a/b/c", "x", "end of a/b/c"}},
      {"absolute paths",
       "mkdir d\nfile <folder>/d/x \"1\"\ncat <folder>/d/x\n",
       {"cat <folder>/d/x", "1", "end of <folder>/d/x"}},
      {"comments and blank lines are skipped",
       "# a comment\n\n   # indented \"unbalanced\n\t\nfile c \"x\"\ncat c\n",
       {"cat c", "x", "end of c"}},
      {"CR LF script lines", "file c \"x\"\r\ncat c\r\n", {"cat c", "x", "end of c"}},
  });
}

// ini matches section and key without case, trims blanks and the surrounding quotes from the
// value, and reads a missing key or file as empty. It returns at most 511 bytes, so the 600-byte
// value is cut. Non-ASCII bytes pass through and are shown escaped.
TEST(ScriptFiles, IniReadsOneKeyAsTheProgramWould) {
  const std::string longValue(600, 'v');
  expectTranscripts({
      {"a value, its quotes stripped",
       "file s.ini \"[Options]\\r\\nName = \\\"Big Bar\\\" \\r\\n\"\nini s.ini Options Name\n",
       {R"([Options] Name = "Big Bar")"}},
      {"names match without case",
       "file s.ini \"[options]\\nNAME=x\\n\"\nini s.ini Options name\n",
       {R"([Options] name = "x")"}},
      {"a missing key or file reads empty",
       "file s.ini \"[Options]\\nA=1\\n\"\nini s.ini Options B\nini none.ini Options A\n",
       {R"([Options] B = "")", R"([Options] A = "")"}},
      {"the buffer holds 511 bytes",
       "file s.ini \"[S]\\nk=" + longValue + "\"\nini s.ini S k\n",
       {"[S] k = \"" + longValue.substr(0, 511) + "\""}},
      {"bytes pass through", "file s.ini \"[S]\\nk=a\\xFFb\"\nini s.ini S k\n", {R"([S] k = "a\xFFb")"}},
  });
}

// After an error nothing more runs, as the missing output of the second cat shows, and line
// numbers count blank lines. Looking, events, close and call all need start first. Paths in errors
// are built with joinPath because the separator follows the host's path rules.
TEST(ScriptErrors, StopTheScriptWithTheLineAndTheReason) {
  expectErrors({
      {"an unknown command",
       "file a \"1\"\ncat a\nfrobnicate 3\ncat a\n",
       {"cat a", "1", "end of a"},
       "line 3: no command frobnicate\n"},
      {"a lexer error", "\n\ncat \"a\n", {}, "line 3: unterminated quote\n"},
      {"too few arguments", "ini a.ini Options\n", {}, "line 1: ini takes FILE SECTION KEY\n"},
      {"too many arguments", "cat a b\n", {}, "line 1: cat takes FILE\n"},
      {"looking before start", "get SectionCount\n", {}, "line 1: the program has not started\n"},
      {"an event before start", "Form_Click\n", {}, "line 1: the program has not started\n"},
      {"closing before start", "close\n", {}, "line 1: the program has not started\n"},
      {"a call before start", "call SaveSettings\n", {}, "line 1: the program has not started\n"},
      {"a bad trace kind", "trace on paint\n", {}, "line 1: trace KIND is sleep, yield, move or all\n"},
      {"a bad trace switch", "trace up all\n", {}, "line 1: trace takes on or off\n"},
      {"a bad answer", "answer msgbox maybe\n", {}, "line 1: answer msgbox takes ok, yes or no\n"},
      {"an unknown dialog",
       "answer print ok\n",
       {},
       "line 1: no dialog print (input, msgbox, font, color, file, add, properties, copy, start)\n"},
      {"a bad start answer",
       "answer start \"gone\" shown\n",
       {},
       "line 1: answer start takes ok or REASON [reported]\n"},
      {"a bad number", "answer color red\n", {}, "line 1: red is not a number\n"},
      {"a bad drive letter", "drive ab 2\n", {}, "line 1: ab is not a drive letter\n"},
      {"a bad byte count", "drive a 2 -5\n", {}, "line 1: -5 is not a byte count\n"},
      {"a bad clock", "clock 1998-02-30 10:00:00\n", {}, "line 1: clock takes YYYY-MM-DD HH:MM:SS\n"},
      {"a bad family", "family 98\n", {}, "line 1: family takes nt or 95\n"},
      {"an unknown privilege step", "lasterror OpenToken 5\n", {}, "line 1: no privilege step OpenToken\n"},
      {"a folder that is no directory",
       "folder /nonexistent/quillbay\n",
       {},
       "line 1: /nonexistent/quillbay is not a directory\n"},
      {"a file where a folder is",
       "mkdir d\nfile d \"x\"\n",
       {},
       "line 2: cannot write " + joinPath("<folder>", "d") + "\n"},
      {"readonly of a missing file",
       "readonly ghost\n",
       {},
       "line 1: cannot make " + joinPath("<folder>", "ghost") + " read-only: No such file or directory\n"},
  });
}

// ---------------------------------------------------------------- scripts with the program

TEST(ScriptLooking, GetPrintsModelVariablesFormsAndControls) {
  // Three drives are set up before start, so the drive list has three entries, and a List index
  // past the end reads as an empty string. hider is found on Form1 without naming the form.
  const ScriptRun run = runScript("drive a 2\ndrive c 3\ndrive d 5\nstart\n"
                                  "get SectionCount\n"
                                  "get SectionName(0)\n"
                                  "get EditMode\n"
                                  "get Form1.Caption\n"
                                  "get Form1.Loaded\n"
                                  "get frmSplash.Loaded\n"
                                  "get Form1.Width\n"
                                  "get hider.Left\n"
                                  "get Form1.hider.Width\n"
                                  "get buttonObj(0).FontSize\n"
                                  "get buttonObj(0).Picture\n"
                                  "get Drive1.ListCount\n"
                                  "get Drive1.List(2)\n"
                                  "get Drive1.List(9)\n"
                                  "get Screen.Width\n");
  ASSERT_EQ(run.status, 0) << run.errors;
  const std::vector<std::string> expected = {
      "SectionCount = 1",
      "SectionName(0) = \"Section 1\"",
      "EditMode = False",
      "Form1.Caption = \"Ostra Quillbay\"",
      "Form1.Loaded = True",
      "frmSplash.Loaded = False",
      "Form1.Width = 2500",
      "hider.Left = -510",
      "Form1.hider.Width = 255",
      "buttonObj(0).FontSize = 6.75",
      "buttonObj(0).Picture = none",
      "Drive1.ListCount = 3",
      "Drive1.List(2) = \"d:\"",
      "Drive1.List(9) = \"\"",
      "Screen.Width = 19200",
  };
  // start prints lines of its own first, so only the last lines of the transcript are compared.
  ASSERT_GE(run.lines.size(), expected.size());
  EXPECT_EQ(std::vector<std::string>(run.lines.end() - static_cast<std::ptrdiff_t>(expected.size()),
                                     run.lines.end()),
            expected);
}

// Each case runs start, one set and a get of the same expression, which is cut from the expected
// line before " = ". Values convert to the target's type: 12 becomes the caption "12", and 0 is
// False and -1 True for a boolean property. EnableHide is numeric and stores True as -1.
TEST(ScriptLooking, SetAssignsAsTheProgramWouldAndGetReadsItBack) {
  struct Case {
    std::string set;
    std::string get;
  };
  const Case cases[] = {
      {"set SectionName(0) \"New name\"", "SectionName(0) = \"New name\""},
      {"set SectionCount 3", "SectionCount = 3"},
      {"set SectionColor(2) &HFF", "SectionColor(2) = 255"},
      {"set EditMode True", "EditMode = True"},
      {"set EditMode 0", "EditMode = False"},
      {"set EnableHide True", "EnableHide = -1"},
      {"set Form1.Caption 12", "Form1.Caption = \"12\""},
      {"set Form1.Left 52.5", "Form1.Left = 52.5"},
      {"set Form1.Visible False", "Form1.Visible = False"},
      {"set Form1.BackColor &H8000000F", "Form1.BackColor = -2147483633"},
      {"set hider.Caption \"x y\"", "hider.Caption = \"x y\""},
      {"set buttonObj(2).Visible -1", "buttonObj(2).Visible = True"},
      {"set buttonObj(2).Picture /icons/a.png", "buttonObj(2).Picture = \"/icons/a.png\""},
      {"set Screen.Height 9000", "Screen.Height = 9000"},
  };
  for (const Case& c : cases) {
    const std::string expression = c.get.substr(0, c.get.find(" = "));
    const ScriptRun run = runScript("start\n" + c.set + "\nget " + expression + "\n");
    ASSERT_EQ(run.status, 0) << c.set << ": " << run.errors;
    ASSERT_FALSE(run.lines.empty());
    EXPECT_EQ(run.lines.back(), c.get) << c.set;
  }
}

TEST(ScriptLooking, RejectsWhatTheProgramDoesNotHave) {
  struct Case {
    std::string line;
    std::string reason;
  };
  const Case cases[] = {
      {"get NoSuchThing", "no variable NoSuchThing"},
      {"get ButtonPath", "ButtonPath is an array: give an index"},
      {"get ButtonPath(201)", "no element ButtonPath(201)"},
      {"get Form1.Colour", "Form1 has no property Colour"},
      {"get Nowhere.hider.Left", "no form Nowhere"},
      {"get buttonObj(201).Caption", "Form1 has no control buttonObj(201)"},
      {"get HScroll1.Caption", "HScroll1 has no property Caption"},
      {"get hider.ListCount", "hider has no property ListCount"},
      {"set SectionCount many", "many is not a number"},
      {"set Form1.Visible maybe", "maybe is not True, False or a number"},
      {"set Drive1.ListCount 3", "cannot set Drive1.ListCount"},
      {"Form1.NoSuch_Click", "Form1 has no handler NoSuch_Click"},
      {"Nowhere.Form_Click", "no form Nowhere"},
      {"sectionButton_Click", "sectionButton_Click takes Index"},
      {"sectionButton_Click 1 2", "sectionButton_Click takes Index"},
      {"sectionButton_Click 12", "Form1 has no control sectionButton(12)"},
      {"buttonObj_MouseDown 0 1 0 0", "buttonObj_MouseDown takes Index Button Shift X Y"},
      {"Form2.Form_MouseUp 1 0 0 0", "Form2 is not loaded"},
      {"call NoSuchRoutine", "no routine NoSuchRoutine"},
      {"drop hider /tmp/x", "hider has no hider_OLEDragOver or hider_OLEDragDrop"},
      {"drop nothing(3) /tmp/x", "Form1 has no control nothing(3)"},
      {"drag Form buttonObj(1)", "a drag source is a control, not Form"},
      {"drag buttonObj(1) buttonObj(0)", "buttonObj(1) is not in automatic drag mode (DragMode 1)"},
      {"start", "the program has already started"},
      {"folder /tmp", "folder must come before start"},
      {"drivelate a 2", "drivelate must come before start"},
      {"atyield 0 get SectionCount", "atyield needs N of 1 or more"},
  };
  for (const Case& c : cases) {
    const ScriptRun run = runScript("start\n" + c.line + "\n");
    EXPECT_EQ(run.status, 2) << c.line;
    EXPECT_EQ(run.errors, "line 2: " + c.reason + "\n") << c.line;
  }
}

TEST(ScriptRunning, OnlyAControlThatAUserCanDragIsDragged) {
  const ScriptRun run = runScript("start\nreOrgBut_Click\ndrag sectionButton(1) sectionButton(0)\n"
                                  "set sectionButton(0).Enabled 0\ndrag sectionButton(0) sectionButton(1)\n");
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.errors, "line 5: sectionButton(0) is disabled\n");
}

TEST(ScriptRunning, ASecondCopyEndsAtOnceAndLookingStillWorks) {
  // With previnstance, start finds another copy running: the program records an activate and ends
  // at once. get and cat still answer afterwards, but close fails because the program has already
  // ended.
  const ScriptRun run = runScript("previnstance\nstart\nget Form1.Visible\ncat Quillbay.ini\nclose\n");
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.errors, "line 5: the program has ended\n");
  const std::vector<std::string> expected = {"load Form1", "activate \"Ostra Quillbay\"", "end",
                                             "Form1.Visible = False", "cat Quillbay.ini: missing"};
  EXPECT_EQ(run.lines, expected);
}

TEST(ScriptRunning, CloseEndsTheProgramOnceAfterItsWindowsWent) {
  // close unloads Form1 and then ends exactly once; a get after the end still works and sees the
  // form unloaded.
  const ScriptRun run = runScript("start\nclose\nget Form1.Loaded\n");
  ASSERT_EQ(run.status, 0) << run.errors;
  const auto end = std::find(run.lines.begin(), run.lines.end(), "end");
  ASSERT_NE(end, run.lines.end());
  EXPECT_EQ(std::count(run.lines.begin(), run.lines.end(), "end"), 1);
  EXPECT_EQ(*(end - 1), "unload Form1");
  EXPECT_EQ(*(end + 1), "Form1.Loaded = False");
}

TEST(ScriptRunning, TraceShowsSleepsYieldsAndMovesOnlyWhileOn) {
  // Without trace, no line reports a sleep, a yield or a move.
  const ScriptRun quiet = runScript("start\nset Form1.Left 100\n");
  for (const auto& line : quiet.lines) {
    EXPECT_NE(line.rfind("sleep ", 0), 0u) << line;
    EXPECT_NE(line, "yield");
    EXPECT_NE(line.rfind("move ", 0), 0u) << line;
  }

  // Trace is switched on before start, so start-up's sleeps, yields and moves appear; each kind is
  // then switched off on its own.
  const ScriptRun traced =
      runScript("trace on all\nstart\ntrace off sleep\ntrace off yield\n"
                "set Form1.Left 52.5\nset Form1.Left 52.5\ntrace off move\nset Form1.Top 1\n");
  ASSERT_EQ(traced.status, 0) << traced.errors;
  auto has = [&](const std::string& line) {
    return std::find(traced.lines.begin(), traced.lines.end(), line) != traced.lines.end();
  };
  EXPECT_TRUE(has("sleep 5"));
  EXPECT_TRUE(has("yield"));
  // This move comes from start-up, since the script itself never sets Left to 10.
  EXPECT_TRUE(has("move Form1.Left = 10"));
  // Every assignment is a move, changed or not; none after trace off.
  const std::vector<std::string> tail(traced.lines.end() - 2, traced.lines.end());
  EXPECT_EQ(tail, (std::vector<std::string>{"move Form1.Left = 52.5", "move Form1.Left = 52.5"}));
}

TEST(ScriptRunning, AtYieldRunsACommandInsideTheProgramsYield) {
  // Start-up yields before it has loaded the settings.
  const ScriptRun run = runScript("atyield 1 get SettingsLoaded\nstart\nget SettingsLoaded\n");
  ASSERT_EQ(run.status, 0) << run.errors;
  const auto during = std::find(run.lines.begin(), run.lines.end(), "SettingsLoaded = 0");
  const auto after = std::find(run.lines.begin(), run.lines.end(), "SettingsLoaded = 1");
  ASSERT_NE(during, run.lines.end());
  ASSERT_NE(after, run.lines.end());
  EXPECT_LT(during, std::find(run.lines.begin(), run.lines.end(), "show Form1"));
  // The plain get after start prints the very last line.
  EXPECT_EQ(after, run.lines.end() - 1);

  // A failing deferred command stops the script with the line of the atyield that queued it, and
  // later lines never run, so no cat output appears.
  const ScriptRun failing = runScript("atyield 2 get Nothing\nstart\ncat x\n");
  EXPECT_EQ(failing.status, 2);
  EXPECT_EQ(failing.errors, "line 1: no variable Nothing\n");
  EXPECT_EQ(std::find(failing.lines.begin(), failing.lines.end(), "cat x: missing"), failing.lines.end());
}

TEST(ScriptRunning, DropsCarryFilesMadeAbsolute) {
  // file with no text writes an empty prog.sh in the program folder; drop hands buttonBG both
  // names, and two buttons result.
  const ScriptRun run = runScript("start\nfile prog.sh\ndrop buttonBG prog.sh /bin/sh\nget ButtonCount\n"
                                  "get ButtonPath(1)\n");
  ASSERT_EQ(run.status, 0) << run.errors;
  ASSERT_GE(run.lines.size(), 2u);
  EXPECT_EQ(run.lines[run.lines.size() - 2], "ButtonCount = 2");
  // The absolute /bin/sh arrives unchanged as ButtonPath(1).
  EXPECT_EQ(run.lines.back(), "ButtonPath(1) = \"/bin/sh\"");
}

// A disabled control behaves as it would for a user on the platform: a press, a scroll change, a
// menu choice or a drop on it does nothing, and a click goes to its form instead. absent names a
// line that must not appear, such as the sound a press plays.
TEST(ScriptRunning, EventsComeAsAUsersWouldOnThePlatform) {
  struct Case {
    const char* name;
    std::string script;
    std::string last;   // the script's last line prints this
    std::string absent; // and no line starts with this
  };
  // The sound line that a press on buttonObj(0) plays, used as the prefix that must be absent when
  // the button is disabled.
  const std::string clickdown = R"(sound "<folder>/clickdown.wav" 0)";
  const Case cases[] = {
      {"an enabled button takes the press", "buttonObj_MouseDown 0 1 0 0 0\nget ButtonDown\n",
       "ButtonDown = True", ""},
      {"a disabled one does not",
       "set buttonObj(0).Enabled False\nbuttonObj_MouseDown 0 1 0 0 0\nget ButtonDown\n",
       "ButtonDown = False", clickdown},
      {"a click on a disabled control clicks its form",
       "set sectionButton(0).Enabled False\nsectionButton_Click 0\nget WindowShade\n", "WindowShade = 1", ""},
      {"a disabled scroll bar does not change",
       "set HScroll1.Enabled False\nHScroll1_Change\nget WindowShade\n", "WindowShade = 0",
       R"(sound "<folder>/scroll.wav" 1)"},
      {"a disabled menu item is not chosen",
       "set addsection.Enabled False\naddsection_Click\nget SectionCount\n", "SectionCount = 1", "input "},
      {"nothing is dropped on a disabled control",
       "set buttonObj(0).Enabled False\ndrop buttonObj(0) x\nget ButtonCount\n", "ButtonCount = 0",
       "focus buttonObj(0)"},
  };
  for (const Case& c : cases) {
    const ScriptRun run = runScript("start\n" + c.script);
    ASSERT_EQ(run.status, 0) << c.name << ": " << run.errors;
    EXPECT_EQ(run.lines.back(), c.last) << c.name;
    if (!c.absent.empty()) {
      // rfind at position 0 matches only at the start of a line, so this checks that no line
      // begins with absent.
      for (const std::string& line : run.lines) EXPECT_NE(line.rfind(c.absent, 0), 0u) << c.name;
    }
  }
}

// ---------------------------------------------------------------- the platform's own lines

class HeadlessHost : public ::testing::Test {
protected:
  // Members are built in declaration order (folder, out, transcript, host), so the transcript
  // writes into out and the host records into the transcript; the host is told the program folder
  // at once.
  HeadlessHost() : transcript(out), host(transcript) { host.setProgramFolder(folder.path()); }

  // The transcript's lines, the folder as the transcript writes it shown as
  // <folder>.
  std::vector<std::string> lines() {
    // The folder path is replaced in the escaped form the transcript writes it in, and out is
    // emptied so each call returns only the lines since the last call.
    auto result = splitLines(replaceAll(out.str(), test::transcriptEscaped(folder.path()), "<folder>"));
    out.str("");
    return result;
  }

  TempFolder folder;
  std::ostringstream out;
  Transcript transcript;
  HeadlessPlatform host;
};

// Answers wait in one queue per kind and are taken in order. An empty queue gives each dialog its
// default: no for yes/no, ok for an OK box, cancel for input, font, colour and file, a count of 0
// for a copy, and success for a start.
TEST_F(HeadlessHost, DialogsTakeQueuedAnswersInOrderThenTheirDefaults) {
  Platform& p = host.platform();
  struct Case {
    const char* name;
    std::function<void()> call;
    std::string line;
  };
  // Two Yes answers are queued: the first yes/no box takes one and the OK box takes the other but
  // still shows ok, so the third box finds the queue empty and answers no.
  host.queueMessage(MessageResult::Yes);
  host.queueMessage(MessageResult::Yes);
  host.queueInput(std::string("Games"));
  host.queueInput(std::nullopt);
  host.queueFont(FontChoice{"Liberation Sans", 10, true, false});
  host.queueColor(0x00FF00);
  host.queueFile(std::string("/opt/x.ico"));
  host.queueCopy(CopyResult{5, true});
  // One start queue serves startProcess, openDocument and startEntry alike, in the order of the
  // calls.
  host.queueStart(StartResult::failure("No such file or directory"));
  host.queueStart(StartResult::failure("Windows cannot find it", true));
  host.queueStart(StartResult::success());
  // After the title and font, these fields are printed in this order.
  const FontRequest request{"Fonts", FontChoice{"Arial", 6.75, false, true}, 4, 9, 3};
  const Case cases[] = {
      {"yes to a yes/no box", [&] { p.dialogs.messageBox("Sure?", MessageStyle::YesNo, "Confirmation"); },
       R"(msgbox "Sure?" yesno "Confirmation" -> yes)"},
      {"an OK box answers ok", [&] { p.dialogs.messageBox("Done", MessageStyle::Ok, "T"); },
       R"(msgbox "Done" ok "T" -> ok)"},
      {"a yes/no box defaults to no", [&] { p.dialogs.messageBox("Again?", MessageStyle::YesNo, "C"); },
       R"(msgbox "Again?" yesno "C" -> no)"},
      {"an input text", [&] { p.dialogs.inputBox("Name:", "T", "old"); },
       R"(input "Name:" "T" "old" -> "Games")"},
      {"an input cancel", [&] { p.dialogs.inputBox("Name:", "T", ""); }, R"(input "Name:" "T" "" -> cancel)"},
      {"input defaults to cancel", [&] { p.dialogs.inputBox("P", "T", "d"); },
       R"(input "P" "T" "d" -> cancel)"},
      {"a font", [&] { p.dialogs.fontDialog(request); },
       R"(fontdialog "Fonts" "Arial" 6.75 False True 4 9 3 -> "Liberation Sans" 10 True False)"},
      {"font defaults to cancel", [&] { p.dialogs.fontDialog(request); },
       R"(fontdialog "Fonts" "Arial" 6.75 False True 4 9 3 -> cancel)"},
      {"a colour", [&] { p.dialogs.colorDialog(255); }, "colordialog 255 -> 65280"},
      {"colour defaults to cancel", [&] { p.dialogs.colorDialog(0); }, "colordialog 0 -> cancel"},
      {"a file", [&] { p.dialogs.fileDialog(); }, R"(filedialog -> "/opt/x.ico")"},
      {"file defaults to cancel", [&] { p.dialogs.fileDialog(); }, "filedialog -> cancel"},
      {"a scripted copy",
       [&] {
         p.shell.copyFiles({"/a", "/b c"}, "/d");
       },
       R"(shellcopy "/a" "/b c" -> "/d" = 5 aborted)"},
      {"copy defaults to success", [&] { p.shell.copyFiles({"/a"}, "/d"); }, R"(shellcopy "/a" -> "/d" = 0)"},
      {"a start that fails", [&] { EXPECT_FALSE(p.shell.startProcess("/bin/x", 1).started); },
       R"(process "/bin/x" 1 -> failed "No such file or directory")"},
      {"a failure the platform has shown", [&] { EXPECT_TRUE(p.shell.openDocument("/a.txt").reported); },
       R"(opendocument "/a.txt" -> failed "Windows cannot find it" reported)"},
      {"a start queued to succeed", [&] { EXPECT_TRUE(p.shell.startEntry("/e.desktop", "").started); },
       R"(startentry "/e.desktop" "")"},
      {"start defaults to success", [&] { EXPECT_TRUE(p.shell.openDocument("/b").started); },
       R"(opendocument "/b")"},
  };
  // Each call must print exactly one line.
  for (const Case& c : cases) {
    c.call();
    EXPECT_EQ(lines(), std::vector<std::string>{c.line}) << c.name;
  }
}

// Each service call prints one line: strings quoted and escaped, the owner by name, and 0xFFFFFFFF
// as the unsigned 4294967295.
TEST_F(HeadlessHost, ServicesRecordTheirCalls) {
  Platform& p = host.platform();
  Forms forms;
  struct Case {
    std::function<void()> call;
    std::string line;
  };
  // A form with no controls, needed only as the tray icon's owner.
  class TrayForm : public Form {
  public:
    explicit TrayForm(Forms& f) : Form(f, "frmTray") {}

  protected:
    void design() override {}
  } tray(forms);
  const Case cases[] = {
      {[&] { p.sound.play(joinPath(p.programFolder, "clickup.wav"), 0); },
       "sound " + test::transcriptText(joinPath("<folder>", "clickup.wav")) + " 0"},
      {[&] { p.shell.shellExecute(Shell::Owner::Desktop, "open", "/bin/x", "-a \"b\"", "/bin", 1); },
       R"(shellexecute desktop "open" "/bin/x" "-a \"b\"" "/bin" 1)"},
      {[&] { p.shell.shellExecute(Shell::Owner::Form1, "", "d:\\", "", "", 5); },
       R"(shellexecute Form1 "" "d:\\" "" "" 5)"},
      {[&] { p.shell.startProcess("/bin/x 1", 1); }, R"(process "/bin/x 1" 1)"},
      {[&] { p.shell.openDocument("/home/a.txt"); }, R"(opendocument "/home/a.txt")"},
      {[&] { p.shell.startEntry("/a/b.desktop", "'/c d'"); }, R"(startentry "/a/b.desktop" "'/c d'")"},
      {[&] { p.tray.add(tray, 1, 7, 512, "Ostra Quillbay"); }, R"(tray add 1 7 512 "Ostra Quillbay")"},
      {[&] { p.tray.remove(tray, 1, 0, 0, ""); }, R"(tray delete 1 0 0 "")"},
      {[&] { p.session.exitWindows(5, 0xFFFFFFFF); }, "exitwindows 5 4294967295"},
      {[&] { p.ejector.eject(4, 68); }, "eject 4 68"},
      // A refusal queued for the next request is used once, by that request.
      {[&] {
         // The refusal waits for the next exit request; the case after this one shows the
         // following request succeeding.
         host.refuseExit("Not authorized.");
         EXPECT_EQ(p.session.exitWindows(2, 0xFFFFFFFF).reason, "Not authorized.");
       },
       R"(exitwindows 2 4294967295 -> refused "Not authorized.")"},
      {[&] { EXPECT_FALSE(p.session.exitWindows(2, 0xFFFFFFFF).refused); }, "exitwindows 2 4294967295"},
      {[&] {
         // A refusal queued by drive letter is used by this eject and not by the next one.
         host.refuseEject('d', "target is busy");
         EXPECT_TRUE(p.ejector.eject(4, 68).refused);
       },
       R"(eject 4 68 -> refused "target is busy")"},
      {[&] { EXPECT_FALSE(p.ejector.eject(4, 68).refused); }, "eject 4 68"},
      {[&] { p.instance.activate("Ostra Quillbay"); }, R"(activate "Ostra Quillbay")"},
      {[&] { p.files.deleteMatching(joinPath(folder.path(), "gone"), "~*.tmp"); },
       "delete " + test::transcriptText(joinPath(joinPath("<folder>", "gone"), "~*.tmp"))},
  };
  for (const Case& c : cases) {
    c.call();
    EXPECT_EQ(lines(), std::vector<std::string>{c.line});
  }
}

// The clock starts at 14:05:09 and moves one millisecond at every read, so the second read gives
// 9.001 seconds. The read of start plus sleep(250) make 251 milliseconds.
TEST_F(HeadlessHost, TheClockMovesAMillisecondAtEveryReadAndBySleeps) {
  Platform& p = host.platform();
  EXPECT_EQ(p.clock.secondsSinceMidnight(), 14 * 3600 + 5 * 60 + 9);
  EXPECT_DOUBLE_EQ(p.clock.secondsSinceMidnight(), 14 * 3600 + 5 * 60 + 9.001);
  const auto start = p.clock.monotonicMilliseconds();
  p.loop.sleep(250);
  EXPECT_EQ(p.clock.monotonicMilliseconds(), start + 251);

  // With the wall clock at the last second of a year, 998 ms of sleep leaves two reads within that
  // second, and the third read falls in the first second of the next year.
  host.setClock(DateTime{1999, 12, 31, 23, 59, 59});
  p.loop.sleep(998);
  const DateTime before = p.clock.now(); // 23:59:59.998
  const DateTime after = p.clock.now();  // 23:59:59.999
  const DateTime next = p.clock.now();   // 2000-01-01 00:00:00.000
  EXPECT_EQ(before.second, 59);
  EXPECT_EQ(after.second, 59);
  EXPECT_EQ((std::vector<int>{next.year, next.month, next.day, next.hour, next.minute, next.second}),
            (std::vector<int>{2000, 1, 1, 0, 0, 0}));
  // The fourth read comes one millisecond after midnight.
  EXPECT_DOUBLE_EQ(p.clock.secondsSinceMidnight(), 0.001);
  // Setting the wall clock leaves the monotonic one going forward.
  EXPECT_GT(p.clock.monotonicMilliseconds(), start + 251);
}

TEST_F(HeadlessHost, DrivesAnswerAsScripted) {
  // Letters are taken without case, and list gives them in lower case, sorted.
  host.addDrive('D', DriveCdRom, 0);
  host.addDrive('a', DriveRemovable, 1457664);
  host.addDrive('c', DriveFixed, 0);
  // setDriveLate makes the first two type queries for a answer DriveUnknown and the third give its
  // real type.
  host.setDriveLate('a', 2);
  Platform& p = host.platform();
  EXPECT_EQ(p.drives.list(), (std::vector<std::string>{"a:", "c:", "d:"}));
  EXPECT_EQ(p.drives.driveType("a:\\"), DriveUnknown);
  EXPECT_EQ(p.drives.driveType("a:\\"), DriveUnknown);
  EXPECT_EQ(p.drives.driveType("a:\\"), DriveRemovable);
  EXPECT_EQ(p.drives.driveType("D:\\"), DriveCdRom);
  // A letter with no drive answers DriveNoRoot.
  EXPECT_EQ(p.drives.driveType("q:\\"), DriveNoRoot);
  EXPECT_EQ(p.drives.totalBytes("A:\\"), 1457664u);
  EXPECT_EQ(p.drives.totalBytes("D:\\"), 0u);
  // Only totalBytes is recorded, as freespace lines; listing drives and asking their types print
  // nothing.
  EXPECT_EQ(lines(),
            (std::vector<std::string>{R"(freespace "A:\\" -> 1457664)", R"(freespace "D:\\" -> 0)"}));
}

TEST_F(HeadlessHost, APrivilegeErrorStaysUntilCleared) {
  // The error is set before the platform is taken and applies from OpenProcessToken on.
  host.setLastError(Session::PrivilegeStep::OpenProcessToken, 5);
  Platform& p = host.platform();
  // The top bit of version() is clear while the family is NT, and set after setFamilyNT(false).
  EXPECT_EQ(p.session.version() & 0x80000000u, 0u);
  using Step = Session::PrivilegeStep;
  p.session.clearLastError();
  EXPECT_EQ(p.session.privilegeStep(Step::GetCurrentProcess), 0u);
  EXPECT_EQ(p.session.privilegeStep(Step::OpenProcessToken), 5u);
  // A step after the failing one reports the same error until clearLastError runs, while the step
  // before it reports 0.
  EXPECT_EQ(p.session.privilegeStep(Step::LookupPrivilegeValue), 5u);
  p.session.clearLastError();
  EXPECT_EQ(p.session.privilegeStep(Step::AdjustTokenPrivileges), 0u);
  EXPECT_EQ(lines(), (std::vector<std::string>{"privilege GetCurrentProcess error=0",
                                               "privilege OpenProcessToken error=5",
                                               "privilege LookupPrivilegeValue error=5",
                                               "privilege AdjustTokenPrivileges error=0"}));
  host.setFamilyNT(false);
  EXPECT_NE(p.session.version() & 0x80000000u, 0u);
}

// A platform given a program folder makes a .temp folder there, names it in TEMP, leaves HOME
// unset, and removes that folder when destroyed.
TEST_F(HeadlessHost, TempIsAFolderOfItsOwnUnlessTheScriptSaysOtherwise) {
  const std::string temp = joinPath(folder.path(), ".temp");
  {
    // A platform of its own, scoped so that the effect of destroying it can be checked.
    std::ostringstream sink;
    Transcript t(sink);
    HeadlessPlatform own(t);
    own.setProgramFolder(folder.path());
    EXPECT_EQ(own.platform().environment.get("TEMP"), temp);
    EXPECT_TRUE(fs::is_directory(temp));
    EXPECT_EQ(own.platform().environment.get("HOME"), std::nullopt);
  }
  EXPECT_FALSE(fs::exists(temp)) << "the platform removes the TEMP folder it made";

  // Unsetting TEMP and setting LANG before the fixture's platform is asked for leaves TEMP unset
  // and creates no folder.
  host.unsetEnvironment("TEMP");
  host.setEnvironment("LANG", "C");
  EXPECT_EQ(host.platform().environment.get("TEMP"), std::nullopt);
  EXPECT_EQ(host.platform().environment.get("LANG"), "C");
  EXPECT_FALSE(fs::exists(temp));
}

// Target and folder follow the host's path rules, so the test holds on either kind of host.
TEST_F(HeadlessHost, ShortcutsAreReadFromTheirFilesAndRecorded) {
  const bool windows = kHostPathRules == PathRules::Windows;
  const std::string target = windows ? "C:\\apps\\app.exe" : "/usr/bin/app";
  const std::string work = windows ? "C:\\home" : "/home";
  const std::string link = joinPath(folder.path(), "app.lnk");
  const std::string copy = joinPath(folder.path(), "copy.lnk");
  std::ofstream(fs::path(link), std::ios::binary) << makeShellLink(target, work, "-x");
  Platform& p = host.platform();
  EXPECT_EQ(p.shortcuts.read(link).target, target);
  // copyFile gives an empty string on success and a message on failure; a second copy onto the
  // existing file fails.
  EXPECT_EQ(p.files.copyFile(link, copy), "");
  EXPECT_EQ(p.shortcuts.read(copy).arguments, "-x");
  EXPECT_NE(p.files.copyFile(link, copy), "") << "a copy never overwrites";
  fs::remove(link);
  // A removed link reads with empty fields and is recorded that way.
  EXPECT_EQ(p.shortcuts.read(link).target, "");
  const auto written = [](const std::string& name) {
    return test::transcriptText(joinPath("<folder>", name));
  };
  const std::string read =
      " -> " + test::transcriptText(target) + " " + test::transcriptText(work) + " \"-x\"";
  // Each read and each copy is recorded, the failed second copy included.
  EXPECT_EQ(lines(), (std::vector<std::string>{
                         "shortcut " + written("app.lnk") + read,
                         "copyfile " + written("app.lnk") + " -> " + written("copy.lnk"),
                         "shortcut " + written("copy.lnk") + read,
                         "copyfile " + written("app.lnk") + " -> " + written("copy.lnk"),
                         "shortcut " + written("app.lnk") + R"( -> "" "" "")",
                     }));
}

// A .desktop file goes through the same shortcut service and is recorded with target, working
// folder and arguments, with the %u field code dropped.
TEST_F(HeadlessHost, DesktopEntriesAreReadAsShortcutsAndRecorded) {
  std::ofstream(folder.path() + "/mail.desktop")
      << "[Desktop Entry]\nType=Application\nName=Mail\nExec=mail -c %u\n";
  EXPECT_EQ(host.platform().shortcuts.read(folder.path() + "/mail.desktop").name, "Mail");
  EXPECT_EQ(lines(), (std::vector<std::string>{R"(shortcut "<folder>/mail.desktop" -> "mail" "" "-c")"}));
}

// lnk resolves a relative target and folder in the program folder and keeps absolute ones; with no
// folder given, the link's working folder is empty.
TEST(ScriptShortcuts, LnkWritesAShellLinkWithItsPathsInTheProgramFolder) {
  TempFolder folder;
  std::ostringstream out, err;
  ScriptDriver driver(out, err);
  ASSERT_TRUE(driver.setFolder(folder.path()));
  const bool windows = kHostPathRules == PathRules::Windows;
  const std::string elsewhere = windows ? "C:\\windows\\notepad.exe" : "/bin/sh";
  // In the script the arguments word is quoted, so the lexer hands on -x "y z".
  std::istringstream script("mkdir links\nlnk links/a.lnk tools/app work \"-x \\\"y z\\\"\"\nlnk " +
                            test::transcriptText(joinPath(folder.path(), "b.lnk")) + " " +
                            test::transcriptText(elsewhere) + "\n");
  ASSERT_EQ(driver.run(script), 0) << err.str();
  Platform& p = driver.platform().platform();
  const ShortcutInfo a = p.shortcuts.read(resolveInFolder(folder.path(), "links/a.lnk"));
  EXPECT_EQ(a.target, resolveInFolder(folder.path(), "tools/app"));
  EXPECT_EQ(a.workingFolder, resolveInFolder(folder.path(), "work"));
  // The link holds a Windows command line; Windows hands it on as written,
  // Linux gives the same words as shell words.
  EXPECT_EQ(a.arguments, windows ? "-x \"y z\"" : "-x 'y z'");
  const ShortcutInfo b = p.shortcuts.read(joinPath(folder.path(), "b.lnk"));
  EXPECT_EQ(b.target, elsewhere);
  EXPECT_EQ(b.workingFolder, "");
}

// The host records each form's load, show, hide and unload, moves only while move tracing is on,
// focus on a form or control, popup menus and topmost changes, and nothing once detached. Controls
// on Form1 are named bare, and those on other forms carry the form's name in front.
TEST_F(HeadlessHost, FormsAreRecordedAsTheyLoadShowMoveAndTakeTheFocus) {
  class Panel : public Form {
  public:
    explicit Panel(Forms& f, std::string name) : Form(f, std::move(name)) {}
    Control* box = nullptr;
    Control* menu = nullptr;

  protected:
    void design() override {
      box = &add(ControlKind::CheckBox, "Check1", 2);
      menu = &addMenu("colormenu", "&Colour");
    }
  };
  Forms forms;
  Panel form1(forms, "Form1");
  Panel options(forms, "frmOptions");
  host.setScreen(24000, 18000);
  // attach connects the forms to the host, which is how they learn the screen size just set.
  host.attach(forms);
  EXPECT_EQ(forms.screenWidth(), 24000);
  form1.Show();
  options.Load();
  host.trace().move = true;
  options.setLeft(52.5);
  host.trace().move = false;
  options.setLeft(60);
  form1.box->SetFocus();
  options.box->SetFocus();
  options.SetFocus();
  form1.PopupMenu(*form1.menu);
  options.SetTopMost(true);
  // Unloading a shown form records hide before unload.
  form1.Unload();
  host.detach();
  // After detach this unload is not recorded.
  options.Unload();
  EXPECT_EQ(lines(), (std::vector<std::string>{
                         "load Form1", "show Form1", "load frmOptions", "move frmOptions.Left = 52.5",
                         "focus Check1(2)", "focus frmOptions.Check1(2)", "focus frmOptions",
                         "popup colormenu", "topmost frmOptions on", "hide Form1", "unload Form1"}));
}

} // namespace
} // namespace qb
