#include "platform/posix/drives.h"

#include <sys/statvfs.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <system_error>
#include <utility>

namespace qb {
namespace {

namespace fs = std::filesystem;

// Read with the C library: the bar reads these at start-up, and a C++ file
// stream would first set up the C++ library's locales.
std::string firstLine(const fs::path& file) {
  std::string line;
  std::FILE* in = std::fopen(file.c_str(), "re");
  if (!in) return line;
  for (int c = std::getc(in); c != EOF && c != '\n'; c = std::getc(in)) line += static_cast<char>(c);
  std::fclose(in);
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
  std::vector<std::string> names;
  std::error_code error;
  for (const fs::directory_entry& entry : fs::directory_iterator(fs::path(sysfsRoot_) / "block", error))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());

  // A drive that stays keeps its letter; one that came gets the first free
  // letter, in name order.
  std::vector<BlockDevice> present;
  std::vector<std::pair<std::string, int>> arrived;
  for (const std::string& name : names) {
    const fs::path dir = fs::path(sysfsRoot_) / "block" / name;
    // SCSI peripheral type 5 is a CD/DVD drive; sr is the kernel's name for one.
    const bool optical = name.rfind("sr", 0) == 0 || firstLine(dir / "device" / "type") == "5";
    const bool removable = firstLine(dir / "removable") == "1";
    if (!optical && !removable) continue;
    const int type = optical ? DriveCdRom : DriveRemovable;
    const auto known = std::find_if(devices_.begin(), devices_.end(),
                                    [&](const BlockDevice& device) { return device.name == name; });
    if (known != devices_.end())
      present.push_back({known->letter, name, type});
    else
      arrived.emplace_back(name, type);
  }
  for (const auto& [name, type] : arrived) {
    char letter = 'a';
    while (letter <= 'z' && std::any_of(present.begin(), present.end(),
                                        [&](const BlockDevice& device) { return device.letter == letter; }))
      ++letter;
    if (letter > 'z') break;
    present.push_back({letter, name, type});
  }
  std::sort(present.begin(), present.end(),
            [](const BlockDevice& a, const BlockDevice& b) { return a.letter < b.letter; });
  devices_ = std::move(present);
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
  if (total > 0) return total;
  // A medium that is in but not mounted is still a medium: the kernel gives
  // its size in 512-byte sectors, 0 for an empty drive.
  std::uint64_t sectors = 0;
  std::istringstream(firstLine(fs::path(sysfsRoot_) / "block" / device->name / "size")) >> sectors;
  return sectors * 512;
}

} // namespace qb
