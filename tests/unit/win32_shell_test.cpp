/*
 * Starts a helper program that records its working folder and the arguments it received, and
 * checks that Win32Shell passes each argument through unchanged. SetUp points the helper at a
 * marker file through an inherited environment variable and makes a work folder with a blank in
 * its name. seen() waits for the marker, splits it on NUL bytes and deletes it, so the next start
 * writes a fresh one. Further tests check commandLineProgram's reading of the first word and
 * copyFiles.
 */
#include "platform/win32/shell.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "platform/paths.h"
#include "platform/win32/files.h"
#include "platform/win32/text.h"
#include "support/temp_folder.h"
#include "support/wine_paths.h"

namespace qb {
namespace {

namespace fs = std::filesystem;

// Starts programs that write the working folder and the arguments they
// received to a file, and reads that back.
class Win32ShellTest : public ::testing::Test {
protected:
  void SetUp() override {
    program = test::windowsPathOf(QUILLBAY_SHOW_ARGUMENTS);
    marker = folder.path() + "\\seen";
    // Child processes inherit this variable, which is how the helper learns where to write.
    ASSERT_TRUE(::SetEnvironmentVariableW(L"QUILLBAY_ARGUMENTS_OUT", widen(marker).c_str()));
    work = folder.path() + "\\work folder";
    ASSERT_TRUE(::CreateDirectoryW(widen(work).c_str(), nullptr));
  }

  // The working folder first, then each argument, in UTF-8.
  std::vector<std::string> seen() {
    const fs::path path(widen(marker));
    // Polls up to 300 times at 50 ms each, about 15 seconds in all, for the marker to appear.
    for (int waited = 0; waited < 300 && !fs::exists(path); ++waited) ::Sleep(50);
    std::ifstream in(path, std::ios::binary);
    const std::string bytes(std::istreambuf_iterator<char>(in), {});
    in.close();
    // Deleting the marker means a later start in the same test cannot be mistaken for this one.
    fs::remove(path);
    std::vector<std::string> words;
    std::size_t start = 0;
    // Each field ends with a NUL; any bytes after the last NUL are dropped. For example, "w\0a\0"
    // gives {"w", "a"}.
    for (std::size_t end; (end = bytes.find('\0', start)) != std::string::npos; start = end + 1)
      words.push_back(bytes.substr(start, end - start));
    return words;
  }

  test::TempFolder folder;
  std::string program, marker, work;
  Win32Shell shell;
};

// Names a user could give files, each to arrive as one argument, as it is.
const std::vector<std::string> kHostileNames = {
    "plain",
    "two words",
    "say \"hi\"",
    "c:\\dir with blank\\",
    "back\\\\\"slashes",
    "trailing\\",
    "100% & ^caret^ | <in> >out",
    "%PATH%",
    "",
    "caf\xC3\xA9 \xE2\x82\xAC",
    "\"",
    "tab\there",
};

TEST_F(Win32ShellTest, EveryHostileNameArrivesAsOneArgument) {
  std::string arguments;
  for (const std::string& name : kHostileNames) {
    if (!arguments.empty()) arguments += ' ';
    // Each name is quoted on its own and the quoted names are joined by single blanks. Even the
    // empty name must arrive as its own empty argument.
    arguments += quoteArgument(name);
  }
  ASSERT_TRUE(shell.startProcess(quoteArgument(program) + " " + arguments, SW_HIDE).started);
  const std::vector<std::string> words = seen();
  ASSERT_FALSE(words.empty());
  // words[0] is the working folder. The rest must equal the list exactly, in order.
  EXPECT_EQ(std::vector<std::string>(words.begin() + 1, words.end()), kHostileNames);
}

TEST_F(Win32ShellTest, ProgramsStartInTheGivenFolderWithTheirParameters) {
  const std::string parameters = quoteArgument("a b") + " " + quoteArgument("c&d");
  ASSERT_TRUE(shell.shellExecute(Shell::Owner::Desktop, "open", program, parameters, work, SW_HIDE).started);
  const std::vector<std::string> words = seen();
  ASSERT_EQ(words.size(), 3u);
  // Compared with samePath, because the helper may spell the folder differently from the string
  // that was given.
  EXPECT_TRUE(samePath(words[0], work)) << words[0];
  EXPECT_EQ(words[1], "a b");
  EXPECT_EQ(words[2], "c&d");
}

TEST_F(Win32ShellTest, AProgramInAFolderWithBlanksIsNotMistakenForAShorterOne) {
  // "work folder\tool.exe" must not start "work.exe" beside it.
  const std::string copy = work + "\\tool.exe";
  // The copy sits inside a folder whose name has a blank. Only correct quoting keeps the start
  // from reading "work" as the program.
  ASSERT_TRUE(::CopyFileW(widen(program).c_str(), widen(copy).c_str(), TRUE));
  ASSERT_TRUE(shell.startProcess(quoteArgument(copy) + " x", SW_HIDE).started);
  const std::vector<std::string> words = seen();
  ASSERT_EQ(words.size(), 2u);
  EXPECT_TRUE(samePath(words[0], work)) << words[0];
  EXPECT_EQ(words[1], "x");
}

TEST_F(Win32ShellTest, WhatCannotStartSaysSo) {
  // The system's own words say why; nothing has told the user yet.
  const StartResult missing = shell.startProcess(quoteArgument(folder.path() + "\\missing.exe"), SW_HIDE);
  EXPECT_FALSE(missing.started);
  EXPECT_FALSE(missing.reported);
  // A missing program reports not started and not yet reported, with the system's file-not-found
  // text as the reason.
  EXPECT_EQ(missing.reason, systemMessage(ERROR_FILE_NOT_FOUND));
  for (const StartResult& nothing :
       {shell.startProcess("", SW_HIDE), shell.startEntry(folder.path() + "\\a.desktop", "x")}) {
    EXPECT_FALSE(nothing.started);
    EXPECT_FALSE(nothing.reason.empty());
  }
}

TEST(CommandLineProgramTest, FirstWordAsWindowsReadsIt) {
  // A quoted first word keeps its blanks, and an unquoted one ends at the first blank. Leading
  // blanks are skipped, so a line of only blanks gives an empty string.
  EXPECT_EQ(commandLineProgram("\"c:\\program files\\a.exe\" x"), "c:\\program files\\a.exe");
  EXPECT_EQ(commandLineProgram("c:\\tools\\a.exe \"x y\""), "c:\\tools\\a.exe");
  EXPECT_EQ(commandLineProgram("  notepad.exe"), "notepad.exe");
  EXPECT_EQ(commandLineProgram("   "), "");
}

TEST_F(Win32ShellTest, CopyPutsEveryFileInTheFolder) {
  const std::string target = folder.path() + "\\target";
  ASSERT_TRUE(::CreateDirectoryW(widen(target).c_str(), nullptr));
  std::vector<std::string> sources;
  for (const char* name : {"one.txt", "two words.txt", "caf\xC3\xA9.txt"}) {
    const std::string path = folder.path() + "\\" + name;
    std::ofstream(fs::path(widen(path)), std::ios::binary) << name;
    sources.push_back(path);
  }
  // Success is code 0 with no abort. Each copied file must then hold its own name as content.
  const CopyResult result = shell.copyFiles(sources, target);
  EXPECT_EQ(result.code, 0);
  EXPECT_FALSE(result.aborted);
  for (const char* name : {"one.txt", "two words.txt", "caf\xC3\xA9.txt"}) {
    std::ifstream in(fs::path(widen(target + "\\" + name)), std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), name);
  }
}

} // namespace
} // namespace qb
