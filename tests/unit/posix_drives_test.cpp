/*
 * Tests how PosixDrives, built from a sysfs folder and a mount table file, picks removable and
 * optical block devices and gives them drive letters from a to z in name order. They also check
 * how it answers driveType, deviceFor and totalBytes by letter. The fixture writes a small sysfs
 * tree and a mounts file under a temporary folder, so each test controls exactly which devices,
 * partitions and mounts exist. Letters are taken on first need, kept until list() is called again,
 * and then a freed letter goes to the next new device by name. Sizes come from the sysfs size file
 * when nothing is mounted, or from statvfs of each mounted partition.
 */
#include "platform/posix/drives.h"

#include <gtest/gtest.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace qb {
namespace {

namespace fs = std::filesystem;

// Parent folders are created first, so a deep path such as sys/block/sdb/device/type takes one
// call. The temporary ofstream is closed at the end of the statement, so the text is on disk
// before PosixDrives reads it.
void writeFile(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  std::ofstream(path) << text;
}

// A sysfs tree and a mount table in a temporary folder.
class PosixDrivesTest : public ::testing::Test {
protected:
  void SetUp() override {
    // The process id and test name keep parallel runs and separate tests off one another's trees.
    // The remove_all that follows clears anything a crashed earlier run left behind.
    root = fs::temp_directory_path() / ("quillbay-drives-" + std::to_string(::getpid()) + "-" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(root);
    fs::create_directories(root / "sys" / "block");
  }
  void TearDown() override { fs::remove_all(root); }

  // removable: the sysfs flag; scsiType: device/type, or -1 for none.
  void addDevice(const std::string& name, int removable, int scsiType = -1,
                 const std::vector<std::string>& partitions = {}) {
    // Mirrors the sysfs layout: block/<name>/removable, an optional device/type, and one folder
    // per partition that holds a partition file.
    const fs::path dir = root / "sys" / "block" / name;
    writeFile(dir / "removable", std::to_string(removable) + "\n");
    if (scsiType >= 0) writeFile(dir / "device" / "type", std::to_string(scsiType) + "\n");
    for (const std::string& partition : partitions) writeFile(dir / partition / "partition", "1\n");
  }
  void writeMounts(const std::string& text) { writeFile(root / "mounts", text); }
  // The first argument is the sysfs root, which holds block/; the second is the mount table.
  PosixDrives drives() { return PosixDrives((root / "sys").string(), (root / "mounts").string()); }

  // The size statvfs gives any folder of the temporary file system.
  std::uint64_t folderSize() {
    struct statvfs info {};
    EXPECT_EQ(statvfs(root.c_str(), &info), 0);
    // Total bytes of the file system is f_blocks times f_frsize. Every mount point these tests
    // write lies under root, so each mounted partition is expected to add exactly this amount.
    return static_cast<std::uint64_t>(info.f_blocks) * info.f_frsize;
  }

  fs::path root;
};

// Only removable devices (sdb, sdc, sr0), a device of SCSI type 5 (vdb) and an sr-named device
// (sr1) are listed. Non-removable sda, loop0 and zram0 are left out. Sorting by name gives sdb,
// sdc, sr0, sr1, vdb, so these get a to e.
TEST_F(PosixDrivesTest, ListsRemovableAndOpticalDevicesInNameOrderWithLettersFromA) {
  addDevice("zram0", 0);
  addDevice("sdc", 1, 0, {"sdc1"});
  addDevice("loop0", 0);
  addDevice("sr0", 1, 5);
  addDevice("sda", 0, 0, {"sda1", "sda2"});
  addDevice("sdb", 1, 0, {"sdb1"});
  addDevice("vdb", 0, 5); // optical by its SCSI type alone
  addDevice("sr1", 0);    // optical by its name alone
  writeMounts("");

  PosixDrives host = drives();
  EXPECT_EQ(host.list(),
            (std::vector<std::string>{"a: [sdb]", "b: [sdc]", "c: [sr0]", "d: [sr1]", "e: [vdb]"}));

  struct Case {
    std::string root;
    int type;
  };
  const Case cases[] = {
      {"a:\\", DriveRemovable}, {"A:\\", DriveRemovable}, {"b:", DriveRemovable}, {"c:\\", DriveCdRom},
      {"d:\\", DriveCdRom},     {"e:\\", DriveCdRom},     {"f:\\", DriveNoRoot},  {"z:\\", DriveNoRoot},
      {"", DriveNoRoot},        {"a", DriveNoRoot},       {"1:\\", DriveNoRoot},  {"\\", DriveNoRoot},
  };
  // A root is one letter in either case, a colon and an optional backslash. Letters with no device
  // (f, z) and malformed roots ("", "a", "1:\\", "\\") all give DriveNoRoot.
  for (const Case& c : cases) EXPECT_EQ(host.driveType(c.root), c.type) << c.root;
}

// No list() call comes first, so the letters must be assigned on the first question. deviceFor
// accepts either case and gives a value that tests as false when there is no drive.
TEST_F(PosixDrivesTest, AnswersBeforeTheListIsAskedFor) {
  addDevice("sr0", 1, 5);
  writeMounts("");
  PosixDrives host = drives();
  EXPECT_EQ(host.driveType("a:\\"), DriveCdRom);
  ASSERT_TRUE(host.deviceFor('A'));
  EXPECT_EQ(host.deviceFor('a')->name, "sr0");
  EXPECT_FALSE(host.deviceFor('b'));
}

TEST_F(PosixDrivesTest, KeepsLettersUntilTheListIsTakenAgain) {
  addDevice("sdc", 1);
  writeMounts("");
  PosixDrives host = drives();
  ASSERT_EQ(host.list(), std::vector<std::string>{"a: [sdc]"});

  // sdb sorts before sdc, but it must not take sdc's letter.
  addDevice("sdb", 1); // plugged in later, sorts first
  EXPECT_EQ(host.deviceFor('a')->name, "sdc");
  // The letters taken at the last list() still stand, so the new device has no letter yet.
  EXPECT_EQ(host.driveType("b:\\"), DriveNoRoot);

  // A drive that stays keeps its letter; the new one takes the next.
  EXPECT_EQ(host.list(), (std::vector<std::string>{"a: [sdc]", "b: [sdb]"}));
  EXPECT_EQ(host.deviceFor('a')->name, "sdc");
  EXPECT_EQ(host.deviceFor('b')->name, "sdb");
}

TEST_F(PosixDrivesTest, ADrivePulledOutFreesItsLetterForTheNextOne) {
  addDevice("sdb", 1);
  addDevice("sdc", 1);
  addDevice("sr0", 1, 5);
  writeMounts("");
  PosixDrives host = drives();
  ASSERT_EQ(host.list(), (std::vector<std::string>{"a: [sdb]", "b: [sdc]", "c: [sr0]"}));

  // Removing the folder is the same as pulling the device out. On the next list(), its letter a is
  // left unused rather than shifting the others down.
  fs::remove_all(root / "sys" / "block" / "sdb");
  EXPECT_EQ(host.list(), (std::vector<std::string>{"b: [sdc]", "c: [sr0]"}));
  EXPECT_FALSE(host.deviceFor('a'));

  addDevice("sdf", 1);
  addDevice("sdd", 1);
  // New devices fill free letters in name order: sdd takes the freed a, and sdf takes the next
  // unused letter, d.
  EXPECT_EQ(host.list(), (std::vector<std::string>{"a: [sdd]", "b: [sdc]", "c: [sr0]", "d: [sdf]"}));
}

TEST_F(PosixDrivesTest, AMediumInButNotMountedHasItsSize) {
  addDevice("sdb", 1, 0, {"sdb1"});
  addDevice("sr0", 1, 5);
  addDevice("sr1", 1, 5);
  writeFile(root / "sys" / "block" / "sdb" / "size", "31116288\n");
  writeFile(root / "sys" / "block" / "sr0" / "size", "1331200\n");
  writeFile(root / "sys" / "block" / "sr1" / "size", "0\n"); // an empty drive
  writeMounts("");
  PosixDrives host = drives();
  ASSERT_EQ(host.list().size(), 3u);
  // The sysfs size counts 512-byte sectors, so 31116288 sectors give 31116288 × 512 bytes. Letters
  // follow name order: sdb is A, sr0 is B and sr1 is C.
  EXPECT_EQ(host.totalBytes("A:\\"), 31116288ull * 512);
  EXPECT_EQ(host.totalBytes("B:\\"), 1331200ull * 512);
  EXPECT_EQ(host.totalBytes("C:\\"), 0u);
}

TEST_F(PosixDrivesTest, LettersStopAtZ) {
  for (int i = 0; i < 30; ++i) {
    char name[8];
    // Zero-padding makes name order match number order, so sd00 to sd25 get a to z, and sd26 to
    // sd29 get no letter.
    std::snprintf(name, sizeof name, "sd%02d", i);
    addDevice(name, 1);
  }
  writeMounts("");
  PosixDrives host = drives();
  const std::vector<std::string> entries = host.list();
  ASSERT_EQ(entries.size(), 26u);
  EXPECT_EQ(entries.front(), "a: [sd00]");
  EXPECT_EQ(entries.back(), "z: [sd25]");
}

TEST_F(PosixDrivesTest, NoSysfsMeansNoDrives) {
  // Neither path exists, so every query must fail quietly with an empty list, DriveNoRoot or 0.
  PosixDrives host((root / "nothing").string(), (root / "nothing-either").string());
  EXPECT_TRUE(host.list().empty());
  EXPECT_EQ(host.driveType("a:\\"), DriveNoRoot);
  EXPECT_EQ(host.totalBytes("A:\\"), 0u);
}

TEST_F(PosixDrivesTest, TotalBytesCountsEachMountedPartitionOnce) {
  addDevice("sdb", 1, 0, {"sdb1", "sdb2"});
  addDevice("sdc", 1, 0, {"sdc1"});
  addDevice("sr0", 1, 5);
  addDevice("sdd", 1);
  for (const char* folder : {"stick one", "stick one again", "second", "disc", "other", "whole"})
    fs::create_directories(root / folder);
  // The mount table names real folders under root, so statvfs succeeds on them.
  const std::string at = root.string();
  // The table checks five things. sdb1 is mounted twice but must count once. A space in a mount
  // point is written as \040. sdb10 must not be taken for a partition of sdb. Whole-device sdd,
  // which has no partitions, counts by its own mount. sda1 and tmpfs belong to no listed drive.
  writeMounts("/dev/sda1 / ext4 rw 0 0\n"
              "/dev/sdb1 " +
              at + "/stick\\040one vfat rw 0 0\n" + // blanks are written as \040
              "/dev/sdb1 " + at + "/stick\\040one\\040again vfat rw 0 0\n" + "/dev/sdb2 " + at +
              "/second ext4 rw 0 0\n" + "/dev/sdb10 " + at +
              "/other ext4 rw 0 0\n" + // not a partition of sdb
              "/dev/sr0 " + at + "/disc iso9660 ro 0 0\n" + "/dev/sdd " + at + "/whole vfat rw 0 0\n" +
              "tmpfs /run tmpfs rw 0 0\n");

  PosixDrives host = drives();
  ASSERT_EQ(host.list().size(), 4u);
  const std::uint64_t one = folderSize();
  ASSERT_GT(one, 0u);
  // Letters by name are sdb A, sdc B, sdd C and sr0 D, so E names no drive.
  EXPECT_EQ(host.totalBytes("A:\\"), 2 * one); // sdb1 and sdb2
  EXPECT_EQ(host.totalBytes("B:\\"), 0u);      // sdc: nothing mounted
  EXPECT_EQ(host.totalBytes("C:\\"), one);     // sdd without partitions
  EXPECT_EQ(host.totalBytes("D:\\"), one);     // sr0
  EXPECT_EQ(host.totalBytes("E:\\"), 0u);
  EXPECT_EQ(host.totalBytes(""), 0u);

  // mountedParts pairs each mounted partition with its first mount point, in partition order, with
  // \040 turned back into a space.
  const auto parts = host.mountedParts("sdb");
  ASSERT_EQ(parts.size(), 2u);
  EXPECT_EQ(parts[0].first, "sdb1");
  EXPECT_EQ(parts[0].second, at + "/stick one");
  EXPECT_EQ(parts[1].first, "sdb2");
}

TEST_F(PosixDrivesTest, AMountPointThatIsGoneGivesNoSize) {
  addDevice("sdb", 1, 0, {"sdb1"});
  // The mount point folder is never created, so statvfs on it fails. With no sysfs size file
  // either, the size must be 0.
  writeMounts("/dev/sdb1 " + root.string() + "/vanished vfat rw 0 0\n");
  PosixDrives host = drives();
  EXPECT_EQ(host.totalBytes("a:\\"), 0u);
}

} // namespace
} // namespace qb
