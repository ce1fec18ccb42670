#pragma once
// Ejecting a drive's medium: its file systems are flushed, then udisks2
// unmounts them and ejects the medium (optical) or powers the drive off so
// it can be pulled out (removable).

#include <string>
#include <string_view>

#include "platform/posix/drives.h"
#include "platform/services.h"

namespace qb {

// udisks2's object path of a block device ("sdb1").
std::string udisksBlockPath(std::string_view kernelName);

class UdisksEjector : public Ejector {
public:
  // Letters are the ones `drives` gave; an empty address means the host's
  // system bus.
  explicit UdisksEjector(PosixDrives& drives, std::string systemBusAddress = {});

  // Any failure is silent: the medium simply stays.
  void eject(int number, int code) override;

private:
  PosixDrives& drives_;
  std::string systemBusAddress_;
};

} // namespace qb
