#pragma once
// Startup notices on an X11 desktop: each is sent to the root window as
// _NET_STARTUP_INFO client messages from a window of the bar, so that the
// desktop shows the program starting and lets its first window take the
// focus of the click that started it. Under Wayland there is none: Qt gives
// no activation token to hand on.

#include <QObject>

#include <cstdint>
#include <memory>

#include "platform/posix/startup_notice.h"

struct xcb_connection_t;

namespace qb {

class X11StartupNotifier : public QObject, public StartupNotifier {
public:
  // None when the bar does not run on X11.
  static std::unique_ptr<X11StartupNotifier> onX11();
  ~X11StartupNotifier() override;

  // The X server time of the last click or key press; 0 after a drop from
  // another program, whose time Qt does not pass on.
  std::uint32_t inputTime() override { return inputTime_; }
  // The message names the screen and, where the window manager says it,
  // the current desktop.
  void begin(const std::string& id, const StartupFields& fields) override;
  void cancel(const std::string& id) override;

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  X11StartupNotifier(xcb_connection_t* connection, int screen);
  void prepare();
  std::uint32_t atom(const char* name) const;
  std::string currentDesktop() const;
  void send(const std::string& message);

  xcb_connection_t* connection_;
  int screen_;
  std::uint32_t root_ = 0;
  std::uint32_t window_ = 0;
  std::uint32_t beginAtom_ = 0;
  std::uint32_t moreAtom_ = 0;
  std::uint32_t desktopAtom_ = 0;
  std::uint32_t inputTime_ = 0;
};

} // namespace qb
