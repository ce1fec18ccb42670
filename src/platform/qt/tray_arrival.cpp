#include "platform/qt/tray_arrival.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QTimer>
#include <QtGui/qguiapplication_platform.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace qb {

namespace {

xcb_atom_t internAtom(xcb_connection_t* connection, const std::string& name) {
  xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
      connection, xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(name.size()), name.c_str()),
      nullptr);
  xcb_atom_t atom = XCB_ATOM_NONE;
  if (reply != nullptr) atom = reply->atom;
  std::free(reply);
  return atom;
}

} // namespace

std::unique_ptr<TrayArrivalWatch> TrayArrivalWatch::onX11(std::function<void()> arrived) {
  const auto* x11 =
      qGuiApp != nullptr ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  if (x11 == nullptr || x11->connection() == nullptr) return nullptr;
  // The toolkit opened the display DISPLAY names, on the screen it names.
  char* host = nullptr;
  int display = 0;
  int screen = 0;
  if (xcb_parse_display(nullptr, &host, &display, &screen) == 0) screen = 0;
  std::free(host);
  xcb_connection_t* connection = x11->connection();
  const xcb_atom_t manager = internAtom(connection, "MANAGER");
  const xcb_atom_t selection = internAtom(connection, "_NET_SYSTEM_TRAY_S" + std::to_string(screen));
  if (manager == XCB_ATOM_NONE || selection == XCB_ATOM_NONE) return nullptr;
  return std::unique_ptr<TrayArrivalWatch>(new TrayArrivalWatch(manager, selection, std::move(arrived)));
}

TrayArrivalWatch::TrayArrivalWatch(xcb_atom_t manager, xcb_atom_t selection, std::function<void()> arrived)
    : manager_(manager), selection_(selection), arrived_(std::move(arrived)) {
  QCoreApplication::instance()->installNativeEventFilter(this);
}

TrayArrivalWatch::~TrayArrivalWatch() {
  if (QCoreApplication* app = QCoreApplication::instance()) app->removeNativeEventFilter(this);
}

bool TrayArrivalWatch::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
  if (eventType != "xcb_generic_event_t") return false;
  const auto* event = static_cast<const xcb_generic_event_t*>(message);
  if ((event->response_type & ~0x80) != XCB_CLIENT_MESSAGE) return false;
  const auto* client = static_cast<const xcb_client_message_event_t*>(message);
  if (client->type != manager_ || client->format != 32 || client->data.data32[1] != selection_) return false;
  // After the toolkit has seen the message too: it tracks the area's window.
  QTimer::singleShot(0, &calls_, [this] {
    // A copy: the call may end the watch.
    const std::function<void()> arrived = arrived_;
    arrived();
  });
  return false;
}

} // namespace qb
