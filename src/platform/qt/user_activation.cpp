/*
 * Brings a window forward at the user's request: first through Qt's raise and activate, then, on
 * X11, through the window manager or the server directly. The window's root is read from its
 * geometry, and the _NET_SUPPORTED list on that root chooses the route, a _NET_ACTIVE_WINDOW
 * client message when the manager lists it and a direct input-focus request otherwise.
 */
#include "platform/qt/user_activation.h"

#include <QGuiApplication>
#include <QWidget>
#include <cstdlib>
#include <cstring>
#include <xcb/xcb.h>

#include "platform/qt/x11_display.h"

namespace qb {

namespace {

// Whether the window manager on `root` says it takes _NET_ACTIVE_WINDOW.
bool managerActivates(xcb_connection_t* connection, xcb_window_t root, xcb_atom_t activeWindow) {
  const xcb_atom_t supported = atomNamed(connection, "_NET_SUPPORTED");
  // At most 1024 atoms are read from the list; the value length counts bytes, so it is divided by
  // the atom size.
  xcb_get_property_reply_t* reply = xcb_get_property_reply(
      connection, xcb_get_property(connection, 0, root, supported, XCB_ATOM_ATOM, 0, 1024), nullptr);
  // A failed request gives no reply and counts as unsupported.
  if (!reply) return false;
  const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply));
  const int count = xcb_get_property_value_length(reply) / static_cast<int>(sizeof(xcb_atom_t));
  bool found = false;
  for (int i = 0; i < count && !found; ++i) found = atoms[i] == activeWindow;
  std::free(reply);
  return found;
}

} // namespace

void activateForUser(QWidget& window) {
  window.raise();
  window.activateWindow();
  auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  // Nothing beyond Qt's request is done off X11 or for a hidden window.
  if (!x11 || !window.isVisible()) return;
  xcb_connection_t* connection = x11->connection();
  const auto id = static_cast<xcb_window_t>(window.winId());
  xcb_get_geometry_reply_t* geometry =
      xcb_get_geometry_reply(connection, xcb_get_geometry(connection, id), nullptr);
  if (!geometry) return;
  const xcb_window_t root = geometry->root;
  std::free(geometry);

  const xcb_atom_t activeWindow = atomNamed(connection, "_NET_ACTIVE_WINDOW");
  if (managerActivates(connection, root, activeWindow)) {
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = id;
    message.type = activeWindow;
    message.data.data32[0] = 2; // from a pager: the user asked for it
    message.data.data32[1] = XCB_CURRENT_TIME;
    // The request goes to the root window with the substructure masks, where the window manager
    // listens for it.
    xcb_send_event(connection, 0, root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                   reinterpret_cast<const char*>(&message));
  } else {
    // XCB_INPUT_FOCUS_PARENT makes the focus revert to the window's parent if the window becomes
    // unviewable.
    xcb_set_input_focus(connection, XCB_INPUT_FOCUS_PARENT, id, XCB_CURRENT_TIME);
  }
  // The requests sit in the connection's buffer until flushed; this sends them now.
  xcb_flush(connection);
}

} // namespace qb
