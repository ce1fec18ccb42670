#pragma once
// Log-off, restart and shut-down requests over D-Bus, made through the
// desktop's session manager (GNOME's, Plasma's or Xfce's), so that every
// program hears that the session ends and may save its work; through
// systemd-logind only when no session manager is there.

#include <chrono>

#include "platform/posix/bus.h"
#include "platform/services.h"

namespace qb {

class LogindSession : public Session {
public:
  // How long a request waits, in all, for the services to answer. A
  // session manager that has not refused by then is taken to be ending the
  // session: some answer only once it has ended.
  static constexpr std::chrono::milliseconds kAnswerTime{3000};

  explicit LogindSession(BusAddresses buses = {});

  // The NT family, so the program takes its privilege path.
  std::uint32_t version() override;
  // Flags: 0 log off, 1 or 8 power off, 2 reboot, +4 force. A refusal
  // carries the service's own words.
  ServiceResult exitWindows(std::uint32_t flags, std::uint32_t reserved) override;
  // Linux has no token privilege to enable: polkit decides when logind is
  // asked, so every step succeeds and there is no error value to clear.
  std::uint32_t privilegeStep(PrivilegeStep step) override;
  void clearLastError() override;
  // The language the bar's own refusals are in; English until set. The
  // services' refusals stay in their own words.
  void setCatalog(const Catalog& catalog) { catalog_ = &catalog; }

private:
  BusAddresses buses_;
  const Catalog* catalog_ = &EnglishCatalog::instance();
};

} // namespace qb
