#pragma once
// Sound cues on Windows: PlaySoundW, as sndPlaySound plays them.

#include <string>
#include <vector>

#include "platform/services.h"

namespace qb {

// The cue file to play for `file` (a cue of the program folder): the first
// of `cueFolders` that holds a file of its name, else `file` itself.
std::wstring cueFile(const std::string& file, const std::vector<std::wstring>& cueFolders);

class Win32Sound : public Sound {
public:
  // `cueFolders`: where cues are looked for before the program folder (the
  // folder of quillbay.exe, whose cues come with it).
  explicit Win32Sound(std::vector<std::wstring> cueFolders = {}) : cueFolders_(std::move(cueFolders)) {}
  // Flags 0 play to the end, 1 return at once. A cue found nowhere plays
  // nothing: never the system's default sound in its place.
  void play(const std::string& file, int flags) override;

private:
  std::vector<std::wstring> cueFolders_;
};

} // namespace qb
