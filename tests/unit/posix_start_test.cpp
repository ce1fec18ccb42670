// Starting desktop entries, shell links and documents on the Linux host, and
// the reasons it gives when nothing can start. Every program started is a
// recording stand-in; no real desktop program or URL is ever opened.

#include <gio/gio.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/paths.h"
#include "platform/posix/shell.h"
#include "platform/posix/shortcut_reader.h"
#include "platform/shortcut.h"
#include "support/recorded_files.h"

namespace qb {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

using test::readAll;
using test::splitAtNul;
using test::writeFile;

// A script that writes each of its arguments, each followed by a NUL, to
// `marker`, with nothing but the shell's own commands and absolute paths, so
// that it runs whatever PATH a test gives.
std::string recorderScript(const fs::path& marker) {
  return "#!/bin/sh\nout=" + quoteArgument(marker.string()) +
         "\n{ for a in \"$@\"; do printf '%s\\000' \"$a\"; done; } > \"$out.tmp\" && /bin/mv \"$out.tmp\" "
         "\"$out\"\n";
}

class PosixStart : public ::testing::Test {
protected:
  void SetUp() override {
    root = fs::temp_directory_path() / ("quillbay-start-" + std::to_string(getpid()) + "-" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(root);
    marker = root / "marker";
    recorder = root / "bin dir" / "record";
    writeFile(recorder, recorderScript(marker), fs::perms::owner_all);
  }
  void TearDown() override { fs::remove_all(root); }

  // The arguments the recorder saw; none when it did not run.
  std::vector<std::string> seen(std::chrono::milliseconds limit = 10s) {
    for (auto waited = 0ms; waited < limit && !fs::exists(marker); waited += 20ms)
      std::this_thread::sleep_for(20ms);
    if (!fs::exists(marker)) return {"<did not run>"};
    std::vector<std::string> words = splitAtNul(readAll(marker));
    fs::remove(marker);
    return words;
  }

  fs::path entry(const std::string& lines) {
    const fs::path path = root / "entries" / "tool.desktop";
    writeFile(path, "[Desktop Entry]\n" + lines);
    return path;
  }

  fs::path root, marker, recorder;
};

// ---- desktop entries through GLib's launching --------------------------------

TEST_F(PosixStart, ADesktopEntryStartsWithEveryFieldCodeFilled) {
  const std::string exec = "Exec=\"" + recorder.string() + "\" ";
  struct Case {
    std::string name;
    std::string lines; // after [Desktop Entry]
    std::string files; // shell words, as a drop gives them
    std::vector<std::string> argv;
  };
  const fs::path notes = root / "my notes.txt";
  writeFile(notes, "notes");
  const std::string entryPath = (root / "entries" / "tool.desktop").string();
  const std::vector<Case> cases = {
      {"the icon",
       "Type=Application\nName=Tool\nIcon=tool-icon\n" + exec + "%i --x\n",
       "",
       {"--icon", "tool-icon", "--x"}},
      {"no icon, no words", "Type=Application\nName=Tool\n" + exec + "%i --x\n", "", {"--x"}},
      {"the name", "Type=Application\nName=Tool Box\n" + exec + "--title=%c\n", "", {"--title=Tool Box"}},
      {"the entry's own file", "Type=Application\nName=Tool\n" + exec + "%k\n", "", {entryPath}},
      {"no files for a click", "Type=Application\nName=Tool\n" + exec + "%f %F %u %U --end\n", "", {"--end"}},
      {"a dropped file",
       "Type=Application\nName=Tool\n" + exec + "--open %f\n",
       quoteArgument(notes.string()),
       {"--open", notes.string()}},
      {"a percent sign", "Type=Application\nName=Tool\n" + exec + "100%%\n", "", {"100%"}},
      {"a tab and a line break in quotes",
       "Type=Application\nName=Tool\n" + exec + "\"a\\tb\" \"c\\nd\"\n",
       "",
       {"a\tb", "c\nd"}},
      {"quotes and dollars arrive literally",
       "Type=Application\nName=Tool\n" + exec + "\"it's \\\\$HOME \\\\`id\\\\`\" ';'\n",
       "",
       {"it's $HOME `id`", ";"}},
      {"a hidden entry still starts",
       "Type=Application\nName=Tool\nNoDisplay=true\n" + exec + "--x\n",
       "",
       {"--x"}},
  };
  PosixShell shell;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const StartResult result = shell.startEntry(entry(c.lines).string(), c.files);
    ASSERT_TRUE(result.started) << result.reason;
    EXPECT_EQ(seen(), c.argv);
  }
}

TEST_F(PosixStart, ATerminalEntryRunsInTheDesktopsTerminal) {
  // A stand-in for every terminal GLib knows; PATH holds nothing else.
  const fs::path terminals = root / "terminals";
  const fs::path terminalMarker = root / "terminal";
  for (const char* name :
       {"x-terminal-emulator", "xdg-terminal-exec", "kgx", "gnome-terminal", "mate-terminal",
        "xfce4-terminal", "tilix", "konsole", "nxterm", "color-xterm", "rxvt", "dtterm", "xterm"})
    writeFile(terminals / name, recorderScript(terminalMarker), fs::perms::owner_all);
  const std::string oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
  setenv("PATH", terminals.c_str(), 1);
  PosixShell shell;
  const StartResult result = shell.startEntry(
      entry("Type=Application\nName=Vim\nTerminal=true\nExec=\"" + recorder.string() + "\" --edit\n")
          .string(),
      "");
  setenv("PATH", oldPath.c_str(), 1);
  ASSERT_TRUE(result.started) << result.reason;
  for (auto waited = 0ms; waited < 10s && !fs::exists(terminalMarker); waited += 20ms)
    std::this_thread::sleep_for(20ms);
  const std::vector<std::string> argv = splitAtNul(readAll(terminalMarker));
  // The terminal is given the program and its arguments to run, last.
  ASSERT_GE(argv.size(), 2u);
  EXPECT_EQ(std::vector<std::string>(argv.end() - 2, argv.end()),
            (std::vector<std::string>{recorder.string(), "--edit"}));
  // The program itself was not started beside the terminal.
  EXPECT_FALSE(fs::exists(marker));
}

TEST_F(PosixStart, AnEntryThatCannotStartSaysWhy) {
  const std::string exec = "Exec=\"" + recorder.string() + "\"\n";
  struct Case {
    std::string name;
    std::string bytes; // the whole file
    std::string reason;
  };
  const std::vector<Case> cases = {
      {"no Exec line", "[Desktop Entry]\nType=Application\nName=Tool\n",
       "The desktop entry has no Exec line"},
      {"an empty Exec line", "[Desktop Entry]\nType=Application\nName=Tool\nExec=\n",
       "The desktop entry has no Exec line"},
      {"a program that is not installed",
       "[Desktop Entry]\nType=Application\nName=Tool\nExec=quillbay-not-installed --x\n",
       "The program \u201Cquillbay-not-installed\u201D is not installed"},
      {"a TryExec pointing nowhere",
       "[Desktop Entry]\nType=Application\nName=Tool\nTryExec=/nonexistent/tool\n" + exec,
       "The program \u201C/nonexistent/tool\u201D that TryExec names is not installed"},
      {"an Exec line that is not UTF-8",
       "[Desktop Entry]\nType=Application\nName=Tool\nExec=/bin/true \xFF\xFE\n", "not UTF-8"},
      {"an open quote", "[Desktop Entry]\nType=Application\nName=Tool\nExec=\"" + recorder.string() + "\n",
       "quote"},
      {"a folder entry", "[Desktop Entry]\nType=Directory\nName=Tools\n",
       "A desktop entry of type \u201CDirectory\u201D cannot be started"},
      {"no type", "[Desktop Entry]\nName=Tool\n" + exec, "The desktop entry has no Type"},
      {"no entry group", "[Other]\nType=Application\n" + exec,
       "The file is not a desktop entry: it has no [Desktop Entry] group"},
      {"not a key file",
       "\x7f"
       "ELF\x01\x02",
       "group"},
      {"a link with files", "[Desktop Entry]\nType=Link\nName=Site\nURL=qbtest://page\n",
       "A link opens its address and takes no files"},
      {"a program that takes no files, with files", "[Desktop Entry]\nType=Application\nName=Tool\n" + exec,
       "The program takes no files"},
  };
  PosixShell shell;
  const fs::path path = root / "entries" / "bad.desktop";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    writeFile(path, c.bytes);
    const std::string files = c.name.ends_with("with files") ? quoteArgument(path.string()) : "";
    const StartResult result = shell.startEntry(path.string(), files);
    EXPECT_FALSE(result.started);
    EXPECT_FALSE(result.reported);
    EXPECT_NE(result.reason.find(c.reason), std::string::npos) << result.reason;
  }
  const StartResult missing = shell.startEntry((root / "gone.desktop").string(), "");
  EXPECT_EQ(missing.reason, std::strerror(ENOENT));
  std::this_thread::sleep_for(200ms);
  EXPECT_FALSE(fs::exists(marker));
}

// An entry's own action runs its own Exec line; one that cannot start says
// why, as GLib's launching of an action would not.
TEST_F(PosixStart, AnEntrysOwnActionStartsItsExecLine) {
  const std::string exec = "\"" + recorder.string() + "\"";
  const fs::path path = entry("Type=Application\nName=Tool\nExec=" + exec + " --main\nActions=new;broken;\n" +
                              "[Desktop Action new]\nName=New Window\nExec=" + exec + " --new-window\n" +
                              "[Desktop Action broken]\nName=Broken\nExec=quillbay-not-installed\n");
  PosixShell shell;
  const StartResult started = shell.startEntryAction(path.string(), "new");
  ASSERT_TRUE(started.started) << started.reason;
  EXPECT_EQ(seen(), std::vector<std::string>{"--new-window"});

  struct Case {
    std::string action;
    std::string reason;
  };
  for (const Case& c : {Case{"broken", "The program \u201Cquillbay-not-installed\u201D is not installed"},
                        Case{"missing", "The desktop entry has no such action"}}) {
    const StartResult result = shell.startEntryAction(path.string(), c.action);
    EXPECT_FALSE(result.started) << c.action;
    EXPECT_EQ(result.reason, c.reason);
  }
}

// An activatable entry is started over D-Bus: the bus starts the service
// that owns the entry's name. Here the bus is a private one, and its service
// is the recorder.
TEST_F(PosixStart, AnActivatableEntryIsStartedOverTheBus) {
  gchar* daemon = g_find_program_in_path("dbus-daemon");
  const bool haveDaemon = daemon != nullptr;
  g_free(daemon);
  if (!haveDaemon) GTEST_SKIP() << "dbus-daemon is not installed";
  const fs::path activated = root / "activated-record";
  writeFile(activated, recorderScript(marker), fs::perms::owner_all);
  writeFile(root / "services" / "org.example.QuillbayTool.service",
            "[D-BUS Service]\nName=org.example.QuillbayTool\nExec=" + activated.string() + " --activated\n");
  GTestDBus* bus = g_test_dbus_new(G_TEST_DBUS_NONE);
  g_test_dbus_add_service_dir(bus, (root / "services").c_str());
  g_test_dbus_up(bus);
  const fs::path path = root / "entries" / "org.example.QuillbayTool.desktop";
  writeFile(path, "[Desktop Entry]\nType=Application\nName=Tool\nDBusActivatable=true\n");
  PosixShell shell;
  const StartResult result = shell.startEntry(path.string(), "");
  EXPECT_TRUE(result.started) << result.reason;
  EXPECT_EQ(seen(), std::vector<std::string>{"--activated"});
  // The connection may still wait for the service's answer: the bus is
  // stopped without waiting for it.
  g_test_dbus_stop(bus);
  g_object_unref(bus);
}

// An activatable entry whose service the bus does not have would start
// nothing and say nothing: its Exec line runs instead, as the desktop does;
// without one, the entry says what is missing.
TEST_F(PosixStart, AnActivatableEntryWithoutItsServiceRunsItsExecLine) {
  gchar* daemon = g_find_program_in_path("dbus-daemon");
  const bool haveDaemon = daemon != nullptr;
  g_free(daemon);
  if (!haveDaemon) GTEST_SKIP() << "dbus-daemon is not installed";
  GTestDBus* bus = g_test_dbus_new(G_TEST_DBUS_NONE);
  g_test_dbus_up(bus);
  const fs::path path = root / "entries" / "org.example.QuillbayMissing.desktop";
  writeFile(path, "[Desktop Entry]\nType=Application\nName=Tool\nDBusActivatable=true\nExec=\"" +
                      recorder.string() + "\" --exec\n");
  PosixShell shell;
  const StartResult withExec = shell.startEntry(path.string(), "");
  EXPECT_TRUE(withExec.started) << withExec.reason;
  EXPECT_EQ(seen(), std::vector<std::string>{"--exec"});
  writeFile(path, "[Desktop Entry]\nType=Application\nName=Tool\nDBusActivatable=true\n");
  const StartResult without = shell.startEntry(path.string(), "");
  EXPECT_FALSE(without.started);
  EXPECT_EQ(without.reason, "The application starts over D-Bus, and no service "
                            "\u201Corg.example.QuillbayMissing\u201D is installed");
  g_test_dbus_down(bus);
  g_object_unref(bus);
}

// ---- shell-link arguments ----------------------------------------------------

struct ArgumentCase {
  std::string text;
  std::vector<std::string> argv;
};

const std::vector<ArgumentCase> kLinkArguments = {
    {"", {}},
    {"   ", {}},
    {"--name=O'Brien", {"--name=O'Brien"}},
    {R"(C:\Temp\x.txt \\server\share)", {R"(C:\Temp\x.txt)", R"(\\server\share)"}},
    {R"("C:\Program Files\x" -v)", {R"(C:\Program Files\x)", "-v"}},
    {"a\tb  c", {"a", "b", "c"}},
    {R"(say \"hi\")", {R"(say)", R"("hi")"}},
    {R"(\\\"x)", {R"(\"x)"}},
    {R"("a\\" b)", {R"(a\)", "b"}},
    {R"(a\\\\"b c")", {R"(a\\b c)"}},
    {R"("" x)", {"", "x"}},
    {R"("a""b")", {R"(a"b)"}},
    {R"(""")", {R"(")"}},
    {R"($HOME `id` ;ls|x &y)", {"$HOME", "`id`", ";ls|x", "&y"}},
    {"\"line\nbreak\" tab\there", {"line\nbreak", "tab", "here"}},
    {R"(un"closed quote)", {"unclosed quote"}},
};

TEST(LinkArguments, AreSplitByWindowsCommandLineRules) {
  for (const ArgumentCase& c : kLinkArguments) EXPECT_EQ(splitWindowsArguments(c.text), c.argv) << c.text;
}

TEST_F(PosixStart, AShortcutsArgumentsReachItsTargetAsWindowsSplitsThem) {
  PosixShell shell;
  PosixShortcutReader reader;
  for (const ArgumentCase& c : kLinkArguments) {
    SCOPED_TRACE(c.text);
    const fs::path link = root / "tool.lnk";
    writeFile(link, makeShellLink(recorder.string(), root.string(), c.text));
    const ShortcutInfo info = reader.read(link.string());
    ASSERT_EQ(info.target, recorder.string());
    const StartResult result =
        shell.shellExecute(Shell::Owner::Desktop, "open", info.target, info.arguments, info.workingFolder, 1);
    ASSERT_TRUE(result.started) << result.reason;
    EXPECT_EQ(seen(), c.argv);
  }
}

// ---- what the shell says when nothing starts -------------------------------

TEST_F(PosixStart, FilesBeyondTheArgumentLimitAreRefusedWithTheSystemsReason) {
  const long limit = sysconf(_SC_ARG_MAX);
  ASSERT_GT(limit, 0);
  const std::string name = quoteArgument((root / std::string(200, 'f')).string());
  std::string files;
  for (long size = 0; size <= limit; size += static_cast<long>(name.size()) + 1)
    files += (files.empty() ? "" : " ") + name;
  PosixShell shell;
  const StartResult process = shell.startProcess(quoteArgument(recorder.string()) + " " + files, 1);
  EXPECT_FALSE(process.started);
  EXPECT_TRUE(process.reason == std::strerror(E2BIG)) << process.reason.substr(0, 200);
  const StartResult opened =
      shell.shellExecute(Shell::Owner::Form1, "open", recorder.string(), files, root.string(), 1);
  EXPECT_FALSE(opened.started);
  EXPECT_TRUE(opened.reason == std::strerror(E2BIG)) << opened.reason.substr(0, 200);
  // A text that cannot be read as words gives the parser's reason without
  // the text itself.
  const StartResult unreadable =
      shell.startProcess(quoteArgument(recorder.string()) + " " + files + " 'open", 1);
  EXPECT_FALSE(unreadable.started);
  EXPECT_LT(unreadable.reason.size(), 200u) << unreadable.reason.substr(0, 200);
  std::this_thread::sleep_for(200ms);
  EXPECT_FALSE(fs::exists(marker));
}

TEST_F(PosixStart, AProgramThatCannotStartSaysWhy) {
  const fs::path copy = root / "no-exec";
  fs::copy_file("/bin/true", copy);
  fs::permissions(copy, fs::perms::owner_read | fs::perms::owner_write);
  writeFile(root / "script", "#!/bin/sh\n", fs::perms::owner_read | fs::perms::owner_write);
  PosixShell shell;
  struct Case {
    std::string name;
    StartResult result;
    int error;
  };
  const Case cases[] = {
      {"a missing program", shell.startProcess(quoteArgument((root / "gone").string()), 1), ENOENT},
      {"a program not on PATH", shell.startProcess("quillbay-not-installed", 1), ENOENT},
      {"a program that is not executable", shell.startProcess(quoteArgument(copy.string()), 1), EACCES},
      {"a click on a program that is not executable",
       shell.shellExecute(Shell::Owner::Desktop, "open", copy.string(), "", root.string(), 1), EACCES},
      {"a script that is not executable", shell.openDocument((root / "script").string()), EACCES},
      {"a missing document", shell.openDocument((root / "gone.txt").string()), ENOENT},
      {"a missing shortcut target",
       shell.shellExecute(Shell::Owner::Desktop, "open", (root / "gone").string(), "", "", 1), ENOENT},
  };
  for (const Case& c : cases) {
    EXPECT_FALSE(c.result.started) << c.name;
    EXPECT_EQ(c.result.reason, std::strerror(c.error)) << c.name;
  }
}

// The desktop's handlers are looked up in a desktop of our own: one handler
// entry for a made-up URL scheme, none for documents or folders. GIO keeps
// what it read about the desktop for the life of the process, so the opening
// is done in a fresh child process, which writes the reasons it was given.
TEST(PosixStartHandlers, LinksOpenTheirURLAndWhatHasNoHandlerSaysSo) {
  const std::string oldStyle = GTEST_FLAG_GET(death_test_style);
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const char* given = std::getenv("QUILLBAY_HANDLER_TEST_DIR");
  const fs::path root =
      given ? fs::path(given) : fs::temp_directory_path() / ("quillbay-handlers-" + std::to_string(getpid()));
  const fs::path marker = root / "opened";
  const fs::path reasons = root / "reasons";
  if (!given) {
    fs::remove_all(root);
    writeFile(root / "handler", recorderScript(marker), fs::perms::owner_all);
    writeFile(root / "data" / "applications" / "quillbay-test-browser.desktop",
              "[Desktop Entry]\nType=Application\nName=Test browser\nExec=" + (root / "handler").string() +
                  " %u\nMimeType=x-scheme-handler/qbtest;\nNoDisplay=true\n");
    writeFile(root / "config" / "mimeapps.list",
              "[Default Applications]\nx-scheme-handler/qbtest=quillbay-test-browser.desktop\n");
    writeFile(root / "site.desktop", "[Desktop Entry]\nType=Link\nName=Site\nURL=qbtest://page/a?b=c\n");
    writeFile(root / "doc.qbnothing", "text");
    fs::create_directories(root / "a folder");
    fs::create_directories(root / "empty");
    setenv("QUILLBAY_HANDLER_TEST_DIR", root.c_str(), 1);
  }
  EXPECT_EXIT(
      {
        setenv("XDG_DATA_HOME", (root / "data").c_str(), 1);
        setenv("XDG_DATA_DIRS", (root / "empty").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (root / "config").c_str(), 1);
        setenv("XDG_CONFIG_DIRS", (root / "empty").c_str(), 1);
        setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent", 1);
        PosixShell shell;
        std::ofstream out(reasons, std::ios::binary);
        const auto note = [&](const StartResult& result) {
          out << (result.started ? "started" : result.reason) << '\0';
        };
        note(shell.startEntry((root / "site.desktop").string(), ""));
        note(shell.openDocument((root / "doc.qbnothing").string()));
        note(shell.openDocument((root / "a folder").string()));
        note(shell.shellExecute(Shell::Owner::Desktop, "open", "a folder", "", root.string(), 1));
        out.close();
        std::exit(0);
      },
      ::testing::ExitedWithCode(0), "");
  unsetenv("QUILLBAY_HANDLER_TEST_DIR");
  GTEST_FLAG_SET(death_test_style, oldStyle);

  const std::vector<std::string> got = splitAtNul(readAll(reasons));
  ASSERT_EQ(got.size(), 4u);
  EXPECT_EQ(got[0], "started");
  // GIO's own words for a document or folder that nothing on this desktop opens.
  for (std::size_t i = 1; i < got.size(); ++i)
    EXPECT_EQ(got[i], "No application is registered as handling this file") << i;
  std::vector<std::string> opened;
  for (auto waited = 0ms; waited < 10s && opened.empty(); waited += 20ms) {
    std::this_thread::sleep_for(20ms);
    opened = splitAtNul(readAll(marker));
  }
  EXPECT_EQ(opened, std::vector<std::string>{"qbtest://page/a?b=c"});
  fs::remove_all(root);
}

} // namespace
} // namespace qb
