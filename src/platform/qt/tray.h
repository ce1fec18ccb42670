#pragma once
// The notification-area icon. Its activations reach the owner form's
// Form_MouseMove with the mouse message in X, as the program expects:
// 0x202 left release, 0x205 right release, 0x203 double click; a middle
// click is none.

#include <QSystemTrayIcon>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/qt/tray_arrival.h"
#include "platform/services.h"

namespace qb {

// The mouse message a notification-area activation stands for; 0 for none.
int trayMouseMessage(QSystemTrayIcon::ActivationReason reason);

class QtTray final : public Tray {
public:
  QtTray();
  ~QtTray() override;
  QtTray(const QtTray&) = delete;
  QtTray& operator=(const QtTray&) = delete;

  // Once `ended` answers true, activations reach no handler.
  void setEndedQuery(std::function<bool()> ended) { ended_ = std::move(ended); }

  // Icons added from now on wait until release(): the program holds them
  // back until its main window is on the screen, as reaching the
  // notification area takes time that the first paint need not wait for.
  void holdBack() { held_ = true; }
  void release();

  // Without a notification area there is no icon yet, and nothing fails:
  // the icon comes as soon as one appears, as when the bar starts before the
  // panel at log-in.
  void add(Form& owner, int id, int flags, int callbackMessage, const std::string& tip) override;
  void remove(Form& owner, int id, int flags, int callbackMessage, const std::string& tip) override;

  // The icon of (owner, id), null when there is none; for tests.
  QSystemTrayIcon* icon(const Form& owner, int id) const;
  // Delivers an activation as the notification area would.
  void activate(const Form& owner, int id, int message);

private:
  using Key = std::pair<const Form*, int>;
  void show(Form& owner, int id, const std::string& tip);
  void showWaiting();

  std::function<bool()> ended_;
  bool held_ = false;
  // Icons held back, or asked for while there was no notification area:
  // owner and tip.
  std::map<Key, std::pair<Form*, std::string>> waiting_;
  // Watches for a notification area while an icon waits for one.
  std::unique_ptr<TrayArrivalWatch> arrival_;
  std::map<Key, std::pair<Form*, std::unique_ptr<QSystemTrayIcon>>> icons_;
};

} // namespace qb
