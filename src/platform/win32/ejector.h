#pragma once
// The standard safe eject on Windows: open the volume, lock it, dismount it,
// allow the medium's removal and eject it. A volume that cannot be locked
// (a file on it is open) is left alone, and the caller learns why.

#include <windows.h>

#include <memory>
#include <string>

#include "platform/services.h"

namespace qb {

// The volume calls the eject makes; tests give a stand-in.
class VolumeControl {
public:
  virtual ~VolumeControl() = default;
  // Opens "\\.\X:"; false when it cannot.
  virtual bool open(char letter) = 0;
  // Flushes, and sends one control code with an optional input; false when
  // it fails. Both act on the volume opened last.
  virtual bool flush() = 0;
  virtual bool control(DWORD code, const void* input, DWORD inputSize) = 0;
  virtual void close() = 0;
};

// The real volume, opened for reading and writing.
std::unique_ptr<VolumeControl> systemVolumeControl();

class Win32Ejector : public Ejector {
public:
  explicit Win32Ejector(std::unique_ptr<VolumeControl> volume = systemVolumeControl());
  // Done only when the medium was ejected; refused with the reason otherwise.
  ServiceResult eject(int number, int code) override;

private:
  std::unique_ptr<VolumeControl> volume_;
};

} // namespace qb
