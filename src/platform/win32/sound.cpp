/*
 * Plays sound cues through PlaySoundW: cueFile takes the cue's file name and uses the first of the
 * cue folders that holds a regular file of that name, else the given path.
 */
#include "platform/win32/sound.h"

#include <windows.h>

#include <mmsystem.h>

#include "platform/paths.h"
#include "platform/win32/on_demand.h"
#include "platform/win32/text.h"

namespace qb {

std::wstring cueFile(const std::string& file, const std::vector<std::wstring>& cueFolders) {
  const std::wstring name = widen(fileNamePart(file));
  for (const std::wstring& folder : cueFolders) {
    const std::wstring candidate = folder + L"\\" + name;
    const DWORD attributes = ::GetFileAttributesW(candidate.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0)
      return candidate;
  }
  return widen(file);
}

void Win32Sound::play(const std::string& file, int flags) {
  // Only bit 0 of flags counts: set returns at once, clear waits; other bits are ignored.
  const DWORD timing = (flags & 1) != 0 ? SND_ASYNC : SND_SYNC;
  onDemand::PlaySoundW(cueFile(file, cueFolders_).c_str(), nullptr, SND_FILENAME | SND_NODEFAULT | timing);
}

} // namespace qb
