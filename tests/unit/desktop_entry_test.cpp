/*
 * Checks how freedesktop desktop entries are read into ShortcutInfo, and how PosixShortcutReader
 * picks between the desktop-entry reader and the shell-link reader by file extension. Texts are
 * built with entry(), which supplies the group header and the Application type, and are passed to
 * readDesktopEntry with a locale. The reader tests instead write real files into a fresh temporary
 * folder for each test. The cases cover splitting Exec into a program and shell-quoted arguments,
 * localised keys, actions, unusable or random input, GLib warnings, and the fault texts given for
 * files that cannot be read. A last test writes fuzzer seeds when an environment variable names a
 * folder.
 */
#include "platform/posix/desktop_entry.h"

#include <glib.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "platform/message_catalog.h"
#include "platform/posix/shortcut_reader.h"
#include "platform/shortcut.h"

namespace qb {
namespace {

// Puts the group header and Type=Application in front, so a case lists only its own keys; each key
// line must carry its own "\n".
std::string entry(const std::string& lines) {
  return "[Desktop Entry]\nType=Application\n" + lines;
}

// A literal's bytes, NULs included.
template <std::size_t N> std::string bytesOf(const char (&text)[N]) {
  // N counts the literal's closing NUL, so N - 1 keeps every byte before it, embedded NULs
  // included, where building from a plain char pointer would stop at the first NUL;
  // bytesOf("a\0b") is three bytes long.
  return std::string(text, N - 1);
}

bool isUtf8(const std::string& text) {
  // With an explicit length GLib checks every byte and treats an embedded NUL as invalid, so this
  // also rejects text that holds NULs.
  return g_utf8_validate(text.data(), static_cast<gssize>(text.size()), nullptr);
}

TEST(DesktopEntry, ReadsTheFieldsOfAShortcut) {
  const ShortcutInfo info = readDesktopEntry(entry("Name=Editor\n"
                                                   "Exec=/usr/bin/editor --new-window %U\n"
                                                   "Icon=accessories-text-editor\n"
                                                   "Path=/home/ann/notes\n"),
                                             "C");
  // The %U field code is dropped, leaving only the one real argument, and Path becomes the working
  // folder.
  EXPECT_EQ(info.target, "/usr/bin/editor");
  EXPECT_EQ(info.arguments, "--new-window");
  EXPECT_EQ(info.name, "Editor");
  EXPECT_EQ(info.icon, "accessories-text-editor");
  EXPECT_EQ(info.workingFolder, "/home/ann/notes");
}

// The entry's own actions, in the order its Actions key gives, named in the
// chosen language; one without a group or a name is none.
TEST(DesktopEntry, ReadsTheEntrysOwnActions) {
  // "gone" has no group and "nameless" has no Name, so two actions remain, kept in the order of
  // the Actions key rather than the order of the groups. With de_DE, Name[de] is taken where it
  // exists and plain Name otherwise.
  const ShortcutInfo info = readDesktopEntry(entry("Name=Browser\nExec=browser %U\n"
                                                   "Actions=private;window;gone;nameless;\n"
                                                   "[Desktop Action window]\nName=New Window\n"
                                                   "Name[de]=Neues Fenster\nExec=browser --new-window\n"
                                                   "[Desktop Action private]\nName=New Private Window\n"
                                                   "Exec=browser --private\n"
                                                   "[Desktop Action nameless]\nExec=browser --x\n"),
                                             "de_DE");
  ASSERT_EQ(info.actions.size(), 2u);
  EXPECT_EQ(info.actions[0].id, "private");
  EXPECT_EQ(info.actions[0].name, "New Private Window");
  EXPECT_EQ(info.actions[1].id, "window");
  EXPECT_EQ(info.actions[1].name, "Neues Fenster");
  // Without an Actions key the list is empty.
  EXPECT_TRUE(readDesktopEntry(entry("Name=Plain\nExec=plain\n"), "C").actions.empty());
}

TEST(DesktopEntry, SplitsTheExecLineIntoProgramAndArguments) {
  struct Case {
    const char* exec; // as written in the file
    std::string target;
    std::string arguments;
  };
  // Arguments come back as shell words. A word with a blank, a quote or a shell sign such as ~ or
  // ; is put in single quotes, each single quote inside is written '\'', and an empty word is
  // written ''. Field codes vanish even inside a word, so --file=%f becomes --file=. %% gives one
  // %, and a % before anything else or at the end stays. Blanks collapse, and a program that is
  // not found or is written relative is kept as written.
  const Case cases[] = {
      {"/opt/x", "/opt/x", ""},
      {"/opt/x %f %F %u %U %i %c %k", "/opt/x", ""},
      {"/opt/x %d %D %n %N %v %m", "/opt/x", ""},
      {"/opt/x -a %U -b", "/opt/x", "-a -b"},
      {"/opt/x --file=%f --x", "/opt/x", "--file= --x"},
      {"/opt/x 100%% --rate=50%%", "/opt/x", "100% --rate=50%"},
      {"/opt/x %%U", "/opt/x", "%U"},
      {"/opt/x 5% tail%", "/opt/x", "5% tail%"},
      {"/opt/x %\xC3\xA9", "/opt/x", "%\xC3\xA9"},
      {"\"/opt/my app/run\" \"hello world\" plain", "/opt/my app/run", "'hello world' plain"},
      {"/opt/x \"a \\\\\"b\\\\\"\"", "/opt/x", "'a \"b\"'"},
      {"/opt/x \"\\\\$HOME\" \"\\\\`id\\\\`\"", "/opt/x", "'$HOME' '`id`'"},
      {"/opt/x \"it's\"", "/opt/x", "'it'\\''s'"},
      {"/opt/x \"\" ~ a;b", "/opt/x", "'' '~' 'a;b'"},
      {"/opt/x a\\sb", "/opt/x", "a b"},
      {"/opt/x caf\xC3\xA9 -k=v,w:@/+", "/opt/x", "caf\xC3\xA9 -k=v,w:@/+"},
      {"  /opt/x   -a   ", "/opt/x", "-a"},
      {"/opt/%%x", "/opt/%x", ""},
      {"quillbay-surely-not-a-program --x", "quillbay-surely-not-a-program", "--x"},
      {"./relative/run -x", "./relative/run", "-x"},
  };
  // The C++ string is first a key-file value and only then an Exec line: \\\" in the source is \\"
  // in the file, becomes \" after key-file unescaping, and becomes a plain " once the Exec quoting
  // is undone. Likewise a\sb becomes a b after key-file unescaping and so splits into two words.
  for (const Case& c : cases) {
    const ShortcutInfo info = readDesktopEntry(entry(std::string("Exec=") + c.exec + "\n"), "C");
    EXPECT_EQ(info.target, c.target) << c.exec;
    EXPECT_EQ(info.arguments, c.arguments) << c.exec;
  }
}

TEST(DesktopEntry, FindsABareProgramNameOnThePath) {
  // Called with the default locale. A bare program name is looked up on the search path and comes
  // back absolute with its file name kept, and the single-quoted 'echo hi' stays one word.
  const ShortcutInfo info = readDesktopEntry(entry("Exec=sh -c 'echo hi'\n"));
  ASSERT_FALSE(info.target.empty());
  EXPECT_EQ(info.target.front(), '/');
  EXPECT_EQ(std::filesystem::path(info.target).filename(), "sh");
  EXPECT_EQ(info.arguments, "-c 'echo hi'");
}

// Lookup goes from language and country to language alone and then to the plain key. So de_AT
// takes Name[de_AT] but Icon[de], de_DE falls back to the [de] keys, the .UTF-8 suffix is ignored,
// and pt_BR, which has no keys, takes the plain ones. The \s and \t escapes in Name[fr] become a
// leading blank and a trailing tab, and both are kept.
TEST(DesktopEntry, ReadsTheNameInTheChosenLanguage) {
  const std::string text = entry("Exec=/opt/x\n"
                                 "Name=Editor\n"
                                 "Name[de]=Bearbeiter\n"
                                 "Name[de_AT]=Werkl\n"
                                 "Name[fr]=\\sÉditeur\\t\n"
                                 "Icon=editor\n"
                                 "Icon[de]=editor-de\n");
  struct Case {
    std::string locale;
    std::string name;
    std::string icon;
  };
  const Case cases[] = {
      {"C", "Editor", "editor"},
      {"de", "Bearbeiter", "editor-de"},
      {"de_DE", "Bearbeiter", "editor-de"},
      {"de_AT", "Werkl", "editor-de"},
      {"fr_FR.UTF-8", " Éditeur\t", "editor"},
      {"pt_BR", "Editor", "editor"},
  };
  for (const Case& c : cases) {
    const ShortcutInfo info = readDesktopEntry(text, c.locale);
    EXPECT_EQ(info.name, c.name) << c.locale;
    EXPECT_EQ(info.icon, c.icon) << c.locale;
  }
}

// Every case must give an empty target rather than a partial one.
TEST(DesktopEntry, GivesAnEmptyTargetWhenExecIsUnusable) {
  struct Case {
    const char* what;
    std::string text;
  };
  // The cap case pads a Comment with kMaxDesktopEntrySize bytes, so the whole text passes the cap
  // by its header and keys even though its Exec is valid; the NUL cases rely on bytesOf to keep
  // the bytes after each NUL.
  const Case cases[] = {
      {"no Exec", entry("Name=Only a name\n")},
      {"empty Exec", entry("Exec=\n")},
      {"blank Exec", entry("Exec=   \n")},
      {"unbalanced quote", entry("Exec=\"/opt/x -a\n")},
      {"trailing backslash", entry("Exec=/opt/x \\\\\n")},
      {"program is a field code", entry("Exec=%U /opt/x\n")},
      {"program is empty quotes", entry("Exec=\"\" /opt/x\n")},
      {"Exec not UTF-8", entry("Exec=/opt/\xFF\xFE\n")},
      {"Exec in another group", "[Desktop Action new]\nExec=/opt/x\n"},
      {"no group at all", "Exec=/opt/x\n"},
      {"a link, not a program", "[Desktop Entry]\nType=Link\nURL=https://example.org/\n"},
      {"empty file", ""},
      {"NUL bytes", bytesOf("[Desktop Entry]\nExec=\0/opt/x\n")},
      {"NUL in the group name", bytesOf("[Desktop\0Entry]\nExec=/opt/x\n")},
      {"binary garbage", bytesOf("\x7F"
                                 "ELF\x02\x01\x01\0\0\0\0\0\0\0\0\0\x03\0>\0\x01\0\0\0")},
      {"file larger than the cap",
       entry("Exec=/opt/x\nComment=" + std::string(kMaxDesktopEntrySize, 'c') + "\n")},
  };
  for (const Case& c : cases) EXPECT_EQ(readDesktopEntry(c.text, "C").target, "") << c.what;
}

// Counts GLib's warnings while it lives.
class GLibWarnings {
public:
  // Installs count for the GLib log domain at warning and critical levels, with count_'s address
  // as user data, so matching messages are counted instead of reaching GLib's default handler for
  // as long as this object lives.
  GLibWarnings()
      : id_(g_log_set_handler("GLib", static_cast<GLogLevelFlags>(G_LOG_LEVEL_WARNING | G_LOG_LEVEL_CRITICAL),
                              count, &count_)) {}
  // Removing by the saved id ends the counting, so one case's counter never sees another case's
  // messages.
  ~GLibWarnings() { g_log_remove_handler("GLib", id_); }
  // Copies are refused because a copy would remove the same handler twice, and the handler keeps
  // pointing at the first object's count_.
  GLibWarnings(const GLibWarnings&) = delete;
  GLibWarnings& operator=(const GLibWarnings&) = delete;
  int count() const { return count_; }

private:
  // This static overload has the shape of a GLib log function; it ignores domain, level and text
  // and adds one to the int behind the user-data pointer.
  static void count(const char*, GLogLevelFlags, const char*, gpointer counter) {
    ++*static_cast<int*>(counter);
  }
  int count_ = 0;
  // Declared after count_, so the count is already zero when the constructor installs the handler.
  guint id_;
};

// Unknown escapes such as \q, a backslash at the end of a value and a backslash before a NUL must
// all be read without any GLib warning. In Exec, \q reads as q and a final lone backslash is
// dropped. An escaped backslash, however, leaves a backslash at the end of the Exec word, which is
// then unfinished and gives no target. A Name[de] read as "x\q " or as empty still wins over Name.
TEST(DesktopEntry, ReadsBadEscapesLikeTheDesktopWithoutWarnings) {
  struct Case {
    std::string lines;
    std::string target;
    std::string arguments;
    std::string name;
  };
  const Case cases[] = {
      {"Exec=/opt/x \\q \\\n", "/opt/x", "q", ""},
      {"Exec=/opt/x \\\n", "/opt/x", "", ""},
      {"Exec=/opt/x a\\\\\n", "", "", ""}, // an escaped backslash: the shell word is unfinished
      {bytesOf("Exec=/opt/x \\b \\\0tail\n"), "/opt/x", "b", ""},
      {"Exec=/opt/x\nName=A\nName[de]=x\\q \\\n", "/opt/x", "", "x\\q "},
      {"Exec=/opt/x\nName=A \\q\\\nName[de]=\\\n", "/opt/x", "", ""},
  };
  for (const Case& c : cases) {
    // Each case gets a fresh counter, removed at the end of its pass, so each count belongs to one
    // case.
    const GLibWarnings warnings;
    const ShortcutInfo info = readDesktopEntry(entry(c.lines), "de");
    EXPECT_EQ(info.target, c.target) << c.lines;
    EXPECT_EQ(info.arguments, c.arguments) << c.lines;
    EXPECT_EQ(info.name, c.name) << c.lines;
    EXPECT_EQ(warnings.count(), 0) << c.lines;
  }
}

TEST(DesktopEntry, SurvivesRandomBytes) {
  // A fixed seed makes every run feed the same bytes.
  std::mt19937 random(1998);
  std::uniform_int_distribution<int> byte(0, 255);
  const std::string start = "[Desktop Entry]\nExec=";
  for (int round = 0; round < 300; ++round) {
    // Odd rounds start with the group header and "Exec=", so the random bytes land in the Exec
    // value; even rounds are noise from the first byte.
    std::string text = round % 2 ? start : std::string();
    // Lengths step by 7 and wrap below 400: round 60 gives 420 % 400 = 20 bytes.
    const int length = round * 7 % 400;
    for (int i = 0; i < length; ++i) text += static_cast<char>(byte(random));
    const ShortcutInfo info = readDesktopEntry(text, "C");
    // Whatever is read back is whole UTF-8 text without NULs, and there are
    // no arguments without a program.
    for (const std::string* field :
         {&info.target, &info.arguments, &info.name, &info.icon, &info.workingFolder}) {
      EXPECT_TRUE(isUtf8(*field)) << "round " << round;
      EXPECT_EQ(field->find('\0'), std::string::npos) << "round " << round;
    }
    // Arguments may only come with a program.
    EXPECT_TRUE(info.arguments.empty() || !info.target.empty()) << "round " << round;
  }
}

// A folder of its own, removed afterwards.
class ShortcutFiles : public ::testing::Test {
protected:
  // mkdtemp replaces the trailing XXXXXX in place, so the pattern must be a writable string and
  // its data() is passed; a failed ASSERT here stops the test before its body runs.
  void SetUp() override {
    std::string pattern = (std::filesystem::temp_directory_path() / "quillbay-shortcuts-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    folder_ = pattern;
  }
  void TearDown() override {
    std::error_code ignored;
    // The error_code overload keeps a failed removal from throwing during teardown.
    std::filesystem::remove_all(folder_, ignored);
  }
  std::string write(const std::string& name, const std::string& bytes) {
    const std::string path = (folder_ / name).string();
    // The temporary stream writes in binary mode and is closed at the end of this statement, so
    // the file is complete before the path is returned.
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }
  std::filesystem::path folder_;
};

// The extension alone decides the reader, matched without regard to case. Link bytes named
// .desktop fail as an entry without a target, entry text named .lnk is unreadable, and a file
// named just "lnk" has no extension. The braces list target, working folder, arguments, name, icon
// and fault in that order.
TEST_F(ShortcutFiles, ChoosesTheReaderByExtension) {
  const std::string link = makeShellLink("/usr/bin/xterm", "/home/ann", "-e top", "Terminal", "xterm.png");
  const std::string desktop = entry("Name=Editor\nExec=/opt/editor %F\nPath=/srv\nIcon=ed\n");
  struct Case {
    std::string name;
    std::string bytes;
    ShortcutInfo expected;
  };
  const Case cases[] = {
      {"term.lnk", link, {"/usr/bin/xterm", "/home/ann", "-e top", "Terminal", "xterm.png", ""}},
      {"TERM.LNK", link, {"/usr/bin/xterm", "/home/ann", "-e top", "Terminal", "xterm.png", ""}},
      {"editor.desktop", desktop, {"/opt/editor", "/srv", "", "Editor", "ed", ""}},
      {"Editor.Desktop", desktop, {"/opt/editor", "/srv", "", "Editor", "ed", ""}},
      {"link-named.desktop", link, {"", "", "", "", "", kShortcutWithoutTarget}},
      {"entry-named.lnk", desktop, {"", "", "", "", "", kUnreadableShortcut}},
      {"plain.txt", link, {"", "", "", "", "", kUnreadableShortcut}},
      {"lnk", link, {"", "", "", "", "", kUnreadableShortcut}},
      {"empty.lnk", "", {"", "", "", "", "", kUnreadableShortcut}},
  };
  PosixShortcutReader reader;
  for (const Case& c : cases) {
    const ShortcutInfo info = reader.read(write(c.name, c.bytes));
    EXPECT_EQ(info.target, c.expected.target) << c.name;
    EXPECT_EQ(info.workingFolder, c.expected.workingFolder) << c.name;
    EXPECT_EQ(info.arguments, c.expected.arguments) << c.name;
    EXPECT_EQ(info.name, c.expected.name) << c.name;
    EXPECT_EQ(info.icon, c.expected.icon) << c.name;
    EXPECT_EQ(info.fault, c.expected.fault) << c.name;
  }
}

// With a catalog set, each fault text goes through it, so the expected value is pseudoText of the
// plain constant.
TEST_F(ShortcutFiles, SaysWhyAShortcutCannotBeReadInTheUsersLanguage) {
  const PseudoCatalog pseudo;
  PosixShortcutReader reader;
  reader.setCatalog(pseudo);
  EXPECT_EQ(reader.read(write("empty.lnk", "")).fault, pseudoText(kUnreadableShortcut));
  EXPECT_EQ(reader.read(write("none.desktop", "[Desktop Entry]\nType=Application\nName=Tool\n")).fault,
            pseudoText(kShortcutWithoutTarget));
}

TEST_F(ShortcutFiles, ResolvesARelativeLinkBesideTheLinkFile) {
  // The bytes form a hand-built link whose only path is the relative ..\run.exe, written with a
  // Windows separator.
  std::string bytes = std::string("\x4C\0\0\0\x01\x14\x02\0\0\0\0\0\xC0\0\0\0\0\0\0\x46\x08\0\0\0", 24);
  bytes.resize(0x4C, '\0');
  // The explicit length of 12 keeps the zero byte after the first byte, and four zero bytes follow
  // the path.
  bytes += std::string("\x0A\0..\\run.exe", 12) + std::string(4, '\0');
  std::filesystem::create_directory(folder_ / "links");
  // The link sits in links/, so its relative path resolves from that folder and lands in folder_
  // itself.
  const ShortcutInfo info = PosixShortcutReader().read(write("links/run.lnk", bytes));
  EXPECT_EQ(info.target, (folder_ / "run.exe").string());
}

TEST_F(ShortcutFiles, ExpandsTheEnvironmentInAShellLinksTargetAndFolder) {
  // The variable is set with overwrite and the other one is unset first, so the result does not
  // depend on the environment the test inherits.
  ASSERT_EQ(::setenv("QUILLBAY_TEST_TOOLS", "/opt/tools", 1), 0);
  ::unsetenv("QUILLBAY_TEST_UNSET");
  const ShortcutInfo info = PosixShortcutReader().read(
      write("tool.lnk", makeShellLink("%QUILLBAY_TEST_TOOLS%/run", "%QUILLBAY_TEST_UNSET%/work",
                                      "%QUILLBAY_TEST_TOOLS%")));
  ::unsetenv("QUILLBAY_TEST_TOOLS");
  // %NAME% in the target is replaced from the process environment, while an unset variable stays
  // as written in the working folder.
  EXPECT_EQ(info.target, "/opt/tools/run");
  EXPECT_EQ(info.workingFolder, "%QUILLBAY_TEST_UNSET%/work");
  // Arguments go to the program as written, as Windows passes them.
  EXPECT_EQ(info.arguments, "%QUILLBAY_TEST_TOOLS%");
}

// Each path is something other than a readable regular file within the size limit: missing files
// of both extensions, a folder named .lnk, FIFOs of both extensions, a link padded one byte past
// kMaxShellLinkSize, and a file with no permissions.
TEST_F(ShortcutFiles, GivesAnEmptyTargetForWhatCannotBeRead) {
  const std::string link = makeShellLink("/usr/bin/xterm");
  std::string big = link;
  big.resize(kMaxShellLinkSize + 1, '\0');
  std::filesystem::create_directory(folder_ / "folder.lnk");
  ASSERT_EQ(::mkfifo((folder_ / "pipe.desktop").c_str(), 0600), 0);
  ASSERT_EQ(::mkfifo((folder_ / "pipe.lnk").c_str(), 0600), 0);
  const std::string unreadable = write("locked.lnk", link);
  ::chmod(unreadable.c_str(), 0);
  // Permission bits do not stop every user, root for one, so the locked file is only checked when
  // access confirms it cannot be read.
  const bool rootReadsAnyway = ::access(unreadable.c_str(), R_OK) == 0;

  std::vector<std::string> paths = {
      (folder_ / "missing.lnk").string(), (folder_ / "missing.desktop").string(),
      (folder_ / "folder.lnk").string(),  (folder_ / "pipe.desktop").string(),
      (folder_ / "pipe.lnk").string(),    write("big.lnk", big),
  };
  if (!rootReadsAnyway) paths.push_back(unreadable);
  PosixShortcutReader reader;
  for (const std::string& path : paths) {
    const ShortcutInfo info = reader.read(path);
    EXPECT_EQ(info.target, "") << path;
    EXPECT_FALSE(info.fault.empty()) << path;
  }
  // A missing copy says so in the system's words; a damaged one that it
  // cannot be read.
  EXPECT_EQ(reader.read((folder_ / "missing.lnk").string()).fault, std::strerror(ENOENT));
  EXPECT_EQ(reader.read((folder_ / "big.lnk").string()).fault, kUnreadableShortcut);
}

// Seeds for the fuzzer: written only when QUILLBAY_FUZZ_CORPUS names a folder.
TEST(SeedCorpus, WritesDesktopEntries) {
  const char* corpus = std::getenv("QUILLBAY_FUZZ_CORPUS");
  // An unset or empty variable skips the test, so ordinary runs write nothing.
  if (!corpus || !*corpus) GTEST_SKIP() << "QUILLBAY_FUZZ_CORPUS is not set";
  const std::filesystem::path folder = std::filesystem::path(corpus) / "desktop_entry";
  std::filesystem::create_directories(folder);
  // Small valid and broken entries for the fuzzer to start from, covering quoting, escapes,
  // actions, a missing Exec, an unbalanced quote and a link entry.
  const std::vector<std::pair<std::string, std::string>> seeds = {
      {"editor.desktop", entry("Name=Editor\nName[de]=Bearbeiter\nExec=/usr/bin/editor --new %U\nIcon=ed\n"
                               "Path=/srv\n")},
      {"quoted.desktop", entry("Exec=\"/opt/my app/run\" \"a \\\\\"b\\\\\"\" 100%% %f --x=%u 'c d'\n")},
      {"bare.desktop", entry("Exec=sh -c 'echo hi'\nName[fr]=\\sX\\t\n")},
      {"actions.desktop", entry("Exec=/opt/x\nActions=new;\n[Desktop Action new]\nExec=/opt/x --new\n")},
      {"no-exec.desktop", entry("Name=Nothing\n")},
      {"unbalanced.desktop", entry("Exec=\"/opt/x\n")},
      {"link.desktop", "[Desktop Entry]\nType=Link\nURL=https://example.org/\n"},
  };
  for (const auto& [name, bytes] : seeds) {
    std::ofstream out(folder / name, std::ios::binary);
    out << bytes;
    // Closing first flushes the stream, so good() also reflects errors met while writing the
    // buffered bytes.
    out.close();
    EXPECT_TRUE(out.good()) << (folder / name);
  }
}

} // namespace
} // namespace qb
