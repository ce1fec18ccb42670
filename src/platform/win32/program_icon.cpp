/*
 * Loads the program's icon resource once at each size asked for, caches the result by size, and
 * destroys every cached icon when the cache itself is destroyed.
 */
#include "platform/win32/program_icon.h"

namespace qb {

ProgramIcons::~ProgramIcons() {
  for (auto& [pixels, icon] : loaded_) {
    if (icon) ::DestroyIcon(icon);
  }
}

HICON ProgramIcons::atSize(int pixels) {
  const auto found = loaded_.find(pixels);
  if (found != loaded_.end()) return found->second;
  const auto icon = static_cast<HICON>(::LoadImageW(
      ::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(kProgramIconResource), IMAGE_ICON, pixels, pixels, 0));
  // A null result is cached too, so a missing resource is not looked up again at that size.
  loaded_[pixels] = icon;
  return icon;
}

void ProgramIcons::give(HWND window) {
  const UINT dpi = ::GetDpiForWindow(window);
  const HICON bigIcon = atSize(::GetSystemMetricsForDpi(SM_CXICON, dpi));
  const HICON smallIcon = atSize(::GetSystemMetricsForDpi(SM_CXSMICON, dpi));
  if (bigIcon) ::SendMessageW(window, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(bigIcon));
  if (smallIcon) ::SendMessageW(window, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(smallIcon));
}

} // namespace qb
