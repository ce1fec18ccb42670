#include "platform/posix/ejector.h"

#include <fcntl.h>
#include <gio/gio.h>
#include <unistd.h>

#include <cstdio>
#include <utility>

#include "platform/posix/session.h"

namespace qb {
namespace {

constexpr const char* kUdisks = "org.freedesktop.UDisks2";
// Unmounting flushes what is left of the cache, which on a slow stick takes
// a while.
constexpr int kUdisksTimeoutMs = 120000;

GVariant* noOptions() {
  GVariantBuilder options;
  g_variant_builder_init(&options, G_VARIANT_TYPE_VARDICT);
  return g_variant_new("(a{sv})", &options);
}

void flush(const std::string& mountPoint) {
  const int folder = open(mountPoint.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder < 0) return;
  syncfs(folder);
  close(folder);
}

} // namespace

std::string udisksBlockPath(std::string_view kernelName) {
  // udisks2 writes every byte but ASCII letters, digits and '_' as '_' and
  // two hex digits.
  std::string path = "/org/freedesktop/UDisks2/block_devices/";
  for (const char c : kernelName) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_') {
      path += c;
    } else {
      char escaped[4];
      std::snprintf(escaped, sizeof escaped, "_%02x", static_cast<unsigned char>(c));
      path += escaped;
    }
  }
  return path;
}

UdisksEjector::UdisksEjector(PosixDrives& drives, std::string systemBusAddress)
    : drives_(drives), systemBusAddress_(std::move(systemBusAddress)) {}

void UdisksEjector::eject(int number, int code) {
  // The letter's code names the drive; the number (A = 1) stands in when
  // the code is not a letter.
  char letter = 0;
  if ((code >= 'A' && code <= 'Z') || (code >= 'a' && code <= 'z'))
    letter = static_cast<char>(code);
  else if (number >= 1 && number <= 26)
    letter = static_cast<char>('a' + number - 1);
  const std::optional<BlockDevice> device = letter ? drives_.deviceFor(letter) : std::nullopt;
  if (!device) return;

  const auto mounted = drives_.mountedParts(device->name);
  for (const auto& part : mounted) flush(part.second);

  BusConnection bus(BusConnection::Kind::System, systemBusAddress_);
  if (!bus) return;
  for (const auto& part : mounted) {
    bus.call(kUdisks, udisksBlockPath(part.first).c_str(), "org.freedesktop.UDisks2.Filesystem", "Unmount",
             noOptions(), "()", kUdisksTimeoutMs);
  }

  VariantPtr reply =
      bus.call(kUdisks, udisksBlockPath(device->name).c_str(), "org.freedesktop.DBus.Properties", "Get",
               g_variant_new("(ss)", "org.freedesktop.UDisks2.Block", "Drive"), "(v)");
  if (!reply) return;
  GVariant* value = nullptr;
  g_variant_get(reply.get(), "(v)", &value);
  VariantPtr drivePath(value);
  if (!g_variant_is_of_type(value, G_VARIANT_TYPE_OBJECT_PATH)) return;
  const char* drive = g_variant_get_string(value, nullptr);
  if (std::string_view(drive) == "/") return;

  constexpr const char* kDrive = "org.freedesktop.UDisks2.Drive";
  // A USB stick is powered off, the desktop's "safely remove"; a reader
  // that cannot be powered off still ejects its medium.
  if (device->type == DriveRemovable &&
      bus.call(kUdisks, drive, kDrive, "PowerOff", noOptions(), "()", kUdisksTimeoutMs))
    return;
  bus.call(kUdisks, drive, kDrive, "Eject", noOptions(), "()", kUdisksTimeoutMs);
}

} // namespace qb
