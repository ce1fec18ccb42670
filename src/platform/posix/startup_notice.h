#pragma once
// Startup notification: while a started program comes up the desktop shows
// that it is starting, and its first window may take the focus the user's
// click gave. The started program learns its notice's ID from
// DESKTOP_STARTUP_ID; the window system's face tells the desktop.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace qb {

// Keys and values of a notice, in order: NAME, BIN, ICON, WMCLASS...
using StartupFields = std::vector<std::pair<std::string, std::string>>;

class StartupNotifier {
public:
  virtual ~StartupNotifier() = default;
  // The window system's time of the input that asked for the start; 0 when
  // unknown.
  virtual std::uint32_t inputTime() = 0;
  // The program of notice `id` is starting.
  virtual void begin(const std::string& id, const StartupFields& fields) = 0;
  // The start of notice `id` failed: the desktop stops showing it.
  virtual void cancel(const std::string& id) = 0;
};

// A notice's message: `kind` ("new", "remove"), then ID and each field as
// KEY=VALUE. A value with a space, quote or backslash, or an empty one, is
// put in double quotes with its quotes and backslashes escaped.
std::string startupMessage(std::string_view kind, const std::string& id, const StartupFields& fields);

// A message as the window system carries it: its bytes and a closing NUL in
// pieces of 20, the last filled up with NULs.
std::vector<std::array<char, 20>> startupMessagePieces(const std::string& message);

} // namespace qb
