#include "platform/posix/ejector.h"

#include <condition_variable>
#include <system_error>
#include <thread>
#include <utility>

#include "platform/posix/udisks_eject.h"

namespace qb {
namespace {

// An eject's outcome, shared by the thread that does it and the one that
// waits for it, whichever ends last.
struct Outcome {
  std::mutex mutex;
  std::condition_variable ready;
  bool finished = false;
  bool abandoned = false; // nobody waits for it any more
  ServiceResult result;
};

} // namespace

UdisksEjector::UdisksEjector(PosixDrives& drives, std::string systemBusAddress)
    : drives_(drives), systemBusAddress_(std::move(systemBusAddress)) {}

UdisksEjector::~UdisksEjector() {
  whenRefusedLate(nullptr);
}

void UdisksEjector::whenRefusedLate(LateRefusal report) {
  const std::lock_guard lock(lateRefusals_->mutex);
  lateRefusals_->report = std::move(report);
}

ServiceResult UdisksEjector::eject(int number, int code) {
  // The letter's code names the drive; the number (A = 1) stands in when
  // the code is not a letter.
  char letter = 0;
  if ((code >= 'A' && code <= 'Z') || (code >= 'a' && code <= 'z'))
    letter = static_cast<char>(code);
  else if (number >= 1 && number <= 26)
    letter = static_cast<char>('a' + number - 1);
  const std::optional<BlockDevice> device = letter ? drives_.deviceFor(letter) : std::nullopt;
  if (!device) return ServiceResult::done();

  auto outcome = std::make_shared<Outcome>();
  try {
    std::thread([outcome, turn = turn_, late = lateRefusals_, address = systemBusAddress_,
                 name = device->name, refusals = udisksRefusalsIn(*catalog_),
                 upper = static_cast<char>(device->letter - 'a' + 'A')] {
      ServiceResult result;
      {
        const std::lock_guard oneAtATime(*turn);
        result = ejectThroughUdisks(address, name, kStepTime, refusals);
      }
      bool abandoned = false;
      {
        const std::lock_guard lock(outcome->mutex);
        outcome->result = result;
        outcome->finished = true;
        abandoned = outcome->abandoned;
        outcome->ready.notify_all();
      }
      if (!abandoned || !result.refused) return;
      const std::lock_guard lock(late->mutex);
      if (late->report) late->report(upper, result);
    }).detach();
  } catch (const std::system_error& error) {
    return ServiceResult::refusedFor(error.what());
  }
  std::unique_lock lock(outcome->mutex);
  if (!outcome->ready.wait_for(lock, kAnswerTime, [&] { return outcome->finished; })) {
    outcome->abandoned = true;
    return ServiceResult::done();
  }
  return outcome->result;
}

} // namespace qb
