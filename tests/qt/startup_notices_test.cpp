// Startup notices as the desktop receives them on a real X server (run by
// tools/with-window-manager.sh; skipped elsewhere): client messages on the
// root window, read back through a connection of the test's own.

#include "platform/qt/startup_notices.h"

#include <xcb/xcb.h>

#include <QDropEvent>
#include <QGuiApplication>
#include <QMimeData>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace qb {
namespace {

using namespace std::chrono_literals;

// Each test gets its own X connection, `watcher`, apart from Qt's. It subscribes to property
// changes on the root window of its default screen and creates the notifier under test. The
// notifier is then driven, and what the root window received is read back through `messages()`.
class StartupNoticesOnX11 : public ::testing::Test {
protected:
  void SetUp() override {
    // The notifier and these checks need Qt on its xcb platform; on any other platform the test is
    // skipped before a connection is opened.
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
      GTEST_SKIP() << "needs an X server: tools/with-window-manager.sh";
    // A null display name makes xcb read DISPLAY; `screen` receives the default screen's number,
    // which picks the root here and is expected in the notice's SCREEN field.
    watcher = xcb_connect(nullptr, &screen);
    ASSERT_EQ(xcb_connection_has_error(watcher), 0);
    xcb_screen_iterator_t roots = xcb_setup_roots_iterator(xcb_get_setup(watcher));
    // The roots iterator starts at screen 0, so it is stepped `screen` times to reach the default
    // screen's root.
    for (int i = 0; i < screen; ++i) xcb_screen_next(&roots);
    root = roots.data->root;
    // The desktop hears startup messages by watching the root window's
    // properties.
    const std::uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_change_window_attributes(watcher, root, XCB_CW_EVENT_MASK, &mask);
    // Waiting for a reply forces a round trip, so the server has applied the new event mask before
    // the notifier sends anything; without it the first messages could go unseen.
    std::free(xcb_get_input_focus_reply(watcher, xcb_get_input_focus(watcher), nullptr));
    notifier = X11StartupNotifier::onX11();
    ASSERT_NE(notifier, nullptr);
  }

  void TearDown() override {
    // `watcher` stays null when SetUp skipped before connecting.
    if (watcher != nullptr) xcb_disconnect(watcher);
  }

  std::uint32_t atom(const char* name) {
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        watcher, xcb_intern_atom(watcher, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr);
    // A failed request yields atom 0, which matches no message type.
    const std::uint32_t value = reply != nullptr ? reply->atom : 0;
    std::free(reply);
    return value;
  }

  // The next `count` whole messages the root window receives, joined from
  // their pieces by the window that sent them.
  std::vector<std::string> messages(std::size_t count) {
    const std::uint32_t begin = atom("_NET_STARTUP_INFO_BEGIN");
    const std::uint32_t more = atom("_NET_STARTUP_INFO");
    // Pieces are collected per sending window, so messages from different windows can interleave
    // without mixing; a BEGIN piece starts that window's text afresh.
    std::map<std::uint32_t, std::string> open;
    std::vector<std::string> whole;
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    // Gives up after 5 seconds and returns however many messages were whole by then, so a caller
    // checks the size.
    while (whole.size() < count && std::chrono::steady_clock::now() < deadline) {
      xcb_generic_event_t* event = xcb_poll_for_event(watcher);
      if (event == nullptr) {
        std::this_thread::sleep_for(10ms);
        continue;
      }
      // The top bit marks an event delivered by SendEvent, as these messages are; masking it lets
      // the type compare.
      if ((event->response_type & 0x7f) == XCB_CLIENT_MESSAGE) {
        const auto* message = reinterpret_cast<xcb_client_message_event_t*>(event);
        EXPECT_EQ(message->format, 8);
        EXPECT_NE(message->window, root) << "sent from a window of the bar";
        if (message->type == begin) open[message->window].clear();
        if (message->type == begin || message->type == more) {
          std::string& text = open[message->window];
          const char* bytes = reinterpret_cast<const char*>(message->data.data8);
          // Each format-8 piece carries up to 20 bytes, NUL-padded; a piece with fewer than 20
          // text bytes ends the message. A 45-byte notice arrives as 20, 20 and 5 bytes and is
          // pushed on the third.
          const std::size_t length = strnlen(bytes, 20);
          text.append(bytes, length);
          if (length < 20) whole.push_back(std::move(text)), open.erase(message->window);
        }
      }
      // Every event returned by `xcb_poll_for_event` is heap-allocated and must be freed, whatever
      // its type.
      std::free(event);
    }
    return whole;
  }

  xcb_connection_t* watcher = nullptr;
  int screen = 0;
  xcb_window_t root = 0;
  std::unique_ptr<X11StartupNotifier> notifier;
};

TEST_F(StartupNoticesOnX11, ANoticeAndItsCancelReachTheRootWindowWhole) {
  const std::string id = "quillbay-1-1_TIME0";
  notifier->begin(id, {{"NAME", "Text Editor"}, {"ICON", "say \"hi\" \\ there"}, {"BIN", "editor"}});
  notifier->cancel(id);
  const std::vector<std::string> got = messages(2);
  ASSERT_EQ(got.size(), 2u);
  // Only the start and the end of the notice are checked; whatever the notifier writes between
  // SCREEN and the given fields may vary.
  const std::string opening = "new: ID=" + id + " SCREEN=" + std::to_string(screen) + " ";
  EXPECT_EQ(got[0].rfind(opening, 0), 0u) << got[0];
  // A value with a space or a quote is quoted, with its quotes and backslashes escaped by a
  // backslash; a plain value like `editor` is not quoted.
  const std::string fields = "NAME=\"Text Editor\" ICON=\"say \\\"hi\\\" \\\\ there\" BIN=editor";
  EXPECT_TRUE(got[0].ends_with(fields)) << got[0];
  EXPECT_EQ(got[1], "remove: ID=" + id);
}

// A button that takes the files dragged onto it.
class DropTarget : public QWidget {
protected:
  // Accepting the enter is what lets the later drop event be accepted too.
  void dragEnterEvent(QDragEnterEvent* event) override { event->acceptProposedAction(); }
  void dropEvent(QDropEvent* event) override { event->acceptProposedAction(); }
};

TEST_F(StartupNoticesOnX11, TheLastClickTimesTheStartAndADropLeavesItUnknown) {
  DropTarget button;
  button.resize(40, 20);
  button.setAcceptDrops(true);
  button.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&button));
  QTest::mouseClick(&button, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
  const std::uint32_t clicked = notifier->inputTime();
  EXPECT_NE(clicked, 0u);
  // The 50 ms delay makes the second click's server time strictly later than the first.
  QTest::mouseClick(&button, Qt::LeftButton, Qt::NoModifier, QPoint(6, 6), 50);
  EXPECT_GT(notifier->inputTime(), clicked);

  QMimeData files;
  // Both drag events are sent straight to the widget, with no data, and carry no server time;
  // after the drop the notifier reports the time as unknown (0).
  QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &files, Qt::NoButton, Qt::NoModifier);
  QCoreApplication::sendEvent(&button, &enter);
  QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &files, Qt::NoButton, Qt::NoModifier);
  QCoreApplication::sendEvent(&button, &drop);
  EXPECT_EQ(notifier->inputTime(), 0u);
}

} // namespace
} // namespace qb
