#include "platform/win32/sound.h"

#include <windows.h>

#include <mmsystem.h>

#include "platform/win32/text.h"

namespace qb {

void Win32Sound::play(const std::string& file, int flags) {
  const DWORD timing = (flags & 1) != 0 ? SND_ASYNC : SND_SYNC;
  ::PlaySoundW(widen(file).c_str(), nullptr, SND_FILENAME | timing);
}

} // namespace qb
