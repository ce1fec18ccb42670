#pragma once
// The notification-area icon. Clicks on it reach the owner form's
// Form_MouseMove with the mouse message in X, as the program expects:
// 0x201 left press, 0x202 left release, 0x203 double click, 0x205 right
// release; moves and other buttons are no message of the program's.

#include <windows.h>

#include <shellapi.h>

#include <functional>
#include <map>
#include <string>
#include <utility>

#include "platform/services.h"
#include "platform/win32/on_demand.h"
#include "platform/win32/program_icon.h"

namespace qb {

class Win32Tray final : public Tray {
public:
  // How the notification area is asked: Shell_NotifyIconW, or a stand-in in
  // tests.
  using NotifyCall = std::function<BOOL(DWORD message, NOTIFYICONDATAW* data)>;
  explicit Win32Tray(NotifyCall notify = onDemand::Shell_NotifyIconW);
  ~Win32Tray() override;
  Win32Tray(const Win32Tray&) = delete;
  Win32Tray& operator=(const Win32Tray&) = delete;

  // Once `ended` answers true, clicks reach no handler.
  void setEndedQuery(std::function<bool()> ended) { ended_ = std::move(ended); }

  // Icons added from now on wait until release(): the program holds them
  // back until its main window is on the screen.
  void holdBack() { held_ = true; }
  void release();

  // Without a notification area that answers, the icon waits and nothing
  // fails: it comes when the taskbar says it was created (at log-in after
  // the bar, or after a restart of the shell); nothing looks in between.
  void add(Form& owner, int id, int flags, int callbackMessage, const std::string& tip) override;
  void remove(Form& owner, int id, int flags, int callbackMessage, const std::string& tip) override;

  // The hidden window the notification area talks to, made when first
  // needed (an icon shown, or a test asking); and, for tests, the id of the
  // icon of (owner, id) with it (0 when it has none) and whether it shows.
  HWND window();
  UINT iconId(const Form& owner, int id) const;
  bool shown(const Form& owner, int id) const;
  // The message the icons call back with.
  static constexpr UINT kCallbackMessage = WM_APP + 0x51;

private:
  struct Icon {
    Form* owner;
    UINT id; // with the notification area
    std::string tip;
    bool shown = false;
  };
  using Key = std::pair<const Form*, int>;

  static LRESULT CALLBACK windowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT handle(UINT message, WPARAM wParam, LPARAM lParam);
  // Asks the notification area for the icon; marks it shown if one answered.
  void show(Icon& icon);
  // Shows the icons that wait; those the notification area refuses wait
  // for the taskbar's next creation.
  void showWaiting();
  void clicked(UINT id, UINT mouseMessage);

  NotifyCall notify_;
  HWND window_ = nullptr;
  UINT taskbarCreated_ = 0;
  ProgramIcons programIcons_;
  HICON image_ = nullptr;
  std::function<bool()> ended_;
  bool held_ = false;
  UINT nextId_ = 1;
  std::map<Key, Icon> icons_;
};

} // namespace qb
