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
  ServiceResult result;
};

} // namespace

UdisksEjector::UdisksEjector(PosixDrives& drives, std::string systemBusAddress)
    : drives_(drives), systemBusAddress_(std::move(systemBusAddress)) {}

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
    std::thread([outcome, turn = turn_, address = systemBusAddress_, name = device->name] {
      ServiceResult result;
      {
        const std::lock_guard oneAtATime(*turn);
        result = ejectThroughUdisks(address, name, kStepTime);
      }
      const std::lock_guard lock(outcome->mutex);
      outcome->result = std::move(result);
      outcome->finished = true;
      outcome->ready.notify_all();
    }).detach();
  } catch (const std::system_error& error) {
    return ServiceResult::refusedFor(error.what());
  }
  std::unique_lock lock(outcome->mutex);
  if (!outcome->ready.wait_for(lock, kAnswerTime, [&] { return outcome->finished; }))
    return ServiceResult::done();
  return outcome->result;
}

} // namespace qb
