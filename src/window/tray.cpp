// The notification-area icon: added when frmTray loads, removed when it
// unloads; a left or right click on it brings the bar back.

#include <algorithm>

#include "bar/form1.h"
#include "platform/values.h"
#include "settings/module1.h"
#include "window/frmtray.h"

namespace qb {

namespace {

constexpr int kIconId = 1;
// NIF_MESSAGE + NIF_ICON + NIF_TIP
constexpr int kIconFlags = 7;
// The callback arrives as WM_MOUSEMOVE with the mouse message in X.
constexpr int kCallbackMessage = 0x200;
constexpr std::int32_t kLeftButtonUp = 0x202;
constexpr std::int32_t kRightButtonUp = 0x205;

// Clears a flag however the scope is left.
class Clearing {
public:
  explicit Clearing(bool& flag) : flag_(flag) {}
  Clearing(const Clearing&) = delete;
  Clearing& operator=(const Clearing&) = delete;
  ~Clearing() { flag_ = false; }

private:
  bool& flag_;
};

} // namespace

std::string TrayIconData::tip() const {
  const auto end = std::find(szTip.begin(), szTip.end(), '\0');
  return std::string(szTip.begin(), end);
}

frmTray::frmTray(Module1& module, Forms& forms) : Form(forms, "frmTray"), m(module) {
  on("Form_Load", [this] { Form_Load(); });
  on("Form_Unload", [this] { Form_Unload(); });
  on("Form_MouseMove", HandlerShape::Mouse, false,
     [this](const EventArgs& a) { Form_MouseMove(a.button, a.shift, a.x, a.y); });
}

void frmTray::design() {
  setBorder(Border::None);
  setShowInTaskbar(false);
  setScalePixels(true);
}

void frmTray::Form_Load() {
  TrayAdd();
}

void frmTray::Form_Unload() {
  TrayRemove();
}

void frmTray::TrayAdd() {
  TrayIconData_.uID = kIconId;
  TrayIconData_.uFlags = kIconFlags;
  TrayIconData_.uCallbackMessage = kCallbackMessage;
  TrayIconData_.szTip.fill(' ');
  const std::string tip = std::string(kAppTitle) + '\0';
  std::copy_n(tip.begin(), std::min(tip.size(), TrayIconData_.szTip.size()), TrayIconData_.szTip.begin());
  m.platform.tray.add(*this, TrayIconData_.uID, TrayIconData_.uFlags, TrayIconData_.uCallbackMessage,
                      TrayIconData_.tip());
}

void frmTray::TrayRemove() {
  m.platform.tray.remove(*this, TrayIconData_.uID, TrayIconData_.uFlags, TrayIconData_.uCallbackMessage,
                         TrayIconData_.tip());
}

void frmTray::Form_MouseMove(int, int, double X, double) {
  if (TrayBusy_) return;
  TrayBusy_ = true;
  const Clearing busy(TrayBusy_);
  switch (roundToInt32(X)) {
  case kLeftButtonUp:
    ClickSteps(false);
    break;
  case kRightButtonUp:
    ClickSteps(true);
    break;
  default: // presses, moves, double clicks, the middle button
    break;
  }
}

void frmTray::BringBack() {
  // Before start-up has loaded the icon the bar is about to be shown anyway.
  if (!Loaded() || TrayBusy_) return;
  TrayBusy_ = true;
  const Clearing busy(TrayBusy_);
  ClickSteps(false);
}

void frmTray::ClickSteps(bool rightClick) {
  Form1& bar = m.form1();
  if (!bar.Visible()) m.PlaySoundCue("bleep", false);
  bar.setWindowState(0);
  bar.Show();
  // The monitor the bar stands on; a shaded bar stands where it was shaded from.
  ScreenRect screen = bar.Screen();
  double width = bar.Width();
  if (bar.Top() < screen.Top || bar.Left() < screen.Left || screen.Right() - width < bar.Left()) {
    // Set first, so that a bar only off the screen also takes the restore path.
    m.WindowShade = 1;
    m.ShadeToggle();
    screen = bar.Screen();
    width = bar.Width();
    if (rightClick ? screen.Right() - width < bar.Left() : bar.Left() > screen.Right())
      bar.setLeft(screen.Right() - width);
    if (bar.Left() < screen.Left) bar.setLeft(screen.Left + 1);
  } else if (m.WindowShade != 0) {
    // Shaded, yet back on the screen (a layout put it at its saved place):
    // the shade ends where the bar stands, with its buttons enabled again.
    m.EndShadeInPlace();
    bar.ArrangeButtons();
  }
  m.WindowShade = 0;
}

} // namespace qb
