#pragma once
// Which of the desktop's window systems the bar runs on. The bar places and
// shades its own window, which a Wayland compositor does not let a client
// do, so in a Wayland session that also offers X11 (XWayland) it runs there.

#include <functional>
#include <optional>
#include <string>

namespace qb {

using EnvironmentLookup = std::function<std::optional<std::string>(const char* name)>;

// The Qt platform to ask for, or nothing to leave Qt's own choice: nothing
// when the user named one in QT_QPA_PLATFORM; "xcb" when an X11 display is
// there (DISPLAY), also inside a Wayland session; "wayland" when only a
// Wayland display is (WAYLAND_DISPLAY), so that the bar still starts.
std::optional<std::string> windowSystemFor(const EnvironmentLookup& environment);

} // namespace qb
