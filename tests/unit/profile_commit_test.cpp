// Batches whose write waits on a commit: the new file is complete on disk
// when the commit runs, and takes the old one's place only when it agrees.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/profile.h"
#include "support/temp_folder.h"

namespace qb {
namespace {

using test::TempFolder;

// Reads the whole file as raw bytes.
std::string bytesOf(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::stringstream bytes;
  bytes << file.rdbuf();
  return bytes.str();
}

// The complete new file, as the commit finds it beside the old one.
std::string newFileBeside(const TempFolder& folder, const std::string& name) {
  for (const std::string& entry : folder.entries()) {
    if (entry.rfind("." + name + ".", 0) == 0) return bytesOf(folder.file(entry));
  }
  return "(none)";
}

TEST(ProfileCommit, TheNewFileReplacesTheOldOneOnlyWhenTheCommitAgrees) {
  // Runs once with a commit that agrees and once with one that refuses.
  for (const bool agree : {true, false}) {
    TempFolder folder;
    const std::string path = folder.write("Quillbay.ini", "[Options]\r\nA=1\r\n");
    ProfileStore store;
    std::string seen;
    store.beginBatch(path);
    store.write(path, "Options", "A", "2");
    store.write(path, "Options", "B", "3");
    // The commit runs once the new file is complete; it records that file and returns its answer.
    const bool written = store.endBatch([&] {
      seen = newFileBeside(folder, "Quillbay.ini");
      return agree;
    });
    EXPECT_EQ(seen, "[Options]\r\nA=2\r\nB=3\r\n") << agree;
    EXPECT_EQ(written, agree);
    // A refused commit leaves the old file's bytes in place.
    EXPECT_EQ(bytesOf(path), agree ? "[Options]\r\nA=2\r\nB=3\r\n" : "[Options]\r\nA=1\r\n");
    // The store's reads follow whichever file stayed.
    EXPECT_EQ(store.read(path, "Options", "A", "", 128), agree ? "2" : "1");
    // Either way, no new file is left beside the old one.
    EXPECT_EQ(folder.entries(), std::set<std::string>{"Quillbay.ini"}) << agree;
  }
}

TEST(ProfileCommit, ACommitOfAnInnerBatchHoldsForTheOutermostWrite) {
  TempFolder folder;
  const std::string path = folder.file("Quillbay.ini");
  ProfileStore store;
  int commits = 0;
  store.beginBatch(path);
  store.write(path, "Options", "A", "1");
  store.beginBatch(path);
  store.write(path, "Options", "B", "2");
  // An inner endBatch returns true at once without running its commit; ++commits > 0 would always
  // agree.
  EXPECT_TRUE(store.endBatch([&] { return ++commits > 0; }));
  EXPECT_EQ(commits, 0);
  // Nothing is on disk until the outermost batch ends.
  EXPECT_FALSE(std::filesystem::exists(path));
  // The outer end writes the file and runs the inner commit once.
  EXPECT_TRUE(store.endBatch());
  EXPECT_EQ(commits, 1);
  EXPECT_EQ(bytesOf(path), "[Options]\r\nA=1\r\nB=2\r\n");
}

TEST(ProfileCommit, NoCommitRunsWhenTheFileCannotBeWrittenOrTheBatchWasAbandoned) {
  TempFolder folder;
  const std::string blocked = folder.file("Quillbay.ini");
  std::filesystem::create_directory(blocked);
  ProfileStore store;
  bool committed = false;
  store.beginBatch(blocked);
  store.write(blocked, "Options", "A", "1");
  // A directory at the path stops the write, so the commit is never asked.
  EXPECT_FALSE(store.endBatch([&] { return committed = true; }));
  EXPECT_FALSE(committed);
  EXPECT_TRUE(std::filesystem::is_directory(blocked));

  const std::string path = folder.write("Other.ini", "[Options]\r\nA=1\r\n");
  store.beginBatch(path);
  store.write(path, "Options", "A", "2");
  store.beginBatch(path);
  // The inner commit waits for the outer end.
  store.endBatch([&] { return committed = true; });
  // Abandoning the outer batch drops its writes and the waiting commit.
  store.abandonBatch();
  EXPECT_FALSE(committed);
  EXPECT_EQ(bytesOf(path), "[Options]\r\nA=1\r\n");
  EXPECT_EQ(store.read(path, "Options", "A", "", 128), "1");
  // No leftover files beside the two names.
  EXPECT_EQ(folder.entries(), (std::set<std::string>{"Other.ini", "Quillbay.ini"}));
}

} // namespace
} // namespace qb
