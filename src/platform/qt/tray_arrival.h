#pragma once
// Tells when a notification area comes up on the X display. Its manager
// takes the selection _NET_SYSTEM_TRAY_S<screen> and then says so with a
// MANAGER client message to the root window, which the toolkit listens on
// already: the bar waits for that message instead of asking the X server
// again and again.

#include <xcb/xcb.h>

#include <QAbstractNativeEventFilter>
#include <QObject>
#include <functional>
#include <memory>

namespace qb {

class TrayArrivalWatch final : public QAbstractNativeEventFilter {
public:
  // Null where the toolkit has no X display (offscreen, Wayland): there no
  // notification area of this kind can come.
  static std::unique_ptr<TrayArrivalWatch> onX11(std::function<void()> arrived);
  ~TrayArrivalWatch() override;
  TrayArrivalWatch(const TrayArrivalWatch&) = delete;
  TrayArrivalWatch& operator=(const TrayArrivalWatch&) = delete;

  bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

private:
  TrayArrivalWatch(xcb_atom_t manager, xcb_atom_t selection, std::function<void()> arrived);

  xcb_atom_t manager_;
  xcb_atom_t selection_;
  std::function<void()> arrived_;
  // Ends a call not yet made when the watch goes.
  QObject calls_;
};

} // namespace qb
