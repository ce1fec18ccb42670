// Where the bar keeps its settings: the choice of the program folder, and
// where its sound cues are found.

#include "platform/posix/program_folder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>

#include "platform/message_catalog.h"
#include "platform/posix/sound.h"
#include "support/temp_folder.h"

namespace qb {
namespace {

namespace fs = std::filesystem;

// "@" in a case stands for the test's own temporary folder.
std::optional<std::string> at(const test::TempFolder& base, const std::optional<std::string>& text) {
  // nullopt passes through unchanged, and only the first "@" is replaced. For a base of /tmp/t,
  // "@/home" becomes "/tmp/t/home".
  if (!text) return std::nullopt;
  std::string path = *text;
  if (const std::size_t mark = path.find('@'); mark != std::string::npos) path.replace(mark, 1, base.path());
  return path;
}

TEST(ProgramFolderTest, ChoosesTheOptionThenAPortableCopyThenTheUsersConfigurationFolder) {
  struct Case {
    const char* what;
    std::optional<std::string> folderOption;
    bool portable; // a Quillbay.ini beside the binary
    std::optional<std::string> configHome;
    std::optional<std::string> home;
    std::string chosen;  // "" when the folder must not exist
    std::string problem; // what the problem starts with, "" for none
  };
  const Case cases[] = {
      {"--folder", "@/chosen", false, "@/config", "@/home", "@/chosen", ""},
      {"--folder is taken against the working folder", "relative/bar", false, std::nullopt, "@/home",
       "@/work/relative/bar", ""},
      {"--folder wins over a portable copy", "@/chosen/", true, std::nullopt, "@/home", "@/chosen", ""},
      {"--folder through a link is the folder itself", "@/link", false, std::nullopt, "@/home", "@/linked",
       ""},
      {"a portable copy", std::nullopt, true, "@/config", "@/home", "@/bin", ""},
      {"XDG_CONFIG_HOME", std::nullopt, false, "@/config", "@/home", "@/config/quillbay", ""},
      {"no XDG_CONFIG_HOME", std::nullopt, false, std::nullopt, "@/home", "@/home/.config/quillbay", ""},
      {"an empty XDG_CONFIG_HOME", std::nullopt, false, "", "@/home", "@/home/.config/quillbay", ""},
      {"a relative XDG_CONFIG_HOME", std::nullopt, false, "config", "@/home", "@/home/.config/quillbay", ""},
      {"--folder that cannot be made", "@/file/bar", false, std::nullopt, "@/home", "",
       "cannot create the folder @/file/bar (Not a directory); the bar starts, but saves nothing"},
      {"a configuration folder that cannot be made", std::nullopt, false, "@/file", "@/home", "",
       "cannot create the folder @/file/quillbay (Not a directory)"},
      {"no home", std::nullopt, false, std::nullopt, std::nullopt, "", "no home folder is known"},
  };
  // Each case gets a fresh base with the same layout: bin, work, linked, link pointing to linked,
  // and "file" as a regular file, so no folder can be made beneath it.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test::TempFolder base;
    fs::create_directories(base.file("bin"));
    fs::create_directories(base.file("work"));
    fs::create_directories(base.file("linked"));
    fs::create_symlink(base.file("linked"), base.file("link"));
    base.write("file", "not a folder");
    if (c.portable) base.write("bin/Quillbay.ini", "[Options]\n");
    // A folder of that name is no settings file.
    if (!c.portable) fs::create_directories(base.file("bin/Quillbay.ini"));

    // Fields in order: the folder option, the binary's folder, the working folder, XDG_CONFIG_HOME
    // and HOME.
    const FolderSources sources{at(base, c.folderOption), base.file("bin"), base.file("work"),
                                at(base, c.configHome), at(base, c.home)};
    const FolderChoice choice = chooseProgramFolder(sources);

    // starts_with on an empty expected problem is always true, so the next check also requires the
    // problem to be empty exactly when none is expected.
    EXPECT_TRUE(choice.problem.starts_with(*at(base, c.problem))) << choice.problem;
    EXPECT_EQ(choice.problem.empty(), c.problem.empty()) << choice.problem;
    if (c.chosen.empty()) {
      // When no folder may be chosen, whatever path comes back must not exist, so nothing was
      // created.
      EXPECT_FALSE(fs::exists(choice.folder)) << choice.folder;
      continue;
    }
    // canonical resolves the link and the trailing slash, so "@/link" compares as "@/linked" and
    // "@/chosen/" as "@/chosen".
    EXPECT_EQ(choice.folder, fs::canonical(*at(base, c.chosen)).string());
    // A folder the bar makes is the user's alone.
    if (c.chosen == "@/bin" || c.chosen == "@/linked") continue;
    struct stat info {};
    ASSERT_EQ(::stat(choice.folder.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
  }
}

// The problem is told in the user's language, with the folder as it is.
TEST(ProgramFolderTest, AFolderThatCannotBeUsedIsToldInTheUsersLanguage) {
  test::TempFolder base;
  base.write("file", "not a folder");
  const PseudoCatalog pseudo;
  // Two failing setups: an option under a regular file, and no option with neither a configuration
  // home nor a home.
  for (const FolderSources& sources :
       {FolderSources{base.file("file/bar"), base.path(), base.path(), std::nullopt, base.path()},
        FolderSources{std::nullopt, base.path(), base.path(), std::nullopt, std::nullopt}}) {
    const std::string problem = chooseProgramFolder(sources, pseudo).problem;
    // With the pseudo catalog, the problem must come back wrapped in brackets, while the folder
    // path inside it stays as given.
    EXPECT_TRUE(problem.starts_with("[") && problem.ends_with("]")) << problem;
    if (sources.folderOption) {
      EXPECT_NE(problem.find(*sources.folderOption), std::string::npos) << problem;
    }
  }
}

// Root writes into any folder, so as root the choice is made by a child
// process that runs as nobody.
TEST(ProgramFolderTest, AFolderThatCannotBeWrittenIsKeptAndSaidSo) {
  test::TempFolder base;
  fs::create_directories(base.file("bin"));
  base.write("bin/Quillbay.ini", "[Options]\n");
  // Read and search for everyone, write for no one; this is applied to both the base and bin.
  const fs::perms readOnly = fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                             fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec;
  fs::permissions(base.path(), readOnly);
  fs::permissions(base.file("bin"), readOnly);
  const std::string folder = fs::canonical(base.file("bin")).string();
  const std::string wanted =
      "cannot write in the folder " + folder + " (Permission denied); the bar starts, but saves nothing";
  const auto choose = [&] {
    return chooseProgramFolder({std::nullopt, base.file("bin"), base.path(), std::nullopt, base.path()});
  };

  if (::geteuid() != 0) {
    const FolderChoice choice = choose();
    EXPECT_EQ(choice.folder, folder);
    EXPECT_EQ(choice.problem, wanted);
  } else {
    // 65534 is used as both the group and the user ID. Failing to drop privileges exits with 2,
    // which sets it apart from a wrong choice, which exits with 1.
    constexpr uid_t kNobody = 65534;
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      if (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0) ::_exit(2);
      const FolderChoice choice = choose();
      ::_exit(choice.folder == folder && choice.problem == wanted ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // The child's exit status carries the result, since its own checks cannot report through
    // gtest.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the child ended with " << status;
  }
  // Owner rights are restored so the temporary folder can be removed.
  fs::permissions(base.path(), fs::perms::owner_all);
  fs::permissions(base.file("bin"), fs::perms::owner_all);
}

TEST(ProgramFolderTest, ACueMissingFromTheProgramFolderComesFromTheInstalledDataFolder) {
  test::TempFolder base;
  fs::create_directories(base.file("usr/bin"));
  fs::create_directories(base.file("usr/share/quillbay/sounds"));
  fs::create_directories(base.file("settings"));
  // The binary's folder is usr/bin; the installed sounds folder under usr/share comes first, then
  // the binary's own folder.
  const std::vector<std::string> folders = cueFolders(base.file("usr/bin"));
  ASSERT_EQ(folders.size(), 2u);
  EXPECT_EQ(folders[0], base.file("usr/share/quillbay/sounds"));
  EXPECT_EQ(folders[1], base.file("usr/bin"));

  const std::string installed = base.write("usr/share/quillbay/sounds/shade.wav", "RIFF");
  const std::string beside = base.write("usr/bin/clickup.wav", "RIFF");
  const std::string own = base.write("settings/shade.wav", "RIFF");
  // This copy is never chosen: the installed folder comes earlier in folders.
  base.write("usr/bin/shade.wav", "RIFF");
  // The user's own cue first, then the installed one, then the one beside the binary.
  EXPECT_EQ(soundRequest(base.file("settings/shade.wav"), 1, folders).file, own);
  fs::remove(own);
  EXPECT_EQ(soundRequest(base.file("settings/shade.wav"), 1, folders).file, installed);
  // clickup.wav exists only beside the binary, so that copy is returned.
  EXPECT_EQ(soundRequest(base.file("settings/clickup.wav"), 1, folders).file, beside);
  // A cue nowhere plays the desktop's default sound.
  EXPECT_EQ(soundRequest(base.file("settings/here.wav"), 1, folders).file, "");
}

} // namespace
} // namespace qb
