// The program's own icon, the first icon resource of quillbay.exe, at the
// sizes Windows draws it: a window's title bar and taskbar button take the
// small and the big icon of the window's dpi, the notification area the
// small one.

#pragma once

#include <windows.h>

#include <map>

namespace qb {

inline constexpr WORD kProgramIconResource = 1;

class ProgramIcons {
public:
  ProgramIcons() = default;
  ProgramIcons(const ProgramIcons&) = delete;
  ProgramIcons& operator=(const ProgramIcons&) = delete;
  ~ProgramIcons();

  // Gives `window` the big and small icons of its dpi. A program without the
  // icon resource leaves the window its class's icon.
  void give(HWND window);
  // The icon `pixels` square, made from the resource's image nearest that
  // size and loaded once; null without the resource.
  HICON atSize(int pixels);

private:
  std::map<int, HICON> loaded_;
};

} // namespace qb
