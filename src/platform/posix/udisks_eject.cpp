/*
 * Finds the drive of a block device and ejects it through udisks2 on the system bus. One
 * GetManagedObjects call is read by readObjects and readInterface into maps keyed by object path,
 * with block properties in BlockObject and drive properties in DriveObject. ejectThroughUdisks
 * works only from that one snapshot: it picks the drive's blocks, unmounts, locks, then ejects or
 * powers off, each step a separate bus call limited by `stepTime`. The first refused call returns
 * its error and no later step runs.
 */
#include "platform/posix/udisks_eject.h"

#include <gio/gio.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <vector>

#include "platform/posix/bus.h"
#include "platform/values.h"

namespace qb {
namespace {

constexpr const char* kUdisks = "org.freedesktop.UDisks2";
// udisks2 gives "/" for an object-path property that points at nothing, so it is also the default
// when a property is absent.
constexpr const char* kNoObject = "/";

// Built from the Block, Filesystem and Encrypted interfaces of one object path; an object without
// a Filesystem interface stays unmounted.
struct BlockObject {
  std::string drive = kNoObject;
  std::string cryptoBackingDevice = kNoObject;
  bool mounted = false;
  bool encrypted = false;
  std::string cleartextDevice = kNoObject;
};

struct DriveObject {
  // Takes discs, floppies or memory cards, which come out of it.
  bool takesMedia = false;
  bool ejectable = false;
  bool canPowerOff = false;
};

struct UdisksObjects {
  std::map<std::string, BlockObject> blocks;
  std::map<std::string, DriveObject> drives;
};

std::string objectPath(GVariant* properties, const char* name) {
  const gchar* path = nullptr;
  // "&o" only borrows the path from `properties`; it is copied into the returned std::string
  // before the caller unrefs them.
  return g_variant_lookup(properties, name, "&o", &path) ? path : kNoObject;
}

// A drive for discs, floppies or memory cards, by the media it takes. Many
// USB sticks also say their medium is removable, so that says nothing.
bool takesMedia(GVariant* properties) {
  const gchar** kinds = nullptr;
  // "^a&s" gives a newly allocated array of borrowed strings, so only the array is freed below,
  // not each string.
  if (!g_variant_lookup(properties, "MediaCompatibility", "^a&s", &kinds)) return false;
  bool takes = false;
  // Stops at the first match: ["flash_sd", "optical_cd"] is true after its first entry.
  for (const gchar** kind = kinds; *kind && !takes; ++kind)
    takes = g_str_has_prefix(*kind, "optical") || g_str_has_prefix(*kind, "flash") ||
            g_str_has_prefix(*kind, "floppy");
  g_free(kinds);
  return takes;
}

bool flag(GVariant* properties, const char* name) {
  gboolean value = FALSE;
  // A missing property, or one that is not a boolean, reads as false.
  return g_variant_lookup(properties, name, "b", &value) && value;
}

void readInterface(UdisksObjects& objects, const std::string& path, std::string_view interface,
                   GVariant* properties) {
  if (interface == "org.freedesktop.UDisks2.Block") {
    // operator[] makes the entry on first sight, so any of the three block interfaces creates it
    // whatever the order they arrive in.
    BlockObject& block = objects.blocks[path];
    block.drive = objectPath(properties, "Drive");
    block.cryptoBackingDevice = objectPath(properties, "CryptoBackingDevice");
  } else if (interface == "org.freedesktop.UDisks2.Filesystem") {
    GVariant* mountPoints = nullptr;
    if (g_variant_lookup(properties, "MountPoints", "@aay", &mountPoints)) {
      // Mounted when MountPoints holds at least one path; without the property the earlier value
      // stays.
      objects.blocks[path].mounted = g_variant_n_children(mountPoints) > 0;
      g_variant_unref(mountPoints);
    }
  } else if (interface == "org.freedesktop.UDisks2.Encrypted") {
    BlockObject& block = objects.blocks[path];
    block.encrypted = true;
    block.cleartextDevice = objectPath(properties, "CleartextDevice");
  } else if (interface == "org.freedesktop.UDisks2.Drive") {
    objects.drives[path] = {takesMedia(properties), flag(properties, "Ejectable"),
                            flag(properties, "CanPowerOff")};
  }
}

UdisksObjects readObjects(GVariant* reply) {
  UdisksObjects objects;
  GVariantIter* all = nullptr;
  g_variant_get(reply, "(a{oa{sa{sv}}})", &all);
  const gchar* path = nullptr;
  GVariant* interfaces = nullptr;
  // The path is borrowed from the reply, while `interfaces` is a new reference that must be
  // unreffed each round.
  while (g_variant_iter_next(all, "{&o@a{sa{sv}}}", &path, &interfaces)) {
    GVariantIter each;
    g_variant_iter_init(&each, interfaces);
    const gchar* interface = nullptr;
    GVariant* properties = nullptr;
    while (g_variant_iter_next(&each, "{&s@a{sv}}", &interface, &properties)) {
      readInterface(objects, path, interface, properties);
      g_variant_unref(properties);
    }
    g_variant_unref(interfaces);
  }
  g_variant_iter_free(all);
  return objects;
}

GVariant* noOptions() {
  GVariantBuilder options;
  g_variant_builder_init(&options, G_VARIANT_TYPE_VARDICT);
  return g_variant_new("(a{sv})", &options);
}

bool contains(const std::vector<std::string>& paths, const std::string& path) {
  return std::find(paths.begin(), paths.end(), path) != paths.end();
}

} // namespace

// "sdb1" is kept as it is; in "dm-0" the '-' (byte 0x2d) becomes "_2d", giving "dm_2d0".
std::string udisksBlockPath(std::string_view kernelName) {
  // udisks2 writes every byte but ASCII letters, digits and '_' as '_' and
  // two hex digits.
  std::string path = "/org/freedesktop/UDisks2/block_devices/";
  for (const char c : kernelName) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_') {
      path += c;
    } else {
      char escaped[4];
      // Room for '_', two hex digits and the NUL; the unsigned char cast keeps bytes above 0x7f
      // from printing as negative values.
      std::snprintf(escaped, sizeof escaped, "_%02x", static_cast<unsigned char>(c));
      path += escaped;
    }
  }
  return path;
}

UdisksRefusals udisksRefusalsIn(const Catalog& catalog) {
  return {busWordsIn(catalog), catalog.tr("The system message bus is not there."),
          catalog.tr("udisks2 does not know the device %s.")};
}

ServiceResult ejectThroughUdisks(const std::string& systemBusAddress, const std::string& deviceName,
                                 std::chrono::milliseconds stepTime, const UdisksRefusals& refusals) {
  BusConnection bus(BusConnection::Kind::System, systemBusAddress, Deadline(stepTime), refusals.bus);
  if (!bus) return ServiceResult::refusedFor(refusals.noSystemBus);
  const auto call = [&](const std::string& path, const char* interface, const char* method,
                        GVariant* arguments, const char* replyType) {
    return bus.call(kUdisks, path.c_str(), interface, method, arguments, replyType, Deadline(stepTime));
  };

  const BusReply reply = call("/org/freedesktop/UDisks2", "org.freedesktop.DBus.ObjectManager",
                              "GetManagedObjects", nullptr, "(a{oa{sa{sv}}})");
  if (!reply) return ServiceResult::refusedFor(reply.error);
  const UdisksObjects objects = readObjects(reply.value.get());
  const std::string device = udisksBlockPath(deviceName);
  const auto found = objects.blocks.find(device);
  // The refusal names the device as /dev/<name>, filled into its "%s".
  if (found == objects.blocks.end())
    return ServiceResult::refusedFor(withArguments(refusals.unknownDevice, {"/dev/" + deviceName}));
  const std::string& drive = found->second.drive;

  // The drive's own block devices (the whole device and its partitions),
  // then the unlocked volumes inside them, whose file systems go first.
  std::vector<std::string> own;
  for (const auto& [path, block] : objects.blocks)
    if (path == device || (drive != kNoObject && block.drive == drive)) own.push_back(path);
  std::vector<std::string> unmountOrder;
  for (const auto& [path, block] : objects.blocks)
    if (contains(own, block.cryptoBackingDevice)) unmountOrder.push_back(path);
  unmountOrder.insert(unmountOrder.end(), own.begin(), own.end());

  for (const std::string& path : unmountOrder) {
    // Mounted state comes from the snapshot, so a file system mounted after it was taken is not
    // unmounted here.
    if (!objects.blocks.at(path).mounted) continue;
    const BusReply unmounted = call(path, "org.freedesktop.UDisks2.Filesystem", "Unmount", noOptions(), "()");
    if (!unmounted) return ServiceResult::refusedFor(unmounted.error);
  }
  for (const std::string& path : own) {
    const BlockObject& block = objects.blocks.at(path);
    // Only an encrypted block with an unlocked cleartext device is locked; a locked one needs no
    // call.
    if (!block.encrypted || block.cleartextDevice == kNoObject) continue;
    const BusReply locked = call(path, "org.freedesktop.UDisks2.Encrypted", "Lock", noOptions(), "()");
    if (!locked) return ServiceResult::refusedFor(locked.error);
  }

  const auto driveObject = objects.drives.find(drive);
  // A block with no drive object (drive "/") ends after unmounting and locking.
  if (driveObject == objects.drives.end()) return ServiceResult::done();
  // A medium that comes out of its drive is ejected; a drive that is itself
  // pulled out is powered off, the desktop's "safely remove".
  const DriveObject& properties = driveObject->second;
  // Media come first, so a card reader that can also power off ejects its card; a drive that can
  // do neither ends without a call.
  const char* method = properties.takesMedia    ? "Eject"
                       : properties.canPowerOff ? "PowerOff"
                       : properties.ejectable   ? "Eject"
                                                : nullptr;
  if (!method) return ServiceResult::done();
  const BusReply ended = call(drive, "org.freedesktop.UDisks2.Drive", method, noOptions(), "()");
  return ended ? ServiceResult::done() : ServiceResult::refusedFor(ended.error);
}

} // namespace qb
