/*
 * Picks a Qt platform plugin from the environment, deferring to a set QT_QPA_PLATFORM and
 * preferring X11 over Wayland; an empty variable counts as unset.
 */
#include "platform/qt/window_system.h"

namespace qb {

std::optional<std::string> windowSystemFor(const EnvironmentLookup& environment) {
  const auto isSet = [&](const char* name) {
    const std::optional<std::string> value = environment(name);
    return value && !value->empty();
  };
  if (isSet("QT_QPA_PLATFORM")) return std::nullopt;
  if (isSet("DISPLAY")) return "xcb";
  if (isSet("WAYLAND_DISPLAY")) return "wayland";
  return std::nullopt;
}

} // namespace qb
