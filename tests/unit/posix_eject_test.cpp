// Ejecting drives against a stand-in for udisks2 on a private message bus,
// with a sysfs tree of the test's own.

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/message_catalog.h"
#include "platform/posix/drives.h"
#include "platform/posix/ejector.h"
#include "platform/posix/udisks_eject.h"
#include "support/private_bus.h"

namespace qb {
namespace {

namespace fs = std::filesystem;
using test::Answer;
using test::Call;
using test::PrivateBus;
using test::StandIn;

// Letters, digits and underscores stay as they are in the block_devices path. The '-' in dm-0
// becomes dm_2d0 and the '.' in x.y becomes x_2ey, so "_2d" in a path cannot be mistaken for a
// plain underscore.
TEST(UdisksBlockPath, EscapesAsUdisksNamesItsObjects) {
  struct Case {
    const char* name;
    const char* path;
  };
  const Case cases[] = {
      {"sdb", "/org/freedesktop/UDisks2/block_devices/sdb"},
      {"sdb1", "/org/freedesktop/UDisks2/block_devices/sdb1"},
      {"mmcblk0p1", "/org/freedesktop/UDisks2/block_devices/mmcblk0p1"},
      {"dm-0", "/org/freedesktop/UDisks2/block_devices/dm_2d0"},
      {"a_b", "/org/freedesktop/UDisks2/block_devices/a_b"},
      {"x.y", "/org/freedesktop/UDisks2/block_devices/x_2ey"},
  };
  for (const Case& c : cases) EXPECT_EQ(udisksBlockPath(c.name), c.path);
}

// These prefixes match the object paths in kObjects. The failing cases use them to name the call
// that fails, and steps() strips them for short expectations.
const std::string kBlock = "/org/freedesktop/UDisks2/block_devices/";
const std::string kStick = "/org/freedesktop/UDisks2/drives/Test_Stick";
const std::string kReader = "/org/freedesktop/UDisks2/drives/Test_Reader";
const std::string kDisc = "/org/freedesktop/UDisks2/drives/Test_Disc";

// What udisks2 knows: a USB stick (sdb) that, like many, calls its medium
// removable, with a mounted partition and an unlocked encrypted one whose
// volume (dm-0) is mounted; a card reader (sdc)
// with its card mounted; a disc drive (sr0) with a disc in it, not mounted;
// and a loop device that belongs to no drive.
constexpr const char* kObjects = R"((@a{oa{sa{sv}}} {
  '/org/freedesktop/UDisks2/drives/Test_Stick': {'org.freedesktop.UDisks2.Drive':
      {'MediaRemovable': <true>, 'MediaCompatibility': <['thumb']>, 'Ejectable': <true>,
       'CanPowerOff': <true>}},
  '/org/freedesktop/UDisks2/drives/Test_Reader': {'org.freedesktop.UDisks2.Drive':
      {'MediaRemovable': <true>, 'MediaCompatibility': <['flash_sd', 'flash_mmc']>, 'Ejectable': <true>,
       'CanPowerOff': <true>}},
  '/org/freedesktop/UDisks2/drives/Test_Disc': {'org.freedesktop.UDisks2.Drive':
      {'MediaRemovable': <true>, 'MediaCompatibility': <['optical_cd', 'optical_dvd']>, 'Ejectable': <true>,
       'CanPowerOff': <false>}},
  '/org/freedesktop/UDisks2/block_devices/sdb': {'org.freedesktop.UDisks2.Block':
      {'Drive': <objectpath '/org/freedesktop/UDisks2/drives/Test_Stick'>,
       'CryptoBackingDevice': <objectpath '/'>}},
  '/org/freedesktop/UDisks2/block_devices/sdb1': {
      'org.freedesktop.UDisks2.Block': {'Drive': <objectpath '/org/freedesktop/UDisks2/drives/Test_Stick'>},
      'org.freedesktop.UDisks2.Filesystem': {'MountPoints': <[b'/media/one']>}},
  '/org/freedesktop/UDisks2/block_devices/sdb2': {
      'org.freedesktop.UDisks2.Block': {'Drive': <objectpath '/org/freedesktop/UDisks2/drives/Test_Stick'>},
      'org.freedesktop.UDisks2.Encrypted':
          {'CleartextDevice': <objectpath '/org/freedesktop/UDisks2/block_devices/dm_2d0'>}},
  '/org/freedesktop/UDisks2/block_devices/dm_2d0': {
      'org.freedesktop.UDisks2.Block': {'Drive': <objectpath '/'>,
          'CryptoBackingDevice': <objectpath '/org/freedesktop/UDisks2/block_devices/sdb2'>},
      'org.freedesktop.UDisks2.Filesystem': {'MountPoints': <[b'/media/secret']>}},
  '/org/freedesktop/UDisks2/block_devices/sdc': {
      'org.freedesktop.UDisks2.Block': {'Drive': <objectpath '/org/freedesktop/UDisks2/drives/Test_Reader'>},
      'org.freedesktop.UDisks2.Filesystem': {'MountPoints': <[b'/media/card']>}},
  '/org/freedesktop/UDisks2/block_devices/sr0': {
      'org.freedesktop.UDisks2.Block': {'Drive': <objectpath '/org/freedesktop/UDisks2/drives/Test_Disc'>},
      'org.freedesktop.UDisks2.Filesystem': {'MountPoints': <@aay []>}},
  '/org/freedesktop/UDisks2/block_devices/loop0': {
      'org.freedesktop.UDisks2.Block': {'Drive': <objectpath '/'>},
      'org.freedesktop.UDisks2.Filesystem': {'MountPoints': <[b'/media/image']>}}
},))";

// udisks2's answers; `failing` names the object path and method that fail,
// with these words.
struct Udisks {
  // With the default empty fields no call's path can match, so Udisks{} never refuses anything.
  std::string failingPath;
  std::string failingMethod;
  std::string words;

  Answer operator()(const Call& call) const {
    // GetManagedObjects is checked before the failure match, so listing objects always succeeds
    // and always returns kObjects.
    if (call.member == "GetManagedObjects") return {{}, g_variant_new_parsed(kObjects)};
    if (call.path == failingPath && call.member == failingMethod)
      return test::refuse("org.freedesktop.UDisks2.Error.DeviceBusy", words.c_str());
    // An empty Answer stands for success for Unmount, Lock, Eject and PowerOff.
    return {};
  }
};

// The calls made, as "path member" with the common prefixes left out.
std::vector<std::string> steps(StandIn& service) {
  std::vector<std::string> made;
  for (const Call& call : service.calls()) {
    std::string path = call.path;
    // For example, kBlock + "sdb1" with member Unmount becomes "sdb1 Unmount". The manager's own
    // path matches neither prefix and keeps its full form.
    for (const std::string& prefix : {kBlock, std::string("/org/freedesktop/UDisks2/drives/")})
      if (path.rfind(prefix, 0) == 0) path = path.substr(prefix.size());
    made.push_back(path + " " + call.member);
  }
  return made;
}

class UdisksEjectorTest : public ::testing::Test {
protected:
  void SetUp() override {
    // Without dbus-daemon the test returns before root is set, which is why TearDown checks for an
    // empty root.
    if (!test::haveBusDaemon()) GTEST_SKIP() << "dbus-daemon is not installed";
    root = fs::temp_directory_path() / ("quillbay-eject-" + std::to_string(getpid()));
    fs::remove_all(root);
    // sdb, sdc and sr0 sort to letters a, b and c, matching the stick, the reader and the disc
    // drive in kObjects. sr0's type file marks it optical.
    for (const char* name : {"sdb", "sdc", "sr0"}) plugIn(name);
    write(root / "sys/block/sr0/device/type", "5\n");
    write(root / "mounts", "");
  }
  void TearDown() override {
    if (!root.empty()) fs::remove_all(root);
  }

  static void write(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path) << text;
  }
  // Writes only the removable flag, which is enough for PosixDrives to list the device.
  void plugIn(const std::string& name) { write(root / "sys/block" / name / "removable", "1\n"); }

  PosixDrives drives() { return PosixDrives((root / "sys").string(), (root / "mounts").string()); }

  fs::path root;
};

// Each case gets a new bus and service, so the recorded calls hold one eject only.
TEST_F(UdisksEjectorTest, EachDriveIsMadeSafeThenEjectedOrPoweredOff) {
  struct Case {
    char letter;
    std::vector<std::string> steps;
  };
  const std::vector<Case> cases = {
      // The stick: the volume inside the encrypted partition is unmounted
      // first, the encrypted partition locked before the stick is powered off.
      {'A',
       {"/org/freedesktop/UDisks2 GetManagedObjects", "dm_2d0 Unmount", "sdb1 Unmount", "sdb2 Lock",
        "Test_Stick PowerOff"}},
      // The card reader ejects its card, though it could be powered off.
      {'B', {"/org/freedesktop/UDisks2 GetManagedObjects", "sdc Unmount", "Test_Reader Eject"}},
      // The disc is in but not mounted: it is ejected all the same.
      {'C', {"/org/freedesktop/UDisks2 GetManagedObjects", "Test_Disc Eject"}},
  };
  for (const Case& c : cases) {
    PrivateBus bus;
    StandIn service(bus.address(), {"org.freedesktop.UDisks2"}, Udisks{});
    PosixDrives host = drives();
    ASSERT_EQ(host.list(), (std::vector<std::string>{"a: [sdb]", "b: [sdc]", "c: [sr0]"}));
    UdisksEjector ejector(host, bus.address());
    // The first argument is the 1-based drive number, so 'A' gives 1 and 'C' gives 3. The second
    // is the letter code.
    const ServiceResult result = ejector.eject(c.letter - 'A' + 1, c.letter);
    EXPECT_FALSE(result.refused) << c.letter << ": " << result.reason;
    EXPECT_EQ(steps(service), c.steps) << c.letter;
    for (const Call& call : service.calls()) {
      // Every action call must carry an empty options dictionary, written in GVariant text as
      // "(@a{sv} {},)".
      if (call.member != "GetManagedObjects") {
        EXPECT_EQ(call.arguments, "(@a{sv} {},)") << call.member;
      }
    }
  }
}

// In each case exactly one step fails. The recorded steps must end at that call, and the reason
// must be udisks2's message word for word.
TEST_F(UdisksEjectorTest, AStepRefusedStopsTheRestAndSaysWhy) {
  struct Case {
    std::string path;
    std::string method;
    const char* words;
    std::vector<std::string> steps;
  };
  const std::vector<Case> cases = {
      // A file still open on the stick: nothing more is done to it.
      {kBlock + "sdb1",
       "Unmount",
       "Error unmounting /dev/sdb1: target is busy",
       {"/org/freedesktop/UDisks2 GetManagedObjects", "dm_2d0 Unmount", "sdb1 Unmount"}},
      {kBlock + "dm_2d0",
       "Unmount",
       "Error unmounting /dev/dm-0: target is busy",
       {"/org/freedesktop/UDisks2 GetManagedObjects", "dm_2d0 Unmount"}},
      {kBlock + "sdb2",
       "Lock",
       "Error locking /dev/sdb2: device is in use",
       {"/org/freedesktop/UDisks2 GetManagedObjects", "dm_2d0 Unmount", "sdb1 Unmount", "sdb2 Lock"}},
      {kStick,
       "PowerOff",
       "Not authorized to perform operation",
       {"/org/freedesktop/UDisks2 GetManagedObjects", "dm_2d0 Unmount", "sdb1 Unmount", "sdb2 Lock",
        "Test_Stick PowerOff"}},
  };
  // A refused PowerOff, the last step, must still be reported as refused even though every earlier
  // step succeeded.
  for (const Case& c : cases) {
    PrivateBus bus;
    StandIn service(bus.address(), {"org.freedesktop.UDisks2"}, Udisks{c.path, c.method, c.words});
    PosixDrives host = drives();
    UdisksEjector ejector(host, bus.address());
    const ServiceResult result = ejector.eject(1, 'A');
    EXPECT_TRUE(result.refused) << c.path;
    EXPECT_EQ(result.reason, c.words);
    EXPECT_EQ(steps(service), c.steps) << c.path;
  }
}

TEST_F(UdisksEjectorTest, TheLetterChoosesTheDevice) {
  struct Case {
    int number;
    int code;
    std::vector<std::string> steps;
  };
  const std::vector<std::string> reader = {"/org/freedesktop/UDisks2 GetManagedObjects", "sdc Unmount",
                                           "Test_Reader Eject"};
  const std::vector<Case> cases = {
      {2, 'B', reader}, {0, 'b', reader}, // the code decides
      {2, 0, reader},                     // no letter code: the number does
      {4, 'D', {}},                       // no such drive
      {27, 0, {}},                        // neither names a drive
      {0, '[', {}},
  };
  for (const Case& c : cases) {
    PrivateBus bus;
    StandIn service(bus.address(), {"org.freedesktop.UDisks2"}, Udisks{});
    PosixDrives host = drives();
    UdisksEjector ejector(host, bus.address());
    EXPECT_FALSE(ejector.eject(c.number, c.code).refused);
    EXPECT_EQ(steps(service), c.steps) << c.number << " " << c.code;
  }
}

TEST_F(UdisksEjectorTest, ADeviceUdisksDoesNotKnowIsRefused) {
  // sr9 sorts after sr0 and takes letter d, but kObjects has no block_devices/sr9. The ejector
  // must refuse after GetManagedObjects, naming the device.
  plugIn("sr9");
  PrivateBus bus;
  StandIn service(bus.address(), {"org.freedesktop.UDisks2"}, Udisks{});
  PosixDrives host = drives();
  ASSERT_EQ(host.deviceFor('d')->name, "sr9");
  UdisksEjector ejector(host, bus.address());
  const ServiceResult result = ejector.eject(4, 'D');
  EXPECT_TRUE(result.refused);
  EXPECT_EQ(result.reason, "udisks2 does not know the device /dev/sr9.");
  EXPECT_EQ(steps(service), std::vector<std::string>{"/org/freedesktop/UDisks2 GetManagedObjects"});
}

// The refusals the bar words itself come from the catalog; udisks2's own
// stay as it words them.
TEST_F(UdisksEjectorTest, TheBarsOwnRefusalsAreInTheUsersLanguage) {
  const PseudoCatalog pseudo;
  plugIn("sr9");
  PosixDrives host = drives();
  // This address cannot be reached, so the refusal is worded by the bar itself and must come from
  // the catalog.
  UdisksEjector nowhere(host, "unix:path=/nonexistent/system");
  nowhere.setCatalog(pseudo);
  EXPECT_EQ(nowhere.eject(4, 'D').reason, pseudoText("The system message bus is not there."));

  PrivateBus bus;
  StandIn service(bus.address(), {"org.freedesktop.UDisks2"}, Udisks{});
  UdisksEjector ejector(host, bus.address());
  ejector.setCatalog(pseudo);
  const std::string reason = ejector.eject(4, 'D').reason;
  // A refusal the bar words comes back from the pseudo catalog wrapped in brackets, with the
  // device path still inside it.
  EXPECT_TRUE(reason.starts_with("[") && reason.ends_with("]")) << reason;
  EXPECT_NE(reason.find("/dev/sr9"), std::string::npos) << reason;
}

TEST_F(UdisksEjectorTest, DrivesPluggedInAndPulledOutBetweenTwoEjects) {
  PrivateBus bus;
  StandIn service(bus.address(), {"org.freedesktop.UDisks2"}, Udisks{});
  PosixDrives host = drives();
  ASSERT_EQ(host.list(), (std::vector<std::string>{"a: [sdb]", "b: [sdc]", "c: [sr0]"}));
  UdisksEjector ejector(host, bus.address());
  EXPECT_FALSE(ejector.eject(2, 'B').refused);

  // The card reader is pulled out and another stick plugged in: the list,
  // taken again, has the new stick under the freed letter and every other
  // drive under its own.
  fs::remove_all(root / "sys/block/sdc");
  plugIn("sda");
  ASSERT_EQ(host.list(), (std::vector<std::string>{"a: [sdb]", "b: [sda]", "c: [sr0]"}));
  EXPECT_FALSE(ejector.eject(3, 'C').refused);
  const std::vector<std::string> made = steps(service);
  // The first eject made three calls (GetManagedObjects, sdc Unmount, Test_Reader Eject). The
  // second adds GetManagedObjects and the disc's Eject, so the Eject is the fifth call.
  ASSERT_EQ(made.size(), 5u);
  EXPECT_EQ(made[4], "Test_Disc Eject");
}

TEST_F(UdisksEjectorTest, WithoutUdisksTheEjectIsRefusedAtOnce) {
  const auto start = std::chrono::steady_clock::now();
  PosixDrives host = drives();
  UdisksEjector nowhere(host, "unix:path=/nonexistent/system");
  EXPECT_TRUE(nowhere.eject(1, 'A').refused);
  PrivateBus bus; // a bus where nobody answers for udisks2
  UdisksEjector unanswered(host, bus.address());
  const ServiceResult result = unanswered.eject(3, 'C');
  EXPECT_TRUE(result.refused);
  // With nobody owning the service name on the bus, the reason must name the service. The
  // ten-second bound checks that neither case waits for a reply that will not come.
  EXPECT_NE(result.reason.find("org.freedesktop.UDisks2"), std::string::npos) << result.reason;
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
}

TEST_F(UdisksEjectorTest, ARefusalAfterTheWaitIsHandedOnLate) {
  PrivateBus bus;
  // The first partition takes longer to write out than the bar waits; the
  // second is busy.
  StandIn service(bus.address(), {"org.freedesktop.UDisks2"}, [](const Call& call) {
    // Sleeping past kAnswerTime on the first unmount makes eject return before any refusal is
    // known. The sdb1 unmount that follows is then refused.
    if (call.member == "Unmount" && call.path == kBlock + "dm_2d0")
      std::this_thread::sleep_for(UdisksEjector::kAnswerTime + std::chrono::milliseconds(500));
    return Udisks{kBlock + "sdb1", "Unmount", "Error unmounting /dev/sdb1: target is busy"}(call);
  });
  PosixDrives host = drives();
  UdisksEjector ejector(host, bus.address());
  std::mutex mutex;
  std::condition_variable handed;
  std::vector<std::string> late;
  // The late refusal arrives through this callback on a thread other than the test's. The mutex
  // and condition variable make late safe to read and let the test wait for it.
  ejector.whenRefusedLate([&](char letter, const ServiceResult& result) {
    const std::lock_guard lock(mutex);
    late.push_back(std::string(1, letter) + " " + result.reason);
    handed.notify_all();
  });
  // Still under way when the wait ended, so no refusal is reported yet.
  EXPECT_FALSE(ejector.eject(1, 'A').refused);
  std::unique_lock lock(mutex);
  // Waits at most ten seconds for the callback, and checks late under the lock so a notification
  // sent before the wait begins is not lost.
  EXPECT_TRUE(handed.wait_for(lock, std::chrono::seconds(10), [&] { return !late.empty(); }));
  EXPECT_EQ(late, std::vector<std::string>{"A Error unmounting /dev/sdb1: target is busy"});
  lock.unlock();
  // Nothing more was done to the stick.
  EXPECT_EQ(steps(service), (std::vector<std::string>{"/org/freedesktop/UDisks2 GetManagedObjects",
                                                      "dm_2d0 Unmount", "sdb1 Unmount"}));
}

TEST_F(UdisksEjectorTest, ARefusalInTimeIsNotHandedOnAgain) {
  PrivateBus bus;
  StandIn service(bus.address(), {"org.freedesktop.UDisks2"},
                  Udisks{kBlock + "sdb1", "Unmount", "Error unmounting /dev/sdb1: target is busy"});
  PosixDrives host = drives();
  bool handed = false;
  {
    // The ejector goes out of scope before handed is read, so the check comes after the ejector's
    // lifetime has ended.
    UdisksEjector ejector(host, bus.address());
    ejector.whenRefusedLate([&](char, const ServiceResult&) { handed = true; });
    // The sdb1 refusal arrives within kAnswerTime, so eject returns it directly and the callback
    // must stay silent.
    EXPECT_TRUE(ejector.eject(1, 'A').refused);
  }
  EXPECT_FALSE(handed);
}

TEST_F(UdisksEjectorTest, AnUdisksThatNeverAnswersHoldsTheBarOnlyForTheBound) {
  PrivateBus bus;
  // test::never gives no answer to any call, so eject can only return once its own wait runs out.
  StandIn service(bus.address(), {"org.freedesktop.UDisks2"}, test::never);
  PosixDrives host = drives();
  UdisksEjector ejector(host, bus.address());
  const auto start = std::chrono::steady_clock::now();
  // Still under way: no refusal to tell.
  EXPECT_FALSE(ejector.eject(1, 'A').refused);
  const auto waited = std::chrono::steady_clock::now() - start;
  // eject must wait about kAnswerTime: no more than 100 ms less, and less than 1.5 s more,
  // allowing for bus setup and scheduling.
  EXPECT_GE(waited, UdisksEjector::kAnswerTime - std::chrono::milliseconds(100));
  EXPECT_LT(waited, UdisksEjector::kAnswerTime + std::chrono::milliseconds(1500));
}

} // namespace
} // namespace qb
