#pragma once
// frmTray: the hidden form that owns the notification-area icon and brings
// the bar back when the icon is clicked.

#include <array>

#include "platform/forms.h"

namespace qb {

class Module1;

// The notification-area record the icon is added and removed with.
struct TrayIconData {
  static constexpr int kTipLength = 64;
  int uID = 0;
  int uFlags = 0;
  int uCallbackMessage = 0;
  // A fixed-length field: the tip, one NUL, spaces to the end.
  std::array<char, kTipLength> szTip{};

  // The tip as the notification area shows it: up to the NUL.
  std::string tip() const;
};

class frmTray : public Form {
public:
  frmTray(Module1& module, Forms& forms);

  void Form_Load();
  void Form_Unload();
  // The notification area's callback: the mouse message arrives in X.
  void Form_MouseMove(int Button, int Shift, double X, double Y);

  void TrayAdd();
  void TrayRemove();
  // What a left click on the icon does; another copy of the program being
  // started asks for the same, so a bar without an icon can still be found.
  void BringBack();

  const TrayIconData& iconData() const { return TrayIconData_; }
  bool TrayBusy() const { return TrayBusy_; }

protected:
  void design() override;

private:
  // The steps of a left (false) or right (true) click on the icon.
  void ClickSteps(bool rightClick);

  Module1& m;
  TrayIconData TrayIconData_;
  // Keeps further messages out while a restore yields to the message loop.
  bool TrayBusy_ = false;
};

} // namespace qb
