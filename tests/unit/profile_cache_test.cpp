// The profile store's cache of parsed files, its runs of reads and its
// batches of writes.

#include "platform/profile.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <string_view>
#include <thread>

#include <unistd.h>

#include "support/files.h"
#include "support/temp_folder.h"

namespace qb {
namespace {

namespace fs = std::filesystem;

using test::fileBytes;
using test::putFileBytes;
using test::setModified;
using test::statOf;
using test::TempFolder;

// One write. The views point at string literals, which outlive the loop.
struct KeyWrite {
  std::string_view section;
  std::string_view key;
  std::string_view value;
};

TEST(ProfileCache, ParsesAnUnchangedFileOnce) {
  TempFolder folder;
  const std::string path = folder.file("Quillbay.ini");
  std::string bytes = "[Buttons]\r\n";
  // Fifty keys, each value holding 0xFF bytes that must come back byte for byte.
  for (int k = 1; k <= 50; ++k) {
    bytes += "Button" + std::to_string(k) + "=/usr/bin/p" + std::to_string(k) +
             "\xFF"
             "1\xFF\xFF\xFF\r\n";
  }
  putFileBytes(path, bytes);

  ProfileStore store;
  for (int round = 0; round < 3; ++round) {
    for (int k = 1; k <= 50; ++k) {
      ASSERT_EQ(store.read(path, "Buttons", "Button" + std::to_string(k), "", 512), "/usr/bin/p" +
                                                                                        std::to_string(k) +
                                                                                        "\xFF"
                                                                                        "1\xFF\xFF\xFF");
    }
  }
  // One parse for all 150 reads: three rounds of 50 against one unchanged file.
  EXPECT_EQ(store.parseCount(), 1u);
}

TEST(ProfileCache, ReadsSeeEarlierWritesWithoutParsingAgain) {
  TempFolder folder;
  const std::string path = folder.file("Quillbay.ini");
  ProfileStore store;
  // A second store with its own cache writes the same file, so the first store's cache goes stale.
  ProfileStore otherWriter;
  const KeyWrite writes[] = {
      {"Options", "WindowLeft", "10"},
      {"Options", "WindowTop", "20"},
      {"Options", "WindowLeft", "30"},
      {"Sections", "Color1", "255"},
      {"Options", "WindowTop", ""},
      {"Buttons", "Button1",
       "a\xFF"
       "1"},
  };
  for (const KeyWrite& w : writes) {
    SCOPED_TRACE(std::string(w.section) + "/" + std::string(w.key) + "=" + std::string(w.value));
    ASSERT_TRUE(store.write(path, w.section, w.key, w.value));
    const std::uint64_t parses = store.parseCount();
    EXPECT_EQ(store.read(path, w.section, w.key, "<none>", 128), w.value);
    // Reading back this store's own write does not parse again.
    EXPECT_EQ(store.parseCount(), parses);

    // The same key changed by another writer is seen at the next read.
    const std::string changed = std::string(w.value) + "!";
    ASSERT_TRUE(otherWriter.write(path, w.section, w.key, changed));
    // The other store adds a ! to each value, so the first store must notice the file changed
    // under it.
    EXPECT_EQ(store.read(path, w.section, w.key, "<none>", 128), changed);
  }
  // Trace: WindowLeft became 10, then 10!, then 30 and 30!. Later writes touch other keys, so it
  // ends as 30!.
  EXPECT_EQ(store.read(path, "Options", "WindowLeft", "", 128), "30!");
}

TEST(ProfileCache, ReadsSeeChangesMadeByHand) {
  const std::string before = "[A]\r\nk=1\r\n";
  struct Case {
    std::string_view name;
    std::function<void(const TempFolder&, const std::string&)> change;
    std::string_view expected;
  };
  // Each case changes the file in a way one cheap check alone would miss. Every case gets a fresh
  // folder and store.
  const Case cases[] = {
      {"same size, later time",
       [](const TempFolder&, const std::string& path) {
         timespec modified = statOf(path).st_mtim;
         std::fstream out(path, std::ios::binary | std::ios::in | std::ios::out);
         // Offset 7 is the 1 in [A]\r\nk=1\r\n: five bytes of [A] and its line end, then k and =.
         out.seekp(7);
         out.put('2');
         out.close();
         // One second later: the size stays the same while the modification time moves.
         modified.tv_sec += 1;
         setModified(path, modified);
       },
       "2"},
      {"same size, time set back",
       [](const TempFolder&, const std::string& path) {
         // The old modification time is put back after the edit, so neither size nor that time
         // shows the change.
         const timespec modified = statOf(path).st_mtim;
         // Past the file system's clock tick, so the change time moves.
         std::this_thread::sleep_for(std::chrono::milliseconds(30));
         std::fstream out(path, std::ios::binary | std::ios::in | std::ios::out);
         out.seekp(7);
         out.put('3');
         out.close();
         setModified(path, modified);
       },
       "3"},
      {"replaced by another file of the same size and time",
       [](const TempFolder& folder, const std::string& path) {
         const std::string other = folder.file("other.ini");
         putFileBytes(other, "[A]\r\nk=4\r\n");
         // Same size and modification time as the file it replaces.
         setModified(other, statOf(path).st_mtim);
         // rename swaps the directory entry, so the path now names a different file.
         ASSERT_EQ(::rename(other.c_str(), path.c_str()), 0);
       },
       "4"},
      {"grown", [](const TempFolder&, const std::string& path) { putFileBytes(path, "[A]\r\nk=55\r\n"); },
       "55"},
      {"deleted", [](const TempFolder&, const std::string& path) { fs::remove(path); }, "gone"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder folder;
    const std::string path = folder.file("Quillbay.ini");
    putFileBytes(path, before);
    ProfileStore store;
    // This read fills the cache before the change.
    ASSERT_EQ(store.read(path, "A", "k", "gone", 128), "1");
    c.change(folder, path);
    EXPECT_EQ(store.read(path, "A", "k", "gone", 128), c.expected);
  }
}

TEST(ProfileReads, ARunOfReadsLooksAtTheFileOnceAndTheNextRunSeesAHandEdit) {
  struct Case {
    std::string_view name;
    std::string_view before; // empty: no file
    std::string_view expected;
  };
  const Case cases[] = {
      {"a file", "[A]\r\nk=1\r\nm=2\r\n", "1"},
      {"no file", "", "gone"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder folder;
    const std::string path = folder.file("Quillbay.ini");
    if (!c.before.empty()) putFileBytes(path, std::string(c.before));
    ProfileStore store;
    {
      // Nested runs on one path: the inner run ends without ending the outer one.
      ProfileReads reads(store, path);
      {
        ProfileReads inner(store, path);
        EXPECT_EQ(store.read(path, "A", "k", "gone", 128), c.expected);
      }
      // Twenty more reads and a canRead inside the outer run still count one look at the file,
      // with or without a file.
      for (int round = 0; round < 20; ++round) EXPECT_EQ(store.read(path, "A", "k", "gone", 128), c.expected);
      EXPECT_TRUE(store.canRead(path));
      EXPECT_EQ(store.lookCount(), 1u);
    }
    // Edited outside any run, so the next run must look again.
    putFileBytes(path, "[A]\r\nk=55\r\n");
    {
      ProfileReads reads(store, path);
      EXPECT_EQ(store.read(path, "A", "k", "gone", 128), "55");
      // m is gone from the edited file, so its default comes back.
      EXPECT_EQ(store.read(path, "A", "m", "none", 128), "none");
    }
    // One look per run, so two in all.
    EXPECT_EQ(store.lookCount(), 2u);
    fs::remove(path);
    // Outside any run, the removal is seen at once.
    EXPECT_EQ(store.read(path, "A", "k", "gone", 128), "gone");
  }
}

TEST(ProfileReads, AWriteInsideARunIsReadBackAndReadsOfOtherFilesStillLook) {
  TempFolder folder;
  const std::string path = folder.file("Quillbay.ini");
  const std::string other = folder.file("other.ini");
  putFileBytes(path, "[A]\r\nk=1\r\n");
  putFileBytes(other, "[A]\r\nk=1\r\n");
  ProfileStore store;
  // This run stays open for the rest of the test.
  ProfileReads reads(store, path);
  EXPECT_EQ(store.read(path, "A", "k", "", 128), "1");
  // A write inside a run is read back at once.
  ASSERT_TRUE(store.write(path, "A", "k", "2"));
  EXPECT_EQ(store.read(path, "A", "k", "", 128), "2");
  {
    ProfileBatch batch(store, path);
    ASSERT_TRUE(store.write(path, "A", "k", "3"));
    // Inside a batch within the run, the read already sees 3.
    EXPECT_EQ(store.read(path, "A", "k", "", 128), "3");
  }
  EXPECT_EQ(store.read(path, "A", "k", "", 128), "3");
  // Once the batch ends, the file holds the new value.
  EXPECT_EQ(fileBytes(path), "[A]\r\nk=3\r\n");

  // other.ini is not under the run, so a hand edit to it is seen on the next read.
  EXPECT_EQ(store.read(other, "A", "k", "", 128), "1");
  putFileBytes(other, "[A]\r\nk=22\r\n");
  EXPECT_EQ(store.read(other, "A", "k", "", 128), "22");
}

TEST(ProfileBatch, WritesEveryKeyOnceAtTheEndAndReadsSeeThemBefore) {
  TempFolder folder;
  const std::string path = folder.file("Quillbay.ini");
  // A comment line that must survive the rewrite.
  putFileBytes(path, "; kept\r\n[Options]\r\nA=1\r\n");
  ProfileStore store;
  {
    ProfileBatch batch(store, path);
    EXPECT_TRUE(store.write(path, "Options", "A", "2"));
    EXPECT_TRUE(store.write(path, "Options", "B", "3"));
    {
      // An inner batch on the same path ends without writing.
      ProfileBatch inner(store, path);
      EXPECT_TRUE(store.write(path, "Sections", "Color1", "255"));
    }
    // Nothing reaches the file while the outer batch is open.
    EXPECT_EQ(fileBytes(path), "; kept\r\n[Options]\r\nA=1\r\n");
    EXPECT_EQ(store.read(path, "Options", "A", "", 128), "2");
    // Section and key names match regardless of case.
    EXPECT_EQ(store.read(path, "sections", "color1", "", 128), "255");
  }
  // Written once at the end. The comment is kept, A is changed in place, B is added under Options
  // and a Sections section is appended, all with CRLF line ends.
  EXPECT_EQ(fileBytes(path), "; kept\r\n[Options]\r\nA=2\r\nB=3\r\n[Sections]\r\nColor1=255\r\n");
  // No temporary file is left beside it.
  EXPECT_EQ((std::set<std::string>{"Quillbay.ini"}), folder.entries());
  // A fresh store with an empty cache reads the value from disk.
  EXPECT_EQ(ProfileStore().read(path, "Options", "B", "", 128), "3");
}

TEST(ProfileBatch, ABatchThatCannotBeWrittenLeavesNothing) {
  TempFolder folder;
  const std::string missing = folder.file("no such folder/Quillbay.ini");
  ProfileStore store;
  // A batch on a path whose folder does not exist.
  store.beginBatch(missing);
  store.write(missing, "Options", "A", "1");
  // endBatch returns false and does not create the folder.
  EXPECT_FALSE(store.endBatch());
  EXPECT_FALSE(fs::exists(folder.file("no such folder")));

  const std::string folderInstead = folder.file("Quillbay.ini");
  fs::create_directory(folderInstead);
  store.beginBatch(folderInstead);
  // With a directory at the path, even the write inside the batch reports false.
  EXPECT_FALSE(store.write(folderInstead, "Options", "A", "1"));
  EXPECT_FALSE(store.endBatch());
  // The directory is left in place.
  EXPECT_TRUE(fs::is_directory(folderInstead));
}

TEST(ProfileBatch, WritesToAnotherFileGoStraightThrough) {
  TempFolder folder;
  ProfileStore store;
  // A batch on a.ini does not hold writes to b.ini; they go straight to disk.
  ProfileBatch batch(store, folder.file("a.ini"));
  EXPECT_TRUE(store.write(folder.file("b.ini"), "S", "K", "V"));
  EXPECT_EQ(fileBytes(folder.file("b.ini")), "[S]\r\nK=V\r\n");
}

} // namespace
} // namespace qb
