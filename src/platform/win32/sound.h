#pragma once
// Sound cues on Windows: PlaySoundW, as sndPlaySound plays them.

#include "platform/services.h"

namespace qb {

class Win32Sound : public Sound {
public:
  // Flags 0 play to the end, 1 return at once. A missing file plays the
  // system's default sound, as sndPlaySound does.
  void play(const std::string& file, int flags) override;
};

} // namespace qb
