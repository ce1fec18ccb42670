// The quillbay program's command line.

#include "platform/posix/command_line.h"

#include "platform/message_catalog.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace qb {
namespace {

using Action = CommandLine::Action;

// Each case lists the arguments after the program name, the expected action, the folder and the
// exact problem text, which stays empty unless parsing failed. Order matters: a second --folder
// replaces the first, and --version still wins with an unknown option after it. An unknown option
// seen first gives Usage even though --help follows it.
TEST(CommandLineTest, ReadsEachOptionAndRejectsWhatItDoesNotKnow) {
  struct Case {
    std::vector<std::string> arguments;
    Action action;
    std::optional<std::string> folder;
    std::string problem;
  };
  const Case cases[] = {
      {{}, Action::Run, std::nullopt, ""},
      {{"--folder", "/tmp/bar"}, Action::Run, "/tmp/bar", ""},
      {{"--folder=/tmp/bar"}, Action::Run, "/tmp/bar", ""},
      {{"--folder", "a", "--folder", "b"}, Action::Run, "b", ""},
      {{"--folder", "my bar"}, Action::Run, "my bar", ""},
      {{"--help"}, Action::Help, std::nullopt, ""},
      {{"-h"}, Action::Help, std::nullopt, ""},
      {{"--version"}, Action::Version, std::nullopt, ""},
      {{"--folder", "x", "--version", "--bogus"}, Action::Version, "x", ""},
      {{"--bogus", "--help"}, Action::Usage, std::nullopt, "unknown option '--bogus'"},
      {{"-x"}, Action::Usage, std::nullopt, "unknown option '-x'"},
      {{"file.txt"}, Action::Usage, std::nullopt, "unexpected argument 'file.txt'"},
      {{"--folder"}, Action::Usage, std::nullopt, "option '--folder' needs a value"},
      {{"--folder="}, Action::Usage, std::nullopt, "option '--folder' needs a value"},
      {{"--version=2"}, Action::Usage, std::nullopt, "option '--version' takes no value"},
      // Qt's own options are not the bar's.
      {{"-platform", "xcb"}, Action::Usage, std::nullopt, "unknown option '-platform'"},
  };
  for (const Case& c : cases) {
    const CommandLine line = parseCommandLine(c.arguments);
    const std::string where = ::testing::PrintToString(c.arguments);
    EXPECT_EQ(line.action, c.action) << where;
    EXPECT_EQ(line.problem, c.problem) << where;
    // For a Usage result the folder is not compared, so the parser may keep or drop a folder it
    // read before the bad word.
    if (c.action != Action::Usage) {
      EXPECT_EQ(line.folder, c.folder) << where;
    }
  }
}

// Through the pseudo catalog the problem comes back wrapped in square brackets, which shows the
// text went through the catalog; the offending word must still appear in single quotes exactly as
// typed.
TEST(CommandLineTest, TellsWhatWasWrongInTheUsersLanguageWithTheArgumentAsTyped) {
  const PseudoCatalog pseudo;
  for (const std::vector<std::string>& arguments :
       std::vector<std::vector<std::string>>{{"--frobnicate"}, {"file.txt"}, {"--folder"}, {"--version=2"}}) {
    const std::string problem = parseCommandLine(arguments, pseudo).problem;
    const std::string where = ::testing::PrintToString(arguments);
    EXPECT_TRUE(problem.starts_with("[") && problem.ends_with("]")) << where << ": " << problem;
    // The quoted word is the first argument cut at any '=', since "--version=2" is reported as
    // '--version'; for a word without '=' find gives npos and substr keeps the whole word.
    EXPECT_NE(problem.find("'" + arguments[0].substr(0, arguments[0].find('=')) + "'"), std::string::npos)
        << where << ": " << problem;
  }
}

TEST(CommandLineTest, TakesTheMeasuringOptionsWithTheirValues) {
  const CommandLine shot = parseCommandLine({"--screenshot", "bar.png", "--startup-report"});
  EXPECT_EQ(shot.action, Action::Run);
  EXPECT_EQ(shot.screenshot, "bar.png");
  EXPECT_TRUE(shot.startupReport);
  EXPECT_EQ(shot.measureShade, std::nullopt);

  // The folder of --measure-shade may be left out.
  EXPECT_EQ(parseCommandLine({"--measure-shade"}).measureShade, "");
  EXPECT_EQ(parseCommandLine({"--measure-shade", "--folder", "f"}).measureShade, "");
  EXPECT_EQ(parseCommandLine({"--measure-shade", "--folder", "f"}).folder, "f");
  EXPECT_EQ(parseCommandLine({"--measure-shade", "shots"}).measureShade, "shots");
  // Unlike --measure-shade, --screenshot must have its value, so leaving it out is a Usage error.
  EXPECT_EQ(parseCommandLine({"--screenshot"}).action, Action::Usage);
}

TEST(CommandLineTest, TakesTheToggleAloneOrWithAFolder) {
  EXPECT_FALSE(parseCommandLine({}).toggle);
  EXPECT_TRUE(parseCommandLine({"--toggle"}).toggle);
  const CommandLine withFolder = parseCommandLine({"--folder", "f", "--toggle"});
  EXPECT_EQ(withFolder.action, Action::Run);
  EXPECT_TRUE(withFolder.toggle);
  EXPECT_EQ(withFolder.folder, "f");
  // Like --version, --toggle is a switch, so an attached value is refused and the option is named
  // without it.
  const CommandLine valued = parseCommandLine({"--toggle=yes"});
  EXPECT_EQ(valued.action, Action::Usage);
  EXPECT_EQ(valued.problem, "option '--toggle' takes no value");
}

} // namespace
} // namespace qb
