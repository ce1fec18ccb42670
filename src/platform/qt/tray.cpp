/*
 * Keeps one notification-area icon per (owner form, id) pair and routes its clicks back to that
 * form. add either shows the icon at once or parks the request in waiting_ while icons are held
 * back or while no notification area exists. release replays the held requests through add, and on
 * X11 a TrayArrivalWatch calls showWaiting when an area appears. Each activation is mapped by
 * trayMouseMessage and delivered through activate to the form's Form_MouseMove handler.
 */
#include "platform/qt/tray.h"

#include <QApplication>
#include <QSystemTrayIcon>

#include "platform/qt/app_icon.h"
#include "platform/qt/units.h"

namespace qb {

namespace {

constexpr int kLeftButtonUp = 0x202;
constexpr int kLeftDoubleClick = 0x203;
constexpr int kRightButtonUp = 0x205;

} // namespace

// Qt reports a single click as Trigger and a context-menu request as Context; a middle click falls
// to the default and yields 0, which the connection in show never delivers.
int trayMouseMessage(QSystemTrayIcon::ActivationReason reason) {
  switch (reason) {
  case QSystemTrayIcon::Trigger:
    return kLeftButtonUp;
  case QSystemTrayIcon::Context:
    return kRightButtonUp;
  case QSystemTrayIcon::DoubleClick:
    return kLeftDoubleClick;
  default: // the middle button, and anything else, is no message of the program's
    return 0;
  }
}

QtTray::QtTray() = default;

QtTray::~QtTray() = default;

// held_ is cleared first so that add shows or parks each request by availability instead of
// holding it again. The map is swapped out because add may write new entries into waiting_.
void QtTray::release() {
  held_ = false;
  auto waiting = std::exchange(waiting_, {});
  for (auto& [key, request] : waiting) add(*request.first, key.second, 0, 0, request.second);
}

void QtTray::add(Form& owner, int id, int, int, const std::string& tip) {
  const Key key(&owner, id);
  // A pair already shown is left alone; a pair already waiting is overwritten, so the latest tip
  // wins.
  if (icons_.count(key)) return;
  if (held_) {
    waiting_[key] = std::make_pair(&owner, tip);
    return;
  }
  if (QSystemTrayIcon::isSystemTrayAvailable()) {
    show(owner, id, tip);
    return;
  }
  waiting_[key] = std::make_pair(&owner, tip);
  // One watch serves every waiting icon.
  if (arrival_) return;
  // onX11 gives null without an X display; arrival_ then stays empty, so the next add that finds
  // no area tries again.
  arrival_ = TrayArrivalWatch::onX11([this] { showWaiting(); });
  // One that came up before the watch began sent its message unseen.
  showWaiting();
}

// While no area exists this does nothing and the watch keeps running; once one exists the watch
// ends and every waiting request is shown.
void QtTray::showWaiting() {
  if (!QSystemTrayIcon::isSystemTrayAvailable()) return;
  // Ending the watch from inside its own callback is allowed, because the watch calls a copy of
  // that callback.
  arrival_.reset();
  auto waiting = std::move(waiting_);
  // A moved-from map is left in an unspecified state, so it is cleared explicitly.
  waiting_.clear();
  for (auto& [key, request] : waiting) show(*request.first, key.second, request.second);
}

void QtTray::show(Form& owner, int id, const std::string& tip) {
  const Key key(&owner, id);
  QIcon image = QApplication::windowIcon();
  if (image.isNull()) image = applicationIcon();
  auto icon = std::make_unique<QSystemTrayIcon>(image);
  icon->setToolTip(fromBytes(tip));
  // The lambda captures the key, not the icon, and activate looks the pair up again, so an
  // activation after remove finds nothing; the icon is the context object, so the connection ends
  // with it.
  QObject::connect(icon.get(), &QSystemTrayIcon::activated, icon.get(),
                   [this, key](QSystemTrayIcon::ActivationReason reason) {
                     if (const int message = trayMouseMessage(reason))
                       activate(*key.first, key.second, message);
                   });
  icon->show();
  icons_[key] = std::make_pair(&owner, std::move(icon));
}

void QtTray::remove(Form& owner, int id, int, int, const std::string&) {
  waiting_.erase(Key(&owner, id));
  // The watch ends once nothing waits for an area.
  if (waiting_.empty()) arrival_.reset();
  const auto it = icons_.find(Key(&owner, id));
  if (it == icons_.end()) return;
  it->second.second->hide();
  // The icon may be removed from inside its own activation.
  it->second.second.release()->deleteLater();
  icons_.erase(it);
}

QSystemTrayIcon* QtTray::icon(const Form& owner, int id) const {
  const auto it = icons_.find(std::make_pair(&owner, id));
  return it == icons_.end() ? nullptr : it->second.second.get();
}

void QtTray::activate(const Form& owner, int id, int message) {
  // The ended query is optional; without one every activation is delivered.
  if (ended_ && ended_()) return;
  const auto it = icons_.find(std::make_pair(&owner, id));
  if (it == icons_.end()) return;
  Form& form = *it->second.first;
  EventArgs args;
  args.x = message;
  form.raise("Form_MouseMove", args);
}

} // namespace qb
