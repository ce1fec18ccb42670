/*
 * Tests the POSIX shell layer: quoting single words, deciding which files count as programs,
 * starting programs from a path and parameters, from a command line or from a desktop entry,
 * opening documents and folders with the desktop's default handler, and copying files. Most start
 * tests write a small sh script that records its physical working folder and each argument,
 * NUL-terminated, to a marker file. Because the started program runs detached, the test polls for
 * that marker. Copy tests pass an Answers object as the CopyQuestions callback to script replace
 * and cancel choices and record what was asked. Each fixture test works in its own temporary
 * folder, cleared before and after.
 */
#include "platform/paths.h"
#include "platform/posix/shell.h"
#include "support/recorded_files.h"

#include <fcntl.h>
#include <gio/gio.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace qb {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

using test::readAll;
using test::splitAtNul;
using test::writeFile;

// Waits for a file a started program writes; the program runs detached.
bool waitFor(const fs::path& path, std::chrono::milliseconds limit = 10s) {
  // Polls every 20ms, so the default 10s limit allows about 500 checks before giving up.
  for (auto waited = 0ms; waited < limit; waited += 20ms) {
    if (fs::exists(path)) return true;
    std::this_thread::sleep_for(20ms);
  }
  // Callers wrap this in EXPECT_TRUE, so a program that never ran fails the test instead of
  // hanging it.
  return false;
}

// Splits text the way GLib's shell-style parser does, an independent check that a quoted form
// reads back as the intended words.
std::vector<std::string> parseWords(const std::string& text) {
  int count = 0;
  char** words = nullptr;
  std::vector<std::string> out;
  // GLib fails on unbalanced quotes and on empty or blank input; the sentinel vector then makes
  // the caller's comparison fail visibly.
  if (!g_shell_parse_argv(text.c_str(), &count, &words, nullptr)) return {"<unparsable>"};
  for (int i = 0; i < count; ++i) out.emplace_back(words[i]);
  // The words are copied into out first, since g_strfreev frees both the array and every string in
  // it.
  g_strfreev(words);
  return out;
}

class PosixShellTest : public ::testing::Test {
protected:
  void SetUp() override {
    // The process id and test name keep concurrent test processes, and each test, in separate
    // folders.
    root = fs::temp_directory_path() / ("quillbay-shell-" + std::to_string(getpid()) + "-" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Clears anything left by an earlier run that crashed with the same pid and test name.
    fs::remove_all(root);
    fs::create_directories(root);
  }
  void TearDown() override { fs::remove_all(root); }
  fs::path root;
};

// ---- shell words ----------------------------------------------------------

TEST(ShellQuote, QuotesOnlyWhatTheShellWouldReadSpecially) {
  struct Case {
    std::string text;
    std::string quoted;
  };
  // Traces: "it's" closes the quote, adds an escaped quote and reopens, giving 'it'\''s'; the text
  // of two quotes becomes ' + '\'' + '\'' + ', i.e. ''\'''\'''; "" becomes '' so an empty argument
  // is still one word; letters, digits, "/-._,:@%+=" and non-ASCII stay bare.
  const Case cases[] = {
      {"plain", "plain"},
      {"/usr/bin/x-1.2_3,4:5@6%7+8=9", "/usr/bin/x-1.2_3,4:5@6%7+8=9"},
      {"Grüße", "Grüße"},
      {"", "''"},
      {"two words", "'two words'"},
      {"it's", "'it'\\''s'"},
      {"say \"hi\"", "'say \"hi\"'"},
      {"$(touch pwned)", "'$(touch pwned)'"},
      {"a;b", "'a;b'"},
      {"*", "'*'"},
      {"line\nbreak", "'line\nbreak'"},
      {"tab\there", "'tab\there'"},
      {"back\\slash", "'back\\slash'"},
      {"~home", "'~home'"},
      {"#not-a-comment", "'#not-a-comment'"},
      {"`id`", "'`id`'"},
      {"a|b&c>d<e", "'a|b&c>d<e'"},
      {"''", "''\\'''\\'''"},
  };
  // Each case checks both the exact quoted form and that it parses back as a single unchanged
  // word.
  for (const Case& c : cases) {
    EXPECT_EQ(quoteArgument(c.text), c.quoted) << c.text;
    // Whatever the text, the quoted form reads back as exactly one word.
    EXPECT_EQ(parseWords(quoteArgument(c.text)), std::vector<std::string>{c.text}) << c.text;
  }
}

// ---- what counts as a program ---------------------------------------------

TEST_F(PosixShellTest, ProgramsAreWhatTheKernelRunsOrWindowsNames) {
  const auto exec = fs::perms::owner_all | fs::perms::group_read | fs::perms::others_read;
  const auto plain = fs::perms::owner_read | fs::perms::owner_write;
  writeFile(root / "script", "#!/bin/sh\nexit 0\n", exec);
  writeFile(root / "script-not-executable", "#!/bin/sh\nexit 0\n", plain);
  // The executable bit alone is not enough: this file and the empty one carry it but are expected
  // not to be programs, while the #! script and the real shell binary are.
  writeFile(root / "notes.txt", "touch pwned\n", exec); // a document on a FAT stick
  writeFile(root / "empty", "", exec);
  fs::create_directories(root / "folder");
  // canonical resolves any symlinks, so the case names the binary file itself.
  const std::string elf = fs::canonical("/bin/sh").string();

  struct Case {
    std::string path;
    bool program;
  };
  // ".EXE" and ".com" count by name alone, in upper or lower case and even when the file is
  // missing; only the last extension counts, so "readme.exe.txt" does not.
  const Case cases[] = {
      {elf, true},
      {(root / "script").string(), true},
      {(root / "script-not-executable").string(), false},
      {(root / "notes.txt").string(), false},
      {(root / "empty").string(), false},
      {(root / "folder").string(), false},
      {(root / "missing").string(), false},
      {(root / "Setup.EXE").string(), true}, // by its name, present or not
      {(root / "tool.com").string(), true},
      {(root / "readme.exe.txt").string(), false},
  };
  for (const Case& c : cases) EXPECT_EQ(isProgramFile(c.path), c.program) << c.path;
}

// ---- starting programs ------------------------------------------------------

// A program that writes its working folder and then each argument, each
// followed by a NUL, to `marker`.
class PosixShellStartTest : public PosixShellTest {
protected:
  void SetUp() override {
    PosixShellTest::SetUp();
    // Spaces in the working folder, the program's folder and the program's own name check that
    // paths are never split into words.
    folder = root / "work folder";
    fs::create_directories(folder);
    marker = root / "marker";
    program = root / "bin dir" / "record args";
    // The script writes to "$out.tmp" and then renames it into place, so the marker only appears
    // once complete and waitFor never reads a half-written list. pwd -P prints the physical
    // folder, which is why tests compare against fs::canonical.
    writeFile(program,
              "#!/bin/sh\n"
              "out=" +
                  quoteArgument(marker.string()) + "\n" +
                  "{ printf '%s\\000' \"$(pwd -P)\"; for a in \"$@\"; do printf '%s\\000' \"$a\"; done; } "
                  "> \"$out.tmp\" && mv \"$out.tmp\" \"$out\"\n",
              fs::perms::owner_all);
  }

  // The working folder and the arguments the program saw.
  std::vector<std::string> seen() {
    EXPECT_TRUE(waitFor(marker)) << "the program did not run";
    std::vector<std::string> words = splitAtNul(readAll(marker));
    // Removing the marker makes the next seen() wait for a fresh run instead of rereading this
    // one.
    fs::remove(marker);
    return words;
  }

  fs::path folder, marker, program;
};

// Several names would create a "pwned" file if they ever passed through a shell, which the tests
// then check for; the empty name checks that an empty argument survives as a word.
const std::vector<std::string> kAwkwardNames = {
    "plain",
    "two words",
    "it's",
    "say \"hi\"",
    "$(touch pwned)",
    "a;touch pwned",
    "*",
    "line\nbreak",
    "back\\slash",
    "`touch pwned`",
    "&& touch pwned",
    "|",
    "> pwned",
    "",
};

TEST_F(PosixShellStartTest, EachQuotedArgumentArrivesAsOneUnchangedWord) {
  PosixShell shell;
  for (const std::string& name : kAwkwardNames) {
    // The parameters are one quoted string that shellExecute must split into words without a
    // shell.
    shell.shellExecute(Shell::Owner::Form1, "open", program.string(), quoteArgument(name), folder.string(),
                       1);
    const std::vector<std::string> words = seen();
    // Exactly two words: the working folder and the one argument.
    ASSERT_EQ(words.size(), 2u) << name;
    EXPECT_EQ(words[0], fs::canonical(folder).string());
    EXPECT_EQ(words[1], name);
  }
  std::string all;
  // All fourteen names joined by single spaces, checking that several quoted words in one string
  // stay separate.
  for (const std::string& name : kAwkwardNames) all += (all.empty() ? "" : " ") + quoteArgument(name);
  shell.shellExecute(Shell::Owner::Desktop, "open", program.string(), all, folder.string(), 1);
  std::vector<std::string> expected{fs::canonical(folder).string()};
  expected.insert(expected.end(), kAwkwardNames.begin(), kAwkwardNames.end());
  EXPECT_EQ(seen(), expected);
  // "pwned" is checked in both the working folder and root, where a command in the quoted text
  // would have written it.
  EXPECT_FALSE(fs::exists(folder / "pwned"));
  EXPECT_FALSE(fs::exists(root / "pwned"));
}

TEST_F(PosixShellStartTest, ABareNameIsTakenInTheFolderAndNoParametersMeanNoArguments) {
  PosixShell shell;
  // A bare name is found in the given folder, and empty parameters yield only the working folder
  // word, with no empty argument.
  shell.shellExecute(Shell::Owner::Desktop, "open", "record args", "", program.parent_path().string(), 1);
  EXPECT_EQ(seen(), std::vector<std::string>{fs::canonical(program.parent_path()).string()});
  // Parameters of only spaces likewise give no arguments, so one word is recorded.
  shell.shellExecute(Shell::Owner::Desktop, "open", program.string(), "  ", folder.string(), 1);
  EXPECT_EQ(seen().size(), 1u);
}

TEST_F(PosixShellStartTest, AMissingWorkingFolderStillStartsTheProgram) {
  PosixShell shell;
  shell.shellExecute(Shell::Owner::Desktop, "open", program.string(), "x", (root / "gone").string(), 1);
  // Only the argument is checked; the working folder the program got is not asserted.
  const std::vector<std::string> words = seen();
  ASSERT_EQ(words.size(), 2u);
  EXPECT_EQ(words[1], "x");
}

// Quoting the program path and every name lets a line of fifteen words be split back exactly, with
// no command in any name run.
TEST_F(PosixShellStartTest, ACommandLineIsSplitIntoWordsWithoutAShell) {
  PosixShell shell;
  std::string line = quoteArgument(program.string());
  for (const std::string& name : kAwkwardNames) line += " " + quoteArgument(name);
  EXPECT_TRUE(shell.startProcess(line, 1).started);
  const std::vector<std::string> words = seen();
  ASSERT_EQ(words.size(), kAwkwardNames.size() + 1);
  EXPECT_EQ(std::vector<std::string>(words.begin() + 1, words.end()), kAwkwardNames);
  EXPECT_FALSE(fs::exists(root / "pwned"));
}

TEST_F(PosixShellStartTest, ACommandLineThatCannotStartGivesFalse) {
  writeFile(root / "notes.txt", "touch " + quoteArgument((root / "pwned").string()) + "\n",
            fs::perms::owner_all);
  PosixShell shell;
  struct Case {
    std::string line;
  };
  // Each line must fail: empty, blank, an unbalanced quote, a missing file, a name not on PATH, an
  // executable text file, and a folder.
  const Case cases[] = {
      {""},
      {"   "},
      {quoteArgument(program.string()) + " 'open quote"},
      {quoteArgument((root / "missing").string())},
      {"quillbay-no-such-program-anywhere"},
      {quoteArgument((root / "notes.txt").string())}, // never read by a shell
      {quoteArgument(folder.string())},
  };
  for (const Case& c : cases) EXPECT_FALSE(shell.startProcess(c.line, 1).started) << c.line;
  // Gives any wrongly started program time to create "pwned" or the marker before they are
  // checked.
  std::this_thread::sleep_for(200ms);
  EXPECT_FALSE(fs::exists(root / "pwned"));
  // No marker also proves the recorder was not started from the line with the unbalanced quote.
  EXPECT_FALSE(fs::exists(marker));
}

TEST_F(PosixShellStartTest, AProgramOnThePathIsFoundByName) {
  PosixShell shell;
  // sh runs our recorder: the name is looked up on PATH, the rest are words.
  EXPECT_TRUE(shell.startProcess("sh " + quoteArgument(program.string()) + " 'one two'", 1).started);
  const std::vector<std::string> words = seen();
  ASSERT_EQ(words.size(), 2u);
  EXPECT_EQ(words[1], "one two");
}

// The program is the bar's own child, started without a helper process in
// between (which would cost the click a second fork and a wait): in a session
// of its own, with no input, none of the bar's other files open, and reaped
// by the bar's event loop once it ends.
TEST_F(PosixShellStartTest, AProgramIsTheBarsOwnChildInASessionOfItsOwnAndIsReaped) {
  const fs::path probe = root / "probe";
  const fs::path leaked = root / "leaked";
  writeFile(leaked, "");
  // Open in the bar without close-on-exec, as a library might leave one.
  const int barFile = ::open(leaked.c_str(), O_RDONLY);
  ASSERT_GE(barFile, 0);
  writeFile(probe,
            "#!/bin/sh\n"
            "read -r pid comm state ppid group session rest < /proc/$$/stat\n"
            "printf '%s\\000%s\\000%s\\000%s\\000%s\\000' \"$pid\" \"$ppid\" \"$session\" "
            "\"$(readlink /proc/$$/fd/0)\" \"$(readlink /proc/$$/fd/" +
                std::to_string(barFile) + " || echo none)\" > " + quoteArgument(marker.string()) +
                ".tmp && mv " + quoteArgument(marker.string()) + ".tmp " + quoteArgument(marker.string()) +
                "\n",
            fs::perms::owner_all);
  PosixShell shell;
  // Started while barFile is still open, so a leak would be visible to the probe.
  ASSERT_TRUE(shell.startProcess(quoteArgument(probe.string()), 1).started);
  ::close(barFile);
  const std::vector<std::string> words = seen();
  ASSERT_EQ(words.size(), 5u) << ::testing::PrintToString(words);
  const pid_t child = std::stoi(words[0]);
  // The parent pid equal to this test's pid shows the program is a direct child.
  EXPECT_EQ(std::stoi(words[1]), ::getpid()) << "a helper process stood between";
  // A session id equal to the child's own pid means it leads a new session.
  EXPECT_EQ(std::stoi(words[2]), child) << "the program shares the bar's session";
  EXPECT_NE(std::stoi(words[2]), ::getsid(0));
  EXPECT_EQ(words[3], "/dev/null");
  EXPECT_EQ(words[4], "none") << "the bar's file is open in the program";

  // Gone for good once the event loop has run, not left as a zombie.
  const auto limit = std::chrono::steady_clock::now() + 10s;
  // kill with signal 0 succeeds while the pid exists, zombie included; each pass runs the default
  // GLib context once without blocking so a child watch can reap it. The test never waits itself,
  // so the pid vanishing within 10s shows the event loop reaped it.
  while (::kill(child, 0) == 0 && std::chrono::steady_clock::now() < limit) {
    g_main_context_iteration(nullptr, FALSE);
    std::this_thread::sleep_for(10ms);
  }
  EXPECT_NE(::kill(child, 0), 0) << "the ended program was not reaped";
}

// %F puts all files and %f one file where the code sits in Exec, around the fixed words; Path=
// sets the working folder that the recorder prints first. The script must arrive only as an
// argument, so "pwned" stays absent.
TEST_F(PosixShellStartTest, ADesktopEntryTakesTheFilesWhereItsExecLineAsks) {
  // A dropped file that would run if "env" were given it as its program.
  const fs::path script = root / "drop it.sh";
  writeFile(script, "#!/bin/sh\ntouch " + quoteArgument((root / "pwned").string()) + "\n",
            fs::perms::owner_all);
  const fs::path notes = root / "notes.txt";
  writeFile(notes, "notes");
  struct Case {
    std::string codes;
    std::string arguments;
    std::vector<std::string> seen;
  };
  const Case cases[] = {
      {"--first %F",
       quoteArgument(script.string()) + " " + quoteArgument(notes.string()),
       {"--first", script.string(), notes.string()}},
      {"%f --last", quoteArgument(notes.string()), {notes.string(), "--last"}},
      {"%f", quoteArgument(script.string()), {script.string()}},
  };
  PosixShell shell;
  const fs::path entry = root / "tool.desktop";
  for (const Case& c : cases) {
    // The entry is rewritten at the same path for each case.
    writeFile(entry, "[Desktop Entry]\nType=Application\nName=Tool\nPath=" + folder.string() +
                         "\nExec=env QB=1 \"" + program.string() + "\" " + c.codes + "\n");
    EXPECT_TRUE(shell.startEntry(entry.string(), c.arguments).started) << c.codes;
    std::vector<std::string> expected{fs::canonical(folder).string()};
    expected.insert(expected.end(), c.seen.begin(), c.seen.end());
    EXPECT_EQ(seen(), expected) << c.codes;
  }
  // A missing entry file must report not started.
  EXPECT_FALSE(shell.startEntry((root / "missing.desktop").string(), quoteArgument(notes.string())).started);
  std::this_thread::sleep_for(200ms);
  EXPECT_FALSE(fs::exists(root / "pwned"));
}

// ---- opening documents ------------------------------------------------------

// The desktop's default handler is looked up in a desktop of our own: a
// handler entry for one made-up file type and for folders. GIO keeps what it
// read about the desktop for the life of the process, so the opening is done
// in a fresh child process.
TEST(PosixShellOpen, DocumentsAndFoldersGoToTheDefaultHandler) {
  // The threadsafe style reruns the whole test binary in the child, so GIO there starts with
  // nothing cached; the previous style is restored afterwards.
  const std::string oldStyle = GTEST_FLAG_GET(death_test_style);
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The rerun child finds this variable, skips the setup and reuses the parent's root, since its
  // own pid would give a different folder name.
  const char* given = std::getenv("QUILLBAY_OPEN_TEST_DIR");
  const fs::path root =
      given ? fs::path(given) : fs::temp_directory_path() / ("quillbay-open-" + std::to_string(getpid()));
  const fs::path marker = root / "opened";
  // The apostrophe, space and "$(x)" check that the path reaches the handler unchanged.
  const fs::path document = root / "docs" / "my doc's $(x).qbtest";
  const fs::path folder = root / "a folder";
  if (!given) {
    fs::remove_all(root);
    // The handler appends each argument, NUL-terminated, so separate launches for the document and
    // the folder both add to one marker.
    writeFile(root / "handler",
              "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\000' \"$a\" >> " + quoteArgument(marker.string()) +
                  "; done\n",
              fs::perms::owner_all);
    writeFile(root / "data" / "applications" / "quillbay-test-handler.desktop",
              "[Desktop Entry]\nType=Application\nName=Test handler\nExec=" + (root / "handler").string() +
                  " %F\nMimeType=application/x-quillbay-test;inode/directory;\nNoDisplay=true\n");
    // Maps "*.qbtest" to the made-up type with weight 50.
    writeFile(root / "data" / "mime" / "globs2", "50:application/x-quillbay-test:*.qbtest\n");
    // Makes the test handler the default for the made-up type and for folders.
    writeFile(root / "config" / "mimeapps.list", "[Default Applications]\n"
                                                 "application/x-quillbay-test=quillbay-test-handler.desktop\n"
                                                 "inode/directory=quillbay-test-handler.desktop\n");
    writeFile(document, "text");
    fs::create_directories(folder);
    fs::create_directories(root / "empty");
    setenv("QUILLBAY_OPEN_TEST_DIR", root.c_str(), 1);
  }
  // In the child the XDG variables point GIO only at the fake desktop, with empty system folders,
  // and the session bus at a path that does not exist; exit code 0 is what EXPECT_EXIT expects.
  EXPECT_EXIT(
      {
        setenv("XDG_DATA_HOME", (root / "data").c_str(), 1);
        setenv("XDG_DATA_DIRS", (root / "empty").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (root / "config").c_str(), 1);
        setenv("XDG_CONFIG_DIRS", (root / "empty").c_str(), 1);
        setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent", 1);
        PosixShell shell;
        shell.openDocument(document.string());
        // Not a program: opened, relative to the folder given.
        shell.shellExecute(Shell::Owner::Form1, "open", "a folder", "ignored", root.string(), 1);
        std::exit(0);
      },
      ::testing::ExitedWithCode(0), "");
  // Unset so nothing that runs later reuses this root.
  unsetenv("QUILLBAY_OPEN_TEST_DIR");
  GTEST_FLAG_SET(death_test_style, oldStyle);

  std::vector<std::string> opened;
  // Polls until both paths are recorded or 10s pass.
  for (auto waited = 0ms; waited < 10s && opened.size() < 2; waited += 20ms) {
    std::this_thread::sleep_for(20ms);
    opened = splitAtNul(readAll(marker));
  }
  // The two launches may write in either order, so both lists are sorted before comparing.
  std::sort(opened.begin(), opened.end());
  std::vector<std::string> expected{folder.string(), document.string()};
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(opened, expected);
  fs::remove_all(root);
}

// ---- copying ---------------------------------------------------------------

// Answers the copy's questions as the test says and records them.
class Answers : public CopyQuestions {
public:
  bool replace = false;
  int cancelAtReport = -1; // 0-based report that the user cancels
  std::vector<std::string> asked;
  std::vector<double> fractions;
  std::size_t reportsBeforeLastQuestion = 0;

  // Records the path and how many progress reports came before it, then gives the scripted answer.
  bool overwrite(const std::string& path) override {
    asked.push_back(path);
    reportsBeforeLastQuestion = fractions.size();
    return replace;
  }
  bool progress(double fraction, const std::string&) override {
    fractions.push_back(fraction);
    // Returns false, meaning cancel, only on the report whose 0-based index equals cancelAtReport;
    // with -1 no index matches, so it never cancels.
    return static_cast<int>(fractions.size()) - 1 != cancelAtReport;
  }
};

// Lists a tree as sorted strings, "name/" for folders, "name -> target" for symlinks and "name =
// contents" for files, so whole trees compare with one EXPECT_EQ.
std::vector<std::string> treeOf(const fs::path& root) {
  std::vector<std::string> entries;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    const std::string name = entry.path().lexically_relative(root).string();
    // Checked first, so a symlink is listed by its target rather than followed.
    if (entry.is_symlink())
      entries.push_back(name + " -> " + fs::read_symlink(entry.path()).string());
    else if (entry.is_directory())
      entries.push_back(name + "/");
    else
      entries.push_back(name + " = " + readAll(entry.path()));
  }
  std::sort(entries.begin(), entries.end());
  return entries;
}

class PosixShellCopyTest : public PosixShellTest {
protected:
  void SetUp() override {
    PosixShellTest::SetUp();
    source = root / "from";
    into = root / "into";
    writeFile(source / "a.txt", "alpha");
    // The tree covers a plain file, an executable, nested folders, an empty file, an empty folder
    // and a relative symlink.
    writeFile(source / "tool", "#!/bin/sh\n", fs::perms::owner_all);
    writeFile(source / "album" / "one.txt", "1");
    writeFile(source / "album" / "inner" / "two.txt", "2");
    writeFile(source / "album" / "empty", "");
    fs::create_directories(source / "album" / "nothing");
    fs::create_symlink("one.txt", source / "album" / "link");
    fs::create_directories(into);
  }
  std::string from(const char* name) { return (source / name).string(); }

  fs::path source, into;
};

TEST_F(PosixShellCopyTest, FilesAndFoldersArriveWhole) {
  Answers answers;
  PosixShell shell(&answers);
  // Backdating by one hour lets the test see that the modification time is kept.
  const fs::file_time_type stamp = fs::last_write_time(source / "a.txt") - 1h;
  fs::last_write_time(source / "a.txt", stamp);

  // "album/" with a trailing slash still copies the folder itself, as the expected "album/"
  // entries show.
  const CopyResult result =
      shell.copyFiles({from("a.txt"), from("tool"), from("album") + "/"}, into.string());
  EXPECT_EQ(result.code, 0);
  EXPECT_FALSE(result.aborted);
  EXPECT_EQ(treeOf(into),
            (std::vector<std::string>{"a.txt = alpha", "album/", "album/empty = ", "album/inner/",
                                      "album/inner/two.txt = 2", "album/link -> one.txt", "album/nothing/",
                                      "album/one.txt = 1", "tool = #!/bin/sh\n"}));
  // The owner's execute bit is kept on the copy.
  EXPECT_EQ(fs::status(into / "tool").permissions() & fs::perms::owner_exec, fs::perms::owner_exec);
  EXPECT_EQ(fs::last_write_time(into / "a.txt"), stamp);
  EXPECT_TRUE(answers.asked.empty());
  ASSERT_FALSE(answers.fractions.empty());
  // Progress fractions never go down and end at exactly 1.0.
  EXPECT_TRUE(std::is_sorted(answers.fractions.begin(), answers.fractions.end()));
  EXPECT_EQ(answers.fractions.back(), 1.0);
}

TEST_F(PosixShellCopyTest, AnExistingFileIsReplacedOnlyWhenTheUserAgrees) {
  struct Case {
    bool haveQuestions;
    bool replace;
    std::string expected;
  };
  // No callback keeps existing files, as does answering no; only a yes replaces them.
  const Case cases[] = {{false, false, "old"}, {true, false, "old"}, {true, true, "alpha"}};
  for (const Case& c : cases) {
    writeFile(into / "a.txt", "old");
    // The album is merged into an existing one: its clashing one.txt is asked about while
    // inner/two.txt is new.
    writeFile(into / "album" / "one.txt", "old one");
    Answers answers;
    answers.replace = c.replace;
    PosixShell shell(c.haveQuestions ? &answers : nullptr);
    const CopyResult result = shell.copyFiles({from("a.txt"), from("album")}, into.string());
    // A kept file is the user's choice, not a failed copy.
    EXPECT_EQ(result.code, 0);
    EXPECT_FALSE(result.aborted);
    EXPECT_EQ(readAll(into / "a.txt"), c.expected);
    EXPECT_EQ(readAll(into / "album" / "one.txt"), c.replace ? "1" : "old one");
    EXPECT_EQ(readAll(into / "album" / "inner" / "two.txt"), "2"); // new files arrive all the same
    if (c.haveQuestions) {
      EXPECT_EQ(answers.asked,
                (std::vector<std::string>{(into / "a.txt").string(), (into / "album/one.txt").string()}));
      // Every question comes alone, before any progress is shown.
      EXPECT_EQ(answers.reportsBeforeLastQuestion, 0u);
    }
    fs::remove_all(into);
    fs::create_directories(into);
  }
}

TEST_F(PosixShellCopyTest, CancellingStopsAndLeavesNoPartialFile) {
  // A 3 MiB file, 3 << 20 bytes, so copying it takes several progress reports.
  writeFile(source / "big", std::string(3 << 20, 'x'));
  Answers answers;
  answers.cancelAtReport = 2; // after the first megabyte of "big"
  PosixShell shell(&answers);
  const CopyResult result = shell.copyFiles({from("a.txt"), from("big"), from("album")}, into.string());
  EXPECT_NE(result.code, 0);
  EXPECT_TRUE(result.aborted);
  // The partly copied "big" is removed and "album" is never started, leaving only the file
  // finished before the cancel.
  EXPECT_EQ(treeOf(into), std::vector<std::string>{"a.txt = alpha"});
}

TEST_F(PosixShellCopyTest, FailuresGiveANonZeroCode) {
  writeFile(root / "a file", "x");
  // A folder named a.txt in the destination makes the file-onto-folder case fail.
  fs::create_directories(into / "a.txt"); // a folder where a file would go
  struct Case {
    std::vector<std::string> sources;
    std::string destination;
  };
  const std::vector<Case> cases = {
      {{from("a.txt")}, (root / "a file").string()},    // not a folder
      {{from("a.txt")}, (root / "missing").string()},   // no such folder
      {{from("missing")}, into.string()},               // no such source
      {{from("a.txt")}, into.string()},                 // file onto folder
      {{source.string()}, (source / "album").string()}, // folder into itself
      {{from("album") + "/one.txt"}, from("album")},    // file onto itself
      {{"/"}, into.string()},
  };
  // Each case must fail with a non-zero code and aborted set, even though every question is
  // answered yes.
  for (const Case& c : cases) {
    Answers answers;
    answers.replace = true;
    PosixShell shell(&answers);
    const CopyResult result = shell.copyFiles(c.sources, c.destination);
    EXPECT_NE(result.code, 0) << c.sources[0] << " -> " << c.destination;
    EXPECT_TRUE(result.aborted);
  }
  // Afterwards nothing was copied into the album, its file is unchanged, and the blocking folder
  // is still there.
  EXPECT_FALSE(fs::exists(source / "album" / "from"));
  EXPECT_EQ(readAll(source / "album" / "one.txt"), "1");
  EXPECT_TRUE(fs::is_directory(into / "a.txt"));
}

TEST_F(PosixShellCopyTest, AFailedItemDoesNotStopTheOthers) {
  PosixShell shell;
  // With no callback, the missing first source makes the code non-zero, yet a.txt is still copied.
  const CopyResult result = shell.copyFiles({from("missing"), from("a.txt")}, into.string());
  EXPECT_NE(result.code, 0);
  EXPECT_EQ(readAll(into / "a.txt"), "alpha");
}

} // namespace
} // namespace qb
