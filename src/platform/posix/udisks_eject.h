#pragma once
// The steps of an eject through udisks2, as the desktop's file manager takes
// them: every mounted file system of the drive is unmounted, every unlocked
// encrypted volume on it locked, then the medium is ejected (optical drives,
// card readers) or the drive powered off (USB disks and sticks). A step that
// fails stops the rest, so a busy file system is never pulled away.

#include <chrono>
#include <string>
#include <string_view>

#include "platform/posix/bus.h"
#include "platform/services.h"

namespace qb {

// udisks2's object path of a block device ("sdb1").
std::string udisksBlockPath(std::string_view kernelName);

// The refusals the bar words itself rather than udisks2, in the language of
// `catalog`: made before an eject's thread starts, which then reads no
// catalog.
struct UdisksRefusals {
  BusWords bus;
  std::string noSystemBus;
  std::string unknownDevice; // "%s": the device's path
};
UdisksRefusals udisksRefusalsIn(const Catalog& catalog);

// Ejects the drive of block device `deviceName` through the udisks2 on the
// system bus at `systemBusAddress` (empty: the host's). Each call to udisks2
// may take `stepTime`: unmounting writes out what is left in the cache.
ServiceResult ejectThroughUdisks(const std::string& systemBusAddress, const std::string& deviceName,
                                 std::chrono::milliseconds stepTime, const UdisksRefusals& refusals);

} // namespace qb
