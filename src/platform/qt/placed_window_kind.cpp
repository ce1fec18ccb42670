#include "platform/qt/placed_window_kind.h"

#include <QWidget>
#include <xcb/xcb.h>

#include <cstdlib>

#include "platform/qt/x11_display.h"

namespace qb {

namespace {

constexpr std::uint32_t kAllOfIt = 1024;
// The decoration hints: five numbers, the first of which says which of the
// others count; none counting is the same as no hints at all.
constexpr std::uint32_t kMotifHintLength = 5;

std::vector<std::uint32_t> propertyValues(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t name,
                                          xcb_atom_t type) {
  std::vector<std::uint32_t> values;
  xcb_get_property_reply_t* reply = xcb_get_property_reply(
      connection, xcb_get_property(connection, 0, window, name, type, 0, kAllOfIt), nullptr);
  if (reply != nullptr && reply->format == 32) {
    const auto* first = static_cast<const std::uint32_t*>(xcb_get_property_value(reply));
    values.assign(first, first + xcb_get_property_value_length(reply) / 4);
  }
  std::free(reply);
  return values;
}

void setValues(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t name, xcb_atom_t type,
               const std::vector<std::uint32_t>& values) {
  xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, name, type, 32,
                      static_cast<std::uint32_t>(values.size()), values.data());
}

} // namespace

void applyPlacedWindowKind(PlacedWindowKind& kind, QWidget& window, bool placedByProgram,
                           bool toolkitWroteKinds) {
  xcb_connection_t* connection = toolkitX11Connection();
  const auto native = static_cast<xcb_window_t>(window.internalWinId());
  if (connection == nullptr || native == 0) return;
  const bool docked = kind.docked == native;
  if (placedByProgram ? docked && !toolkitWroteKinds : !docked) return;
  const xcb_atom_t kinds = atomNamed(connection, "_NET_WM_WINDOW_TYPE");
  const xcb_atom_t decorations = atomNamed(connection, "_MOTIF_WM_HINTS");
  if (placedByProgram) {
    kind.ownKinds = propertyValues(connection, native, kinds, XCB_ATOM_ATOM);
    setValues(connection, native, kinds, XCB_ATOM_ATOM, {atomNamed(connection, "_NET_WM_WINDOW_TYPE_DOCK")});
    kind.docked = native;
  } else {
    if (!toolkitWroteKinds) setValues(connection, native, kinds, XCB_ATOM_ATOM, kind.ownKinds);
    kind.docked = 0;
  }
  // Some window managers read a mapped window's kind again only as its
  // decoration hints change: they are written again, as they are.
  std::vector<std::uint32_t> hints = propertyValues(connection, native, decorations, decorations);
  if (hints.size() < kMotifHintLength) hints.assign(kMotifHintLength, 0);
  setValues(connection, native, decorations, decorations, hints);
  xcb_flush(connection);
}

} // namespace qb
