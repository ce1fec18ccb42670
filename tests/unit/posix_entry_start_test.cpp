// Starting desktop entries on the Linux host as the desktop starts them,
// through GLib's launching. Every program started is a recording stand-in.

#include <gio/gio.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform/message_catalog.h"
#include "platform/paths.h"
#include "platform/posix/shell.h"
#include "support/recorded_files.h"
#include "support/start_recorder.h"

namespace qb {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

using test::PosixStart;
using test::readAll;
using test::recorderScript;
using test::splitAtNul;
using test::writeFile;

// ---- desktop entries through GLib's launching --------------------------------

// An entry's program is the bar's own child, with no helper process in
// between (a second fork of the whole bar while its window waits): in a
// session of its own, with no input, and reaped by the bar's event loop.
TEST_F(PosixStart, AnEntrysProgramIsTheBarsOwnChildInASessionOfItsOwnAndIsReaped) {
  const fs::path probe = root / "probe";
  writeFile(probe,
            "#!/bin/sh\n"
            "read -r pid comm state ppid group session rest < /proc/$$/stat\n"
            "exec \"" +
                recorder.string() + "\" \"$pid\" \"$ppid\" \"$session\" \"$(readlink /proc/$$/fd/0)\"\n",
            fs::perms::owner_all);
  PosixShell shell;
  const StartResult result =
      shell.startEntry(entry("Type=Application\nName=Probe\nExec=\"" + probe.string() + "\"\n").string(), "");
  ASSERT_TRUE(result.started) << result.reason;
  const std::vector<std::string> words = seen();
  ASSERT_EQ(words.size(), 4u) << ::testing::PrintToString(words);
  const pid_t child = std::stoi(words[0]);
  EXPECT_EQ(std::stoi(words[1]), ::getpid()) << "a helper process stood between";
  EXPECT_EQ(std::stoi(words[2]), child) << "the program shares the bar's session";
  EXPECT_EQ(words[3], "/dev/null");

  // Gone for good once the event loop has run, not left as a zombie.
  const auto limit = std::chrono::steady_clock::now() + 10s;
  while (::kill(child, 0) == 0 && std::chrono::steady_clock::now() < limit) {
    g_main_context_iteration(nullptr, FALSE);
    std::this_thread::sleep_for(10ms);
  }
  EXPECT_NE(::kill(child, 0), 0) << "the ended program was not reaped";
}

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

// The bar's own words on an entry that cannot start come from the catalog,
// with the names they quote as they stand.
TEST_F(PosixStart, AnEntryThatCannotStartSaysWhyInTheUsersLanguage) {
  struct Case {
    std::string name;
    std::string bytes;
    std::string quotes;
  };
  const std::vector<Case> cases = {
      {"no Exec line", "[Desktop Entry]\nType=Application\nName=Tool\n", ""},
      {"a program that is not installed",
       "[Desktop Entry]\nType=Application\nName=Tool\nExec=quillbay-not-installed --x\n",
       "\u201Cquillbay-not-installed\u201D"},
      {"a folder entry", "[Desktop Entry]\nType=Directory\nName=Tools\n", "\u201CDirectory\u201D"},
      {"no entry group", "[Other]\nType=Application\n", ""},
  };
  const PseudoCatalog pseudo;
  PosixShell shell;
  shell.setCatalog(pseudo);
  const fs::path path = root / "entries" / "bad.desktop";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    writeFile(path, c.bytes);
    const std::string reason = shell.startEntry(path.string(), "").reason;
    EXPECT_TRUE(reason.starts_with("[") && reason.ends_with("]")) << reason;
    EXPECT_NE(reason.find(c.quotes), std::string::npos) << reason;
  }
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

} // namespace
} // namespace qb
