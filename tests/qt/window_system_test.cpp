// Which window system the bar asks Qt for.

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>

#include "platform/qt/window_system.h"

namespace qb {
namespace {

TEST(WindowSystem, X11WheneverThereIsADisplayUnlessTheUserNamedOne) {
  struct Case {
    const char* what;
    std::map<std::string, std::string> environment;
    std::optional<std::string> platform;
  };
  // Any non-empty DISPLAY wins over Wayland. Wayland is chosen only when DISPLAY is missing or
  // empty. A non-empty QT_QPA_PLATFORM, or no display at all, yields no choice and leaves it to
  // Qt. An empty QT_QPA_PLATFORM counts as unset.
  const Case cases[] = {
      {"a Wayland session with XWayland", {{"WAYLAND_DISPLAY", "wayland-0"}, {"DISPLAY", ":0"}}, "xcb"},
      {"Wayland alone", {{"WAYLAND_DISPLAY", "wayland-0"}}, "wayland"},
      {"Wayland alone, an empty DISPLAY", {{"WAYLAND_DISPLAY", "wayland-0"}, {"DISPLAY", ""}}, "wayland"},
      {"X11 alone", {{"DISPLAY", ":0"}}, "xcb"},
      {"the user's own choice",
       {{"QT_QPA_PLATFORM", "wayland"}, {"WAYLAND_DISPLAY", "wayland-0"}, {"DISPLAY", ":0"}},
       std::nullopt},
      {"an empty choice is none", {{"QT_QPA_PLATFORM", ""}, {"WAYLAND_DISPLAY", "wayland-0"}}, "wayland"},
      {"no display: Qt says what is missing", {}, std::nullopt},
  };
  for (const Case& c : cases) {
    // Reads the case's map as the environment would be read: a missing name gives nullopt, an
    // empty value an empty string.
    const auto lookup = [&](const char* name) -> std::optional<std::string> {
      const auto found = c.environment.find(name);
      if (found == c.environment.end()) return std::nullopt;
      return found->second;
    };
    EXPECT_EQ(windowSystemFor(lookup), c.platform) << c.what;
  }
}

} // namespace
} // namespace qb
