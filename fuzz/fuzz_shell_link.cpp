// Any bytes may arrive as a .lnk file. Besides not misbehaving, the reader
// must give text its own writer stores and reads back unchanged.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/shortcut.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const auto link = qb::readShellLink(bytes, "/links");
  if (!link) return 0;
  const auto again = qb::readShellLink(qb::makeShellLink(*link), "/elsewhere");
  if (!again || again->target != link->target || again->workingFolder != link->workingFolder ||
      again->arguments != link->arguments || again->name != link->name ||
      again->iconLocation != link->iconLocation || again->iconIndex != link->iconIndex) {
    __builtin_trap();
  }
  return 0;
}
