/*
 * Remembers the last active X11 window that is not one of the program's own, and hands the
 * keyboard back to it when a bar window goes out of sight. The constructor selects property
 * changes on the root window and takes the current active window as a starting point; after that,
 * nativeEventFilter updates the remembered window on each _NET_ACTIVE_WINDOW change. giveBack asks
 * the window manager to activate that window when one manages windows, and otherwise sets the
 * input focus directly. Without an X connection or screen, x11_ stays false and only the toolkit's
 * own focus is cleared.
 */
#include "platform/qt/keyboard_return.h"

#include <QApplication>
#include <QGuiApplication>
#include <QWidget>
#include <cstdlib>
#include <cstring>
#include <xcb/xcb.h>

#include "platform/qt/x11_display.h"

namespace qb {

namespace {

// The window manager's active window; none without a window manager.
xcb_window_t activeWindow(xcb_connection_t* c, xcb_window_t root, xcb_atom_t atom) {
  xcb_get_property_reply_t* reply =
      xcb_get_property_reply(c, xcb_get_property(c, 0, root, atom, XCB_ATOM_WINDOW, 0, 1), nullptr);
  xcb_window_t window = XCB_WINDOW_NONE;
  // A missing reply or an empty property (no window manager) leaves XCB_WINDOW_NONE.
  if (reply && xcb_get_property_value_length(reply) >= static_cast<int>(sizeof(xcb_window_t)))
    window = *static_cast<const xcb_window_t*>(xcb_get_property_value(reply));
  std::free(reply);
  return window;
}

xcb_window_t inputFocus(xcb_connection_t* c) {
  xcb_get_input_focus_reply_t* reply = xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr);
  const xcb_window_t window = reply ? reply->focus : static_cast<xcb_window_t>(XCB_WINDOW_NONE);
  std::free(reply);
  return window;
}

bool viewable(xcb_connection_t* c, xcb_window_t window) {
  xcb_get_window_attributes_reply_t* reply =
      xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, window), nullptr);
  // A window that no longer exists gives no reply and counts as not shown.
  const bool shown = reply && reply->map_state == XCB_MAP_STATE_VIEWABLE;
  std::free(reply);
  return shown;
}

bool ownWindow(xcb_window_t window) {
  const auto windows = QApplication::topLevelWidgets();
  for (const QWidget* widget : windows) {
    // Checking the created flag first keeps winId() from making a native window for a widget that
    // has none yet.
    if (widget->testAttribute(Qt::WA_WState_Created) && static_cast<xcb_window_t>(widget->winId()) == window)
      return true;
  }
  return false;
}

} // namespace

KeyboardReturn::KeyboardReturn() {
  xcb_connection_t* c = toolkitX11Connection();
  if (!c) return;
  const xcb_setup_t* setup = xcb_get_setup(c);
  const xcb_screen_iterator_t screens = xcb_setup_roots_iterator(setup);
  if (!screens.rem) return;
  x11_ = true;
  root_ = screens.data->root;
  activeWindowAtom_ = atomNamed(c, "_NET_ACTIVE_WINDOW");
  // Hear the root window's property changes, keeping what the toolkit hears.
  xcb_get_window_attributes_reply_t* attributes =
      xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, root_), nullptr);
  const std::uint32_t mask = (attributes ? attributes->your_event_mask : 0) | XCB_EVENT_MASK_PROPERTY_CHANGE;
  std::free(attributes);
  xcb_change_window_attributes(c, root_, XCB_CW_EVENT_MASK, &mask);
  xcb_flush(c);
  // This gives giveBack a window to return to even before the first change is seen.
  remember(activeWindow(c, root_, activeWindowAtom_));
  QCoreApplication::instance()->installNativeEventFilter(this);
}

KeyboardReturn::~KeyboardReturn() {
  if (x11_ && QCoreApplication::instance()) QCoreApplication::instance()->removeNativeEventFilter(this);
}

void KeyboardReturn::remember(std::uint32_t owner) {
  // Skipping the root and the bar's own windows keeps previousOwner_ on the last outside window
  // while the bar is active.
  if (owner == XCB_WINDOW_NONE || owner == root_ || ownWindow(owner)) return;
  previousOwner_ = owner;
}

void KeyboardReturn::rememberCurrentOwner() {
  xcb_connection_t* c = x11_ ? toolkitX11Connection() : nullptr;
  if (!c) return;
  const xcb_window_t active = activeWindow(c, root_, activeWindowAtom_);
  // Without a window manager the active window is unset, so the X input focus is asked instead.
  remember(active != XCB_WINDOW_NONE ? active : inputFocus(c));
}

bool KeyboardReturn::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
  if (eventType != "xcb_generic_event_t") return false;
  const auto* event = static_cast<const xcb_generic_event_t*>(message);
  // Masking off the high bit also accepts notices that arrive through SendEvent.
  if ((event->response_type & 0x7F) != XCB_PROPERTY_NOTIFY) return false;
  const auto* notice = static_cast<const xcb_property_notify_event_t*>(message);
  if (notice->window != root_ || notice->atom != activeWindowAtom_) return false;
  if (xcb_connection_t* c = toolkitX11Connection()) remember(activeWindow(c, root_, activeWindowAtom_));
  // Always false, so the toolkit still handles every event it sees.
  return false;
}

void KeyboardReturn::giveBack(QWidget& window) {
  // The toolkit's focus leaves the window's controls even where there is no
  // X server to ask (offscreen): nothing in the window takes keys.
  if (QWidget* focused = window.focusWidget()) focused->clearFocus();
  xcb_connection_t* c = x11_ ? toolkitX11Connection() : nullptr;
  if (!c || !window.testAttribute(Qt::WA_WState_Created)) return;
  const xcb_window_t focus = inputFocus(c);
  // A hidden window's focus has gone back to the root, or to nothing.
  const bool held =
      ownWindow(focus) || focus == root_ || focus == XCB_WINDOW_NONE || focus == XCB_INPUT_FOCUS_POINTER_ROOT;
  // Focus on another client's window means the user has moved on, and it is left there.
  if (!held) return;
  // A remembered window that has since been unmapped or destroyed gives way to the root.
  const xcb_window_t owner = previousOwner_ != 0 && viewable(c, previousOwner_) ? previousOwner_ : root_;
  // A window manager is taken to be running when it publishes an active window on the root.
  const bool managed = activeWindow(c, root_, activeWindowAtom_) != XCB_WINDOW_NONE;
  if (owner != root_ && managed) {
    // As a pager asks for it: the user's own choice of window.
    xcb_client_message_event_t request{};
    request.response_type = XCB_CLIENT_MESSAGE;
    request.format = 32;
    request.window = owner;
    request.type = activeWindowAtom_;
    request.data.data32[0] = 2;
    request.data.data32[1] = XCB_CURRENT_TIME;
    // Sent to the root with the redirect mask so that the window manager, which selects it there,
    // receives the request.
    xcb_send_event(c, 0, root_, XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                   reinterpret_cast<const char*>(&request));
  } else {
    xcb_set_input_focus(c, XCB_INPUT_FOCUS_POINTER_ROOT,
                        owner == root_ ? static_cast<xcb_window_t>(XCB_INPUT_FOCUS_POINTER_ROOT) : owner,
                        XCB_CURRENT_TIME);
  }
  // Flushed so the requests reach the server before control goes back to the event loop.
  xcb_flush(c);
}

} // namespace qb
