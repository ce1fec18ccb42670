#pragma once
// Ejecting a drive's medium through udisks2 (see udisks_eject.h), on a
// thread of its own, so that a slow or silent service never holds the bar
// for longer than a short wait.

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "platform/posix/drives.h"
#include "platform/services.h"

namespace qb {

class UdisksEjector : public Ejector {
public:
  // How long the bar waits for an eject's outcome; the eject goes on after.
  static constexpr std::chrono::milliseconds kAnswerTime{3000};
  // How long one call to udisks2 may take: unmounting a slow stick writes
  // out what is left in the cache.
  static constexpr std::chrono::milliseconds kStepTime{120000};

  // Letters are the ones `drives` gave; an empty address means the host's
  // system bus.
  explicit UdisksEjector(PosixDrives& drives, std::string systemBusAddress = {});
  // No late refusal is handed on once the ejector is gone.
  ~UdisksEjector() override;
  UdisksEjector(const UdisksEjector&) = delete;
  UdisksEjector& operator=(const UdisksEjector&) = delete;

  // A refusal (a file system still in use, a volume that will not lock, no
  // udisks2) says why in udisks2's words. A letter that names no drive has
  // nothing to eject.
  ServiceResult eject(int number, int code) override;

  // An eject still under way when eject() returned may be refused later (a
  // file system busy after another was written out): `report` gets the
  // drive's upper-case letter and the refusal, on the eject's own thread.
  using LateRefusal = std::function<void(char letter, const ServiceResult& result)>;
  void whenRefusedLate(LateRefusal report);
  // The language the bar's own refusals are in; English until set.
  // udisks2's refusals stay in its own words.
  void setCatalog(const Catalog& catalog) { catalog_ = &catalog; }

private:
  struct LateRefusals {
    std::mutex mutex;
    LateRefusal report;
  };

  PosixDrives& drives_;
  std::string systemBusAddress_;
  const Catalog* catalog_ = &EnglishCatalog::instance();
  // Ejects run one after another, never two at once.
  std::shared_ptr<std::mutex> turn_ = std::make_shared<std::mutex>();
  std::shared_ptr<LateRefusals> lateRefusals_ = std::make_shared<LateRefusals>();
};

} // namespace qb
