// Starting shell links and documents on the Linux host, and the reasons it
// gives when nothing can start. Every program started is a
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

// ---- shell-link arguments ----------------------------------------------------

struct ArgumentCase {
  // The argument text as a shell link stores it.
  std::string text;
  // The words the started program should receive, in order.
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

// Each case is written into a real link file, read back and started through shellExecute. The
// reader and the starter together must give the words the splitter gives.
TEST_F(PosixStart, AShortcutsArgumentsReachItsTargetAsWindowsSplitsThem) {
  PosixShell shell;
  PosixShortcutReader reader;
  for (const ArgumentCase& c : kLinkArguments) {
    SCOPED_TRACE(c.text);
    const fs::path link = root / "tool.lnk";
    writeFile(link, makeShellLink(recorder.string(), root.string(), c.text));
    const ShortcutInfo info = reader.read(link.string());
    // Checked before starting, so a failed read shows up here rather than as wrong arguments.
    ASSERT_EQ(info.target, recorder.string());
    const StartResult result =
        shell.shellExecute(Shell::Owner::Desktop, "open", info.target, info.arguments, info.workingFolder, 1);
    ASSERT_TRUE(result.started) << result.reason;
    EXPECT_EQ(seen(), c.argv);
  }
}

// ---- what the shell says when nothing starts -------------------------------

TEST_F(PosixStart, FilesBeyondTheArgumentLimitAreRefusedWithTheSystemsReason) {
  // The system's limit on the total size of exec arguments and environment.
  const long limit = sysconf(_SC_ARG_MAX);
  ASSERT_GT(limit, 0);
  // A quoted name with 200 characters of its own, so each repeat adds over 200 bytes.
  const std::string name = quoteArgument((root / std::string(200, 'f')).string());
  std::string files;
  // Appends names, each after a space, until the running size passes the limit. With a
  // 2097152-byte limit and a 210-byte name, each step adds 211, so 9940 names are joined.
  for (long size = 0; size <= limit; size += static_cast<long>(name.size()) + 1)
    files += (files.empty() ? "" : " ") + name;
  PosixShell shell;
  const StartResult process = shell.startProcess(quoteArgument(recorder.string()) + " " + files, 1);
  EXPECT_FALSE(process.started);
  // The reason must be exactly the C library's text for E2BIG. The printed reason is cut to 200
  // characters because the command line runs to megabytes.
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
  // Staying under 200 characters shows the huge text is not copied into the reason.
  EXPECT_LT(unreadable.reason.size(), 200u) << unreadable.reason.substr(0, 200);
  // A short wait gives a late start time to leave its marker; none should appear, since no attempt
  // may run the recorder.
  std::this_thread::sleep_for(200ms);
  EXPECT_FALSE(fs::exists(marker));
}

TEST_F(PosixStart, AProgramThatCannotStartSaysWhy) {
  const fs::path copy = root / "no-exec";
  // A copy of /bin/true with every execute bit removed, so starting it must fail with EACCES.
  fs::copy_file("/bin/true", copy);
  fs::permissions(copy, fs::perms::owner_read | fs::perms::owner_write);
  // A script with a #! line but no execute permission.
  writeFile(root / "script", "#!/bin/sh\n", fs::perms::owner_read | fs::perms::owner_write);
  PosixShell shell;
  struct Case {
    std::string name;
    StartResult result;
    int error;
  };
  // Each start runs, in order, while the array is built, and its result is kept for the checks
  // below.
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
    // Each reason must equal the C library's text for that errno.
    EXPECT_EQ(c.result.reason, std::strerror(c.error)) << c.name;
  }
}

// The desktop's handlers are looked up in a desktop of our own: one handler
// entry for a made-up URL scheme, none for documents or folders. GIO keeps
// what it read about the desktop for the life of the process, so the opening
// is done in a fresh child process, which writes the reasons it was given.
TEST(PosixStartHandlers, LinksOpenTheirURLAndWhatHasNoHandlerSaysSo) {
  // The threadsafe style re-runs the test binary and this test from its start in the child, so the
  // old style is saved here and restored after.
  const std::string oldStyle = GTEST_FLAG_GET(death_test_style);
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // Unset in the parent. The re-run child inherits it, reuses the parent's folder and skips
  // building a second one.
  const char* given = std::getenv("QUILLBAY_HANDLER_TEST_DIR");
  const fs::path root =
      given ? fs::path(given) : fs::temp_directory_path() / ("quillbay-handlers-" + std::to_string(getpid()));
  const fs::path marker = root / "opened";
  const fs::path reasons = root / "reasons";
  // Only the parent builds the desktop. It holds a recording handler, an application entry for the
  // qbtest scheme and a default for that scheme. It also holds a link entry to a qbtest URL, a
  // document of an unknown type, a folder, and an empty directory for the system search paths.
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
    // Set with overwrite so the child started by EXPECT_EXIT sees the folder.
    setenv("QUILLBAY_HANDLER_TEST_DIR", root.c_str(), 1);
  }
  // In the child, the XDG search paths point only at the test desktop and the session bus address
  // at a path that does not exist. Only the handler written above can then be found.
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
          // Each outcome is written as started or its reason, ended by a NUL, so reasons with
          // spaces or newlines still split cleanly.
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
  // Cleared so later tests in this process do not take the child's path.
  unsetenv("QUILLBAY_HANDLER_TEST_DIR");
  GTEST_FLAG_SET(death_test_style, oldStyle);

  const std::vector<std::string> got = splitAtNul(readAll(reasons));
  // Four outcomes, in the order noted in the child.
  ASSERT_EQ(got.size(), 4u);
  // The link entry starts its handler.
  EXPECT_EQ(got[0], "started");
  // GIO's own words for a document or folder that nothing on this desktop opens.
  for (std::size_t i = 1; i < got.size(); ++i)
    EXPECT_EQ(got[i], "No application is registered as handling this file") << i;
  // The handler runs on its own, so its marker is polled every 20 ms for up to 10 s.
  std::vector<std::string> opened;
  for (auto waited = 0ms; waited < 10s && opened.empty(); waited += 20ms) {
    std::this_thread::sleep_for(20ms);
    opened = splitAtNul(readAll(marker));
  }
  // The handler received the URL exactly, query included.
  EXPECT_EQ(opened, std::vector<std::string>{"qbtest://page/a?b=c"});
  // Only the parent gets here; the child exits inside EXPECT_EXIT.
  fs::remove_all(root);
}

} // namespace
} // namespace qb
