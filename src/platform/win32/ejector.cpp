/*
 * Ejects a removable volume through a VolumeControl, which SystemVolume backs with a handle to the
 * device "\\.\X:" and tests can replace. Win32Ejector::eject opens the volume, flushes it and
 * locks it. It then dismounts it, allows removal and ejects it, and unlocks and closes it on every
 * path after a successful open.
 */
#include "platform/win32/ejector.h"

#include <winioctl.h>

#include "platform/win32/files.h"
#include "platform/win32/handle.h"

namespace qb {

namespace {

constexpr int kLockAttempts = 10;
// A pause follows each failed attempt, so a busy volume gets about one second (10 × 100 ms) before
// the eject is refused.
constexpr DWORD kLockPause = 100; // ms between attempts: a closing file lets go soon

class SystemVolume : public VolumeControl {
public:
  bool open(char letter) override {
    const wchar_t name[] = {L'\\', L'\\', L'.', L'\\', static_cast<wchar_t>(letter), L':', L'\0'};
    handle_.reset(::CreateFileW(name, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                nullptr, OPEN_EXISTING, 0, nullptr));
    return handle_.valid();
  }
  bool flush() override { return ::FlushFileBuffers(handle_.get()) != 0; }
  bool control(DWORD code, const void* input, DWORD inputSize) override {
    DWORD returned = 0;
    return ::DeviceIoControl(handle_.get(), code, const_cast<void*>(input), inputSize, nullptr, 0, &returned,
                             nullptr) != 0;
  }
  void close() override { handle_.close(); }

private:
  Handle handle_;
};

} // namespace

std::unique_ptr<VolumeControl> systemVolumeControl() {
  return std::make_unique<SystemVolume>();
}

Win32Ejector::Win32Ejector(std::unique_ptr<VolumeControl> volume) : volume_(std::move(volume)) {}

ServiceResult Win32Ejector::eject(int number, int code) {
  // Lower-case letters become upper case, so 'e' and 'E' both name drive E; any other code passes
  // unchanged to the range check.
  const char letter = static_cast<char>(code >= 'a' && code <= 'z' ? code - 'a' + 'A' : code);
  if (number < 1 || number > 26 || letter < 'A' || letter > 'Z')
    return ServiceResult::refusedFor("there is no such drive");
  if (!volume_->open(letter)) return ServiceResult::refusedFor(systemMessage(::GetLastError()));
  // Whatever is still buffered reaches the medium before anything else.
  volume_->flush();
  bool locked = false;
  for (int attempt = 0; attempt < kLockAttempts && !locked; ++attempt) {
    locked = volume_->control(FSCTL_LOCK_VOLUME, nullptr, 0);
    if (!locked) ::Sleep(kLockPause);
  }
  if (!locked) {
    volume_->close();
    return ServiceResult::refusedFor("a file on it is open. Close the programs that use it, then try again.");
  }
  PREVENT_MEDIA_REMOVAL allow{};
  allow.PreventMediaRemoval = FALSE;
  // The && chain stops at the first failing call, so removal is not allowed on a volume that did
  // not dismount.
  const bool ejected = volume_->control(FSCTL_DISMOUNT_VOLUME, nullptr, 0) &&
                       volume_->control(IOCTL_STORAGE_MEDIA_REMOVAL, &allow, sizeof allow) &&
                       volume_->control(IOCTL_STORAGE_EJECT_MEDIA, nullptr, 0);
  // Read before the unlock and close, whose calls may overwrite the thread's last error.
  const DWORD error = ::GetLastError();
  volume_->control(FSCTL_UNLOCK_VOLUME, nullptr, 0);
  volume_->close();
  if (!ejected) return ServiceResult::refusedFor(systemMessage(error));
  return ServiceResult::done();
}

} // namespace qb
