// Files on the Linux host: wildcard deletes and copies that never overwrite.

#include "platform/posix/files.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <stdlib.h>

namespace qb {
namespace {

namespace fs = std::filesystem;

// Each test gets a fresh folder of its own: mkdtemp makes one with a unique name, and the
// destructor removes it with everything in it, so no test sees another's files.
class FilesTest : public ::testing::Test {
protected:
  FilesTest() {
    // mkdtemp replaces the trailing XXXXXX in place, so it needs the writable buffer from data()
    // and not a copy of the path; if it fails, the constructor throws and the test fails before
    // its body runs.
    std::string pattern = (fs::temp_directory_path() / "quillbay-files-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("cannot create a temporary folder");
    folder = pattern;
  }
  ~FilesTest() override {
    // The error_code overload keeps the destructor from throwing when the folder or part of it is
    // already gone.
    std::error_code ignored;
    fs::remove_all(folder, ignored);
  }

  std::string path(const std::string& name) const { return (folder / name).string(); }
  void write(const std::string& name, const std::string& bytes) const {
    // Binary mode writes the bytes exactly as given. The unnamed stream closes at the end of the
    // statement, so a later read sees the whole file.
    std::ofstream(folder / name, std::ios::binary) << bytes;
  }
  std::string read(const std::string& name) const {
    std::ifstream in(folder / name, std::ios::binary);
    // A missing file leaves the stream failed, and this returns an empty string instead of
    // throwing.
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  std::set<std::string> names() const {
    std::set<std::string> result;
    // Lists only the folder's own entries, so a file inside "sub" never shows up here.
    for (const auto& entry : fs::directory_iterator(folder)) result.insert(entry.path().filename().string());
    return result;
  }

  fs::path folder;
  // Built with the fixture, before the test writes anything.
  PosixFiles files;
};

TEST(Wildcard, StarTakesAnyRunAndQuestionMarkOneCharacter) {
  struct Case {
    const char* name;
    const char* pattern;
    bool matches;
  };
  // The match is anchored at both ends, and "*" may match an empty run: "~.tmp" matches "~*.tmp",
  // but "~a.tmpx" does not. "?" takes one whole UTF-8 character, so the two bytes C3 A9 count as
  // one. "*a*a*a*" needs three a's, so "aa" fails.
  const Case cases[] = {
      {"~a.tmp", "~*.tmp", true},
      {"~.tmp", "~*.tmp", true},
      {"~abc.tmp.tmp", "~*.tmp", true},
      {"a~b.tmp", "~*.tmp", false},
      {"~a.tmpx", "~*.tmp", false},
      {"~A.TMP", "~*.tmp", false}, // case is significant on the host
      {"abc", "a?c", true},
      {"ac", "a?c", false},
      {"a\xC3\xA9"
       "c",
       "a?c", true}, // one character of two bytes
      {"", "*", true},
      {"", "?", false},
      {"x", "", false},
      {"", "", true},
      {"aaa", "*a*a*a*", true},
      {"aa", "*a*a*a*", false},
      {"mississippi", "m*iss*ppi", true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(matchesWildcard(c.name, c.pattern), c.matches) << c.name << " " << c.pattern;
}

TEST_F(FilesTest, DeleteMatchingTakesOnlyRegularFilesOfTheFolderItself) {
  write("~one.tmp", "1");
  write("~two.tmp", "2");
  write("keep.tmp", "3");
  fs::create_directory(folder / "~dir.tmp");
  fs::create_directory(folder / "sub");
  write("sub/~deep.tmp", "4");
  fs::create_symlink(folder / "keep.tmp", folder / "~link.tmp");
  // Of the four "~" names, only the two regular files go. The folder "~dir.tmp", the link
  // "~link.tmp" and "sub/~deep.tmp" stay, and the link's target "keep.tmp" is left alone too.
  files.deleteMatching(folder.string(), "~*.tmp");
  EXPECT_EQ(names(), (std::set<std::string>{"keep.tmp", "~dir.tmp", "sub", "~link.tmp"}));
  EXPECT_TRUE(fs::exists(folder / "sub/~deep.tmp"));
  // A missing folder is no error.
  files.deleteMatching(path("missing"), "*");
}

TEST_F(FilesTest, CopyIsByteExactAcrossBlocksAndNeverOverwrites) {
  std::string bytes;
  // Because 7 and 256 share no factor, each run of 256 values holds every byte value once, 0 and
  // 255 included. For example, i = 37 gives 259 % 256 = 3. At 100,000 bytes, a copy done in blocks
  // has to loop many times.
  for (int i = 0; i < 100'000; ++i) bytes += static_cast<char>(i * 7 % 256);
  write("big.bin", bytes);
  // copyFile returns an empty string on success and the system's error text on failure.
  EXPECT_EQ(files.copyFile(path("big.bin"), path("copy.bin")), "");
  EXPECT_EQ(read("copy.bin"), bytes);

  write("empty", "");
  EXPECT_EQ(files.copyFile(path("empty"), path("empty copy")), "");
  EXPECT_EQ(read("empty copy"), "");

  write("other", "other bytes");
  // The existing destination is refused with EEXIST's text, and "copy.bin" still holds the 100,000
  // bytes.
  EXPECT_EQ(files.copyFile(path("other"), path("copy.bin")), "File exists");
  EXPECT_EQ(read("copy.bin"), bytes);
}

TEST_F(FilesTest, AFailedCopyLeavesNoFileAndSaysWhy) {
  EXPECT_EQ(files.copyFile(path("missing"), path("copy")), "No such file or directory");
  fs::create_directory(folder / "dir");
  EXPECT_EQ(files.copyFile(path("dir"), path("copy")), "Is a directory");
  write("a", "x");
  EXPECT_EQ(files.copyFile(path("a"), path("no/such/folder")), "No such file or directory");
  // Each of the three failures left no destination behind, so only the test's own entries remain.
  EXPECT_EQ(names(), (std::set<std::string>{"a", "dir"}));
}

TEST_F(FilesTest, ARenameNeverReplacesAFile) {
  write("a", "1");
  write("b", "2");
  // A rename onto an existing name returns false and leaves both files as they were.
  EXPECT_FALSE(files.rename(path("a"), path("b")));
  EXPECT_EQ(read("b"), "2");
  EXPECT_TRUE(files.rename(path("a"), path("c")));
  EXPECT_EQ(names(), (std::set<std::string>{"b", "c"}));
  EXPECT_EQ(read("c"), "1");
}

TEST_F(FilesTest, OlderFilesAreTheWantedFilesFromBeforeTheStart) {
  write("before.pending", "x");
  write("before.other", "x");
  fs::create_directory(folder / "folder.pending");
  // The pause keeps the three entries above clearly older than the start time taken by the
  // PosixFiles built on the next line.
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  PosixFiles started;
  write("after.pending", "y");
  const auto pending = [](const std::string& name) { return name.ends_with(".pending"); };
  // Three entries are dropped: "before.other" fails the filter, "folder.pending" is a folder even
  // though its name matches, and "after.pending" is newer than the start.
  EXPECT_EQ(started.olderFiles(folder.string(), pending), std::vector<std::string>{"before.pending"});
  EXPECT_TRUE(started.olderFiles(path("missing"), pending).empty());
}

TEST_F(FilesTest, TestsAndDeletesOfSingleFiles) {
  write("f", "1");
  fs::create_directory(folder / "d");
  EXPECT_TRUE(files.exists(path("f")));
  EXPECT_TRUE(files.exists(path("d")));
  EXPECT_FALSE(files.exists(path("g")));
  // exists is true for folders as well as files, and false for the empty path.
  EXPECT_FALSE(files.exists(""));
  EXPECT_TRUE(files.isDirectory(path("d")));
  EXPECT_FALSE(files.isDirectory(path("f")));
  EXPECT_FALSE(files.deleteFile(path("d"))) << "a folder is no file";
  EXPECT_TRUE(files.deleteFile(path("f")));
  // A second delete of the same file returns false, since nothing is left to delete.
  EXPECT_FALSE(files.deleteFile(path("f")));
  EXPECT_FALSE(files.exists(path("f")));
}

TEST(ProcessEnvironmentTest, ReadsTheProcessEnvironment) {
  ::setenv("QUILLBAY_TEST_VARIABLE", "a b", 1);
  ProcessEnvironment environment;
  // A value with a space comes back whole.
  EXPECT_EQ(environment.get("QUILLBAY_TEST_VARIABLE"), "a b");
  ::unsetenv("QUILLBAY_TEST_VARIABLE");
  // The variable is unset after the object was built and it now reads as absent, so get reads the
  // environment at the time of the call, not as it was at construction.
  EXPECT_EQ(environment.get("QUILLBAY_TEST_VARIABLE"), std::nullopt);
}

} // namespace
} // namespace qb
