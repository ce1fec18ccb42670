#pragma once
// The drives Windows knows: GetLogicalDriveStringsW, GetDriveTypeW and
// GetDiskFreeSpaceExW.

#include "platform/services.h"

namespace qb {

class Win32Drives : public Drives {
public:
  // "c:" for each drive, in Windows' order, with the volume's label in
  // brackets when it has one ("d: [DISC]").
  std::vector<std::string> list() override;
  int driveType(const std::string& root) override;
  std::uint64_t totalBytes(const std::string& root) override;
};

} // namespace qb
