#include "platform/posix/drives.h"

#include <sys/statvfs.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <system_error>
#include <utility>

namespace qb {
namespace {

namespace fs = std::filesystem;

std::string firstLine(const fs::path& file) {
  std::ifstream in(file);
  std::string line;
  std::getline(in, line);
  while (!line.empty() && std::isspace(static_cast<unsigned char>(line.back()))) line.pop_back();
  return line;
}

// Mount tables write blanks, tabs, newlines and backslashes as \ooo.
std::string unescapeMountField(const std::string& field) {
  std::string out;
  for (std::size_t i = 0; i < field.size(); ++i) {
    if (field[i] == '\\' && i + 3 < field.size()) {
      const std::string digits = field.substr(i + 1, 3);
      if (std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '7'; })) {
        out += static_cast<char>(std::stoi(digits, nullptr, 8));
        i += 3;
        continue;
      }
    }
    out += field[i];
  }
  return out;
}

// The kernel name a mount source stands for: /dev/disk/by-label/X and
// /dev/cdrom are links to the device node.
std::string kernelNameOfSource(const std::string& source) {
  if (source.rfind("/dev/", 0) != 0) return {};
  std::error_code error;
  const fs::path resolved = fs::canonical(source, error);
  return (error ? fs::path(source) : resolved).filename().string();
}

} // namespace

PosixDrives::PosixDrives(std::string sysfsRoot, std::string mountsFile)
    : sysfsRoot_(std::move(sysfsRoot)), mountsFile_(std::move(mountsFile)) {}

void PosixDrives::scan() {
  scanned_ = true;
  devices_.clear();
  std::vector<std::string> names;
  std::error_code error;
  for (const fs::directory_entry& entry : fs::directory_iterator(fs::path(sysfsRoot_) / "block", error))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());

  char letter = 'a';
  for (const std::string& name : names) {
    if (letter > 'z') break;
    const fs::path dir = fs::path(sysfsRoot_) / "block" / name;
    // SCSI peripheral type 5 is a CD/DVD drive; sr is the kernel's name for one.
    const bool optical = name.rfind("sr", 0) == 0 || firstLine(dir / "device" / "type") == "5";
    const bool removable = firstLine(dir / "removable") == "1";
    if (!optical && !removable) continue;
    devices_.push_back({letter++, name, optical ? DriveCdRom : DriveRemovable});
  }
}

std::vector<std::string> PosixDrives::list() {
  scan();
  std::vector<std::string> entries;
  for (const BlockDevice& device : devices_)
    entries.push_back(std::string(1, device.letter) + ": [" + device.name + "]");
  return entries;
}

std::optional<BlockDevice> PosixDrives::deviceFor(char letter) {
  if (!scanned_) scan();
  const char wanted = static_cast<char>(std::tolower(static_cast<unsigned char>(letter)));
  for (const BlockDevice& device : devices_)
    if (device.letter == wanted) return device;
  return std::nullopt;
}

std::optional<BlockDevice> PosixDrives::deviceForRoot(const std::string& root) {
  // A root is a letter and a colon, then anything ("a:\", "A:").
  if (root.size() < 2 || root[1] != ':' || !std::isalpha(static_cast<unsigned char>(root[0])))
    return std::nullopt;
  return deviceFor(root[0]);
}

int PosixDrives::driveType(const std::string& root) {
  const std::optional<BlockDevice> device = deviceForRoot(root);
  return device ? device->type : DriveNoRoot;
}

std::vector<std::pair<std::string, std::string>> PosixDrives::mountedParts(const std::string& deviceName) {
  std::set<std::string> parts{deviceName};
  std::error_code error;
  for (const fs::directory_entry& entry :
       fs::directory_iterator(fs::path(sysfsRoot_) / "block" / deviceName, error)) {
    if (fs::exists(entry.path() / "partition", error)) parts.insert(entry.path().filename().string());
  }

  std::vector<std::pair<std::string, std::string>> mounted;
  std::ifstream table(mountsFile_);
  std::string line;
  while (std::getline(table, line)) {
    std::istringstream fields(line);
    std::string source, mountPoint;
    if (!(fields >> source >> mountPoint)) continue;
    const std::string name = kernelNameOfSource(unescapeMountField(source));
    if (!parts.count(name)) continue;
    // A partition mounted twice is counted once.
    if (std::any_of(mounted.begin(), mounted.end(), [&](const auto& m) { return m.first == name; })) continue;
    mounted.emplace_back(name, unescapeMountField(mountPoint));
  }
  return mounted;
}

std::uint64_t PosixDrives::totalBytes(const std::string& root) {
  const std::optional<BlockDevice> device = deviceForRoot(root);
  if (!device) return 0;
  std::uint64_t total = 0;
  for (const auto& [name, mountPoint] : mountedParts(device->name)) {
    struct statvfs info {};
    if (statvfs(mountPoint.c_str(), &info) == 0)
      total += static_cast<std::uint64_t>(info.f_blocks) * static_cast<std::uint64_t>(info.f_frsize);
  }
  return total;
}

} // namespace qb
