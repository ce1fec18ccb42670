// The notification-area icon speaks to its owner in mouse messages.

#include <QSystemTrayIcon>
#include <gtest/gtest.h>

#include "platform/qt/tray.h"
#include "probe_form.h"

namespace qb {
namespace {

// Only the three reasons listed with a message number get one; middle clicks and unknown
// activations map to 0.
TEST(QtTray, ActivationsAreTheMouseMessagesTheProgramReads) {
  struct Case {
    QSystemTrayIcon::ActivationReason reason;
    int message;
  };
  for (const Case& c : {Case{QSystemTrayIcon::Trigger, 0x202}, Case{QSystemTrayIcon::Context, 0x205},
                        Case{QSystemTrayIcon::DoubleClick, 0x203}, Case{QSystemTrayIcon::MiddleClick, 0},
                        Case{QSystemTrayIcon::Unknown, 0}}) {
    EXPECT_EQ(trayMouseMessage(c.reason), c.message) << c.reason;
  }
}

TEST(QtTray, WithoutANotificationAreaThereIsNoIconAndNoFault) {
  // Runs only on a display without a notification area, where adding an icon must quietly produce
  // none.
  if (QSystemTrayIcon::isSystemTrayAvailable()) GTEST_SKIP() << "this display has a notification area";
  Forms forms;
  testing::ProbeForm owner(forms);
  owner.Load();
  QtTray tray;
  tray.add(owner, 1, 7, 0x200, "Ostra Quillbay");
  EXPECT_EQ(tray.icon(owner, 1), nullptr);
  // Activating and removing the icon that never came into being must neither reach the owner as an
  // event nor fail.
  tray.activate(owner, 1, 0x202);
  EXPECT_TRUE(owner.events.empty());
  tray.remove(owner, 1, 7, 0x200, "Ostra Quillbay");
}

} // namespace
} // namespace qb
