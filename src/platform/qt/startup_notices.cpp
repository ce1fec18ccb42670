/*
 * Sends X11 startup notices over the toolkit's xcb connection, and onX11 makes a notifier only
 * when that connection exists. The constructor finds the root window of the toolkit's screen and
 * filters application events to note input times. The first begin or cancel runs prepare, which
 * creates the sender window and looks up the atoms; send then posts the message to the root window
 * as client messages, piece by piece.
 */
#include "platform/qt/startup_notices.h"

#include <xcb/xcb.h>

#include <QCoreApplication>
#include <QGuiApplication>
#include <QInputEvent>
#include <QtGui/qguiapplication_platform.h>

#include <cstdlib>
#include <cstring>

#include "platform/qt/x11_display.h"

namespace qb {

std::unique_ptr<X11StartupNotifier> X11StartupNotifier::onX11() {
  xcb_connection_t* connection = toolkitX11Connection();
  if (connection == nullptr) return nullptr;
  return std::unique_ptr<X11StartupNotifier>(new X11StartupNotifier(connection, toolkitX11Screen()));
}

X11StartupNotifier::X11StartupNotifier(xcb_connection_t* connection, int screen)
    : connection_(connection), screen_(screen) {
  // An out-of-range screen number falls back to the first screen, so the loop below never steps
  // past the list of roots.
  if (screen_ < 0 || screen_ >= xcb_setup_roots_length(xcb_get_setup(connection_))) screen_ = 0;
  xcb_screen_iterator_t roots = xcb_setup_roots_iterator(xcb_get_setup(connection_));
  for (int i = 0; i < screen_; ++i) xcb_screen_next(&roots);
  root_ = roots.data->root;
  QCoreApplication::instance()->installEventFilter(this);
}

X11StartupNotifier::~X11StartupNotifier() {
  if (window_ == 0) return;
  xcb_destroy_window(connection_, window_);
  xcb_flush(connection_);
}

// At the first notice, so that a bar that starts nothing spends no time on
// the window server for them.
void X11StartupNotifier::prepare() {
  if (window_ != 0) return;
  // The messages come from a window of their own that is never shown.
  window_ = xcb_generate_id(connection_);
  const std::uint32_t overrideRedirect = 1;
  // Input-only, one pixel, off-screen at -100,-100, and override-redirect, so the window manager
  // does not manage it.
  xcb_create_window(connection_, 0, window_, root_, -100, -100, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                    XCB_COPY_FROM_PARENT, XCB_CW_OVERRIDE_REDIRECT, &overrideRedirect);
  beginAtom_ = atom("_NET_STARTUP_INFO_BEGIN");
  moreAtom_ = atom("_NET_STARTUP_INFO");
  desktopAtom_ = atom("_NET_CURRENT_DESKTOP");
}

std::uint32_t X11StartupNotifier::atom(const char* name) const {
  return atomNamed(connection_, name);
}

std::string X11StartupNotifier::currentDesktop() const {
  // With no atom for the current desktop, no property is asked and DESKTOP is left out.
  if (desktopAtom_ == XCB_ATOM_NONE) return {};
  xcb_get_property_reply_t* reply = xcb_get_property_reply(
      connection_, xcb_get_property(connection_, 0, root_, desktopAtom_, XCB_ATOM_CARDINAL, 0, 1), nullptr);
  std::string desktop;
  // Only a single 32-bit CARDINAL counts as the desktop number; any other reply leaves the string
  // empty, and begin then leaves the field out.
  if (reply != nullptr && reply->format == 32 && xcb_get_property_value_length(reply) == 4)
    desktop = std::to_string(*static_cast<const std::uint32_t*>(xcb_get_property_value(reply)));
  std::free(reply);
  return desktop;
}

void X11StartupNotifier::begin(const std::string& id, const StartupFields& fields) {
  prepare();
  // SCREEN and DESKTOP come before the caller's fields.
  StartupFields placed{{"SCREEN", std::to_string(screen_)}};
  if (const std::string desktop = currentDesktop(); !desktop.empty()) placed.emplace_back("DESKTOP", desktop);
  placed.insert(placed.end(), fields.begin(), fields.end());
  send(startupMessage("new", id, placed));
}

void X11StartupNotifier::cancel(const std::string& id) {
  prepare();
  send(startupMessage("remove", id, {}));
}

void X11StartupNotifier::send(const std::string& message) {
  bool first = true;
  for (const auto& piece : startupMessagePieces(message)) {
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 8;
    event.window = window_;
    // The first piece goes as _NET_STARTUP_INFO_BEGIN and each later one as _NET_STARTUP_INFO, so
    // the receiver can tell where a message starts.
    event.type = first ? beginAtom_ : moreAtom_;
    std::memcpy(event.data.data8, piece.data(), piece.size());
    xcb_send_event(connection_, 0, root_, XCB_EVENT_MASK_PROPERTY_CHANGE,
                   reinterpret_cast<const char*>(&event));
    first = false;
  }
  xcb_flush(connection_);
}

bool X11StartupNotifier::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
  case QEvent::MouseButtonPress:
  case QEvent::MouseButtonRelease:
  case QEvent::KeyPress:
  case QEvent::KeyRelease:
    // On X11 Qt stamps input with the server's time, which wraps at 32 bits.
    inputTime_ = static_cast<std::uint32_t>(static_cast<QInputEvent*>(event)->timestamp());
    break;
  case QEvent::Drop:
    inputTime_ = 0;
    break;
  default:
    break;
  }
  // The filter only notes times and never consumes an event.
  return QObject::eventFilter(watched, event);
}

} // namespace qb
