/*
 * Watches the toolkit's own X11 event stream for the client message a notification-area manager
 * sends once it owns the tray selection of the current screen. onX11 resolves both atoms before
 * building the watch, which installs itself as a native event filter when constructed and removes
 * itself when destroyed. A match schedules the callback for the next event-loop pass, tied to
 * calls_, so destroying the watch drops a call not yet made.
 */
#include "platform/qt/tray_arrival.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QTimer>
#include <QtGui/qguiapplication_platform.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/qt/x11_display.h"

namespace qb {

namespace {} // namespace

std::unique_ptr<TrayArrivalWatch> TrayArrivalWatch::onX11(std::function<void()> arrived) {
  xcb_connection_t* connection = toolkitX11Connection();
  if (connection == nullptr) return nullptr;
  const xcb_atom_t manager = atomNamed(connection, "MANAGER");
  const xcb_atom_t selection =
      atomNamed(connection, "_NET_SYSTEM_TRAY_S" + std::to_string(toolkitX11Screen()));
  // Without both atoms there is nothing to match a message against.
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
  // The high bit marks an event sent by another client with SendEvent, as this one is sent, so it
  // is masked off before the type is compared.
  if ((event->response_type & ~0x80) != XCB_CLIENT_MESSAGE) return false;
  const auto* client = static_cast<const xcb_client_message_event_t*>(message);
  // The second data word of a MANAGER message names the selection just taken; matching it ignores
  // managers of other selections, such as other screens' trays.
  if (client->type != manager_ || client->format != 32 || client->data.data32[1] != selection_) return false;
  // After the toolkit has seen the message too: it tracks the area's window.
  QTimer::singleShot(0, &calls_, [this] {
    // A copy: the call may end the watch.
    const std::function<void()> arrived = arrived_;
    arrived();
  });
  // Returning false leaves the event to the toolkit as well.
  return false;
}

} // namespace qb
