// The system buttons: log off, restart and shut down at once, without
// asking, after the same clean-up steps.

#include "bar/form1.h"
#include "platform/values.h"
#include "settings/module1.h"

namespace qb {

namespace {

// ExitWindowsEx flags.
constexpr std::uint32_t kLogoff = 0;
constexpr std::uint32_t kShutdown = 1;
constexpr std::uint32_t kReboot = 2;
constexpr std::uint32_t kForce = 4;
// The reserved argument.
constexpr std::uint32_t kReserved = 0xFFFFFFFFu;

} // namespace

void Form1::registerSystemHandlers() {
  on("buttonLogoff_Click", [this] { buttonLogoff_Click(); });
  on("buttonRestart_Click", [this] { buttonRestart_Click(); });
  on("buttonShutdown_Click", [this] { buttonShutdown_Click(); });
}

void Form1::buttonLogoff_Click() {
  SystemButtonClick(&Form1::ExitLogoff);
}

void Form1::buttonRestart_Click() {
  SystemButtonClick(&Form1::ExitRestart);
}

void Form1::buttonShutdown_Click() {
  SystemButtonClick(&Form1::ExitShutdown);
}

void Form1::SystemButtonClick(void (Form1::*exitProcedure)()) {
  if (m.ShadeBusy != 0) return;
  m.PlaySoundCue("bleep", false);
  if (m.EjectAll != 0) m.EjectAllDrives();
  if (m.EnableHide != 0) {
    setVisible(false);
    ReleaseFocus();
  }
  // A toggle: a bar that is already shaded is restored.
  if (m.EnableShade != 0) m.ShadeToggle();
  hider().SetFocus();
  (this->*exitProcedure)();
}

// A refused request leaves the bar running and says why, in the words of
// the service that refused.
void Form1::ExitLogoff() {
  m.DeleteTempFiles();
  TellRefusal(m.tr("The log-off was refused: %s"),
              m.platform.session.exitWindows(kLogoff + kForce, kReserved));
}

void Form1::ExitRestart() {
  m.DeleteTempFiles();
  if (IsNT == 1) EnableShutdownPrivilege();
  TellRefusal(m.tr("The restart was refused: %s"), m.platform.session.exitWindows(kReboot, kReserved));
}

void Form1::ExitShutdown() {
  m.DeleteTempFiles();
  if (IsNT == 1) EnableShutdownPrivilege();
  TellRefusal(m.tr("The shut-down was refused: %s"),
              m.platform.session.exitWindows(kShutdown + kForce, kReserved));
}

void Form1::TellRefusal(const std::string& request, const ServiceResult& result) {
  if (result.refused)
    m.platform.dialogs.messageBox(withArguments(request, {result.reason}), MessageStyle::Ok, m.AppTitle);
}

void Form1::EnableShutdownPrivilege() {
  using Step = Session::PrivilegeStep;
  struct Check {
    Step step;
    const char* name;
  };
  // The last-error value is cleared once, before the first step, so an error
  // left by one step is reported again by every later check.
  m.platform.session.clearLastError();
  for (const Check& check : {Check{Step::GetCurrentProcess, "GetCurrentProcess"},
                             Check{Step::OpenProcessToken, "OpenProcessToken"},
                             Check{Step::LookupPrivilegeValue, "LookupPrivilegeValue"},
                             Check{Step::AdjustTokenPrivileges, "AdjustTokenPrivileges"}}) {
    if (const std::uint32_t error = m.platform.session.privilegeStep(check.step))
      m.platform.dialogs.messageBox(std::string(check.name) + " error==" + std::to_string(error),
                                    MessageStyle::Ok, m.AppTitle);
  }
}

} // namespace qb
