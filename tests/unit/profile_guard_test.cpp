// The profile store facing what a user or a crash may leave in the settings
// file's place: FIFOs, devices, read-only files, links, stale temporary
// copies, and values that would break the file's lines.

#include "platform/profile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <string_view>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "support/files.h"
#include "support/temp_folder.h"

namespace qb {
namespace {

namespace fs = std::filesystem;

using test::fileBytes;
using test::setModifiedSecondsFromNow;
using test::statOf;
using test::TempFolder;

// A FIFO and a link to /dev/null stand in the file's place. Afterwards each must still be what it
// was, and the folder must hold no new entry, such as a temporary copy.
TEST(ProfileGuard, AnythingButARegularFileReadsAsMissingAndIsNeverWritten) {
  TempFolder folder;
  const std::string fifo = folder.file("fifo.ini");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const std::string device = folder.file("device.ini");
  fs::create_symlink("/dev/null", device);

  for (const std::string& path : {fifo, device}) {
    SCOPED_TRACE(path);
    ProfileStore store;
    // Neither a read nor a write may wait for a writer at the other end.
    EXPECT_EQ(store.read(path, "Options", "WindowLeft", "10", 128), "10");
    EXPECT_FALSE(store.write(path, "Options", "WindowLeft", "20"));
    {
      // The batch is scoped so it ends before the next path. A write made inside it must also fail
      // at once.
      ProfileBatch batch(store, path);
      EXPECT_FALSE(store.write(path, "Options", "WindowLeft", "30"));
    }
  }
  EXPECT_TRUE(S_ISFIFO(statOf(fifo).st_mode));
  EXPECT_TRUE(fs::is_symlink(device));
  // An equal set of names means no temporary or backup file was left beside the two.
  EXPECT_EQ((std::set<std::string>{"fifo.ini", "device.ini"}), folder.entries());
}

TEST(ProfileGuard, AFileTheUserMayNotWriteIsLeftAlone) {
  TempFolder folder;
  const std::string path = folder.write("Quillbay.ini", "[A]\r\nk=1\r\n");
  ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
  // The inode is recorded so that a replacement by rename, which gives a new inode, is caught even
  // if the bytes match.
  const ino_t inode = statOf(path).st_ino;
  ProfileStore store;
  EXPECT_FALSE(store.write(path, "A", "k", "2"));
  {
    ProfileBatch batch(store, path);
    // The result is not checked here; what matters is that ending the batch writes nothing.
    store.write(path, "A", "k", "3");
  }
  EXPECT_EQ(fileBytes(path), "[A]\r\nk=1\r\n");
  EXPECT_EQ(statOf(path).st_ino, inode);
  EXPECT_EQ(statOf(path).st_mode & 07777, 0444u);
  EXPECT_EQ(store.read(path, "A", "k", "", 128), "1");
  EXPECT_EQ((std::set<std::string>{"Quillbay.ini"}), folder.entries());
}

TEST(ProfileGuard, ALinkStaysALinkAndItsFileIsReplacedWhole) {
  TempFolder folder;
  fs::create_directory(folder.file("dotfiles"));
  const std::string target = folder.write("dotfiles/Quillbay.ini", "[A]\r\nk=1\r\n");
  ASSERT_EQ(::chmod(target.c_str(), 0600), 0);
  const std::string link = folder.file("Quillbay.ini");
  fs::create_symlink("dotfiles/Quillbay.ini", link); // relative, as dotfile managers make them
  // The write is expected to land in a new file put in the target's place, so the inode changes
  // while the mode 0600 is kept.
  const ino_t before = statOf(target).st_ino;

  ProfileStore store;
  {
    ProfileBatch batch(store, link);
    EXPECT_TRUE(store.write(link, "A", "k", "2"));
    EXPECT_TRUE(store.write(link, "A", "j", "3"));
  }
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(fileBytes(target), "[A]\r\nk=2\r\nj=3\r\n");
  EXPECT_NE(statOf(target).st_ino, before) << "the file was rewritten in place, not replaced";
  EXPECT_EQ(statOf(target).st_mode & 07777, 0600u);
  EXPECT_EQ((std::set<std::string>{"Quillbay.ini", "dotfiles"}), folder.entries());

  // A link to a file not made yet makes it; a loop of links is not written.
  const std::string dangling = folder.file("dangling.ini");
  fs::create_symlink("dotfiles/new.ini", dangling);
  // The link points to a file that does not exist yet. The file is made at the link's relative
  // target, dotfiles/new.ini, and the link stays a link.
  EXPECT_TRUE(store.write(dangling, "A", "k", "1"));
  EXPECT_TRUE(fs::is_symlink(dangling));
  EXPECT_EQ(fileBytes(folder.file("dotfiles/new.ini")), "[A]\r\nk=1\r\n");
  const std::string loop = folder.file("loop.ini");
  // The link names itself, so it never resolves. The write must return false and leave the link as
  // it is.
  fs::create_symlink("loop.ini", loop);
  EXPECT_FALSE(store.write(loop, "A", "k", "1"));
  EXPECT_TRUE(fs::is_symlink(loop));
}

TEST(ProfileGuard, WritesThatWouldBreakTheFilesLinesAreRefused) {
  struct Case {
    std::string_view name;
    std::string_view section;
    std::string_view key;
    std::string_view value;
  };
  // Each case would write a line that reads back differently. A line break splits it, "]" ends a
  // header early, and "=" moves the split between key and value. A key starting with blanks and
  // then "[" or ";" reads as a header or comment once trimmed.
  const Case cases[] = {
      {"line feed in a value", "A", "k", "one\ntwo"},   {"carriage return in a value", "A", "k", "one\rtwo"},
      {"line break in a key", "A", "k\nj", "v"},        {"line break in a section", "A\r\n[B", "k", "v"},
      {"bracket in a section", "A]x", "k", "v"},        {"equals sign in a key", "A", "k=j", "v"},
      {"key that reads as a header", "A", " [B]", "v"}, {"key that reads as a comment", "A", "\t;k", "v"},
  };
  TempFolder folder;
  const std::string path = folder.write("Quillbay.ini", "[A]\r\nk=1\r\n");
  ProfileStore store;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(store.write(path, c.section, c.key, c.value));
    // The file is checked after each case, so a refused write that still changed it is pinned to
    // that case.
    EXPECT_EQ(fileBytes(path), "[A]\r\nk=1\r\n");
  }
}

TEST(ProfileGuard, StaleTemporaryCopiesOfTheFileAloneAreRemoved) {
  TempFolder folder;
  fs::create_directory(folder.file("real"));
  const std::string target = folder.write("real/Quillbay.ini", "[A]\r\nk=1\r\n");
  fs::create_symlink("real/Quillbay.ini", folder.file("Quillbay.ini"));
  // Stale names are a dot, the file's name, a dot and six letters or digits, with an old
  // modification time. Each kept name breaks one of those rules, or is not a regular file.
  const std::set<std::string> stale{".Quillbay.ini.a1B2c3", ".Quillbay.ini.ZZZZZZ"};
  const std::set<std::string> kept{
      ".Quillbay.ini.abc12",  ".Quillbay.ini.abc1234", ".Quillbay.ini.abc-12", ".quillbay.ini.abc123",
      "Quillbay.ini.abc123",  ".Other.ini.abc123",     ".Quillbay.ini.new123", // written after the start
      ".Quillbay.ini.link12",                                                  // a link, not a copy
      ".Quillbay.ini.fold12",                                                  // a folder
  };
  for (const std::string& name : stale) {
    // Stale copies hold a cut-off line, as an interrupted write could leave.
    folder.write("real/" + name, "[A]\r\nk=");
    setModifiedSecondsFromNow(folder.file("real/" + name), -3600);
  }
  for (const std::string& name : kept) {
    const std::string path = folder.file("real/" + name);
    if (name == ".Quillbay.ini.link12") {
      fs::create_symlink("Quillbay.ini", path);
    } else if (name == ".Quillbay.ini.fold12") {
      fs::create_directory(path);
    } else {
      folder.write("real/" + name, "x");
    }
    // Every kept entry is dated an hour back except ".Quillbay.ini.new123", which is dated an hour
    // ahead.
    setModifiedSecondsFromNow(path, name == ".Quillbay.ini.new123" ? 3600 : -3600);
  }

  ProfileStore store;
  // Given the link, the copies are looked for beside the file it resolves to in real/. The count
  // of removed entries is returned.
  EXPECT_EQ(store.removeStaleTemporaries(folder.file("Quillbay.ini")), stale.size());
  std::set<std::string> left;
  for (const auto& entry : fs::directory_iterator(folder.file("real")))
    left.insert(entry.path().filename().string());
  std::set<std::string> expected = kept;
  expected.insert("Quillbay.ini");
  EXPECT_EQ(left, expected);
  // The target's bytes are unchanged, so only the temporary copies were touched.
  EXPECT_EQ(fileBytes(target), "[A]\r\nk=1\r\n");
}

} // namespace
} // namespace qb
