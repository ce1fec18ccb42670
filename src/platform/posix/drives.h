#pragma once
// The host's ejectable drives: removable and optical block devices, found in
// sysfs, with their media found through the mount table.
//
// Letters: the devices found first are sorted by kernel name in byte order
// ("sdb" < "sdc" < "sr0") and lettered a, b, c, ... in that order, at most
// 26. list() looks again each time: a device that stays keeps its letter, one
// that is gone frees it, and one that came takes the first free letter. Only
// list() looks again, so a letter names the same device between two lists.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/services.h"

namespace qb {

// The folder in which the kernel makes and removes the block devices' nodes
// as drives come and go: a watch of it sees drives plugged in or pulled out.
inline constexpr const char* kDeviceFolder = "/dev";

struct BlockDevice {
  char letter = 'a';
  std::string name;          // kernel name: "sdb", "sr0"
  int type = DriveRemovable; // DriveRemovable or DriveCdRom
};

class PosixDrives : public Drives {
public:
  // `sysfsRoot` holds block/<name>/...; `mountsFile` is a mount table in the
  // format of /proc/self/mounts.
  explicit PosixDrives(std::string sysfsRoot = "/sys", std::string mountsFile = "/proc/self/mounts");

  std::vector<std::string> list() override;
  int driveType(const std::string& root) override;
  // The size of the mounted file systems, or of a medium that is in but not
  // mounted.
  std::uint64_t totalBytes(const std::string& root) override;

  // The device lettered `letter` (either case), if any.
  std::optional<BlockDevice> deviceFor(char letter);
  // The device and its partitions that are mounted, with one mount point
  // each: {kernel name, mount point}.
  std::vector<std::pair<std::string, std::string>> mountedParts(const std::string& deviceName);

private:
  void scan();
  std::optional<BlockDevice> deviceForRoot(const std::string& root);

  std::string sysfsRoot_;
  std::string mountsFile_;
  std::vector<BlockDevice> devices_;
  bool scanned_ = false;
};

} // namespace qb
