/*
 * XCB helpers shared by the X11 code: the toolkit's connection, the screen number DISPLAY names,
 * and atom lookup by name, each giving null, 0 or XCB_ATOM_NONE when it cannot answer.
 */
#include "platform/qt/x11_display.h"

#include <QGuiApplication>
#include <QtGui/qguiapplication_platform.h>

#include <cstdint>
#include <cstdlib>

namespace qb {

xcb_connection_t* toolkitX11Connection() {
  const auto* x11 =
      qGuiApp != nullptr ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  return x11 != nullptr ? x11->connection() : nullptr;
}

int toolkitX11Screen() {
  char* host = nullptr;
  int display = 0;
  int screen = 0;
  // A null name makes xcb_parse_display read DISPLAY; it returns 0 on failure, and the screen is
  // reset to 0 then.
  if (xcb_parse_display(nullptr, &host, &display, &screen) == 0) screen = 0;
  std::free(host);
  return screen;
}

xcb_atom_t atomNamed(xcb_connection_t* connection, std::string_view name) {
  // With only_if_exists set to 0 the server creates the atom when it does not exist yet.
  xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
      connection, xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(name.size()), name.data()),
      nullptr);
  const xcb_atom_t atom = reply != nullptr ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
  std::free(reply);
  return atom;
}

} // namespace qb
