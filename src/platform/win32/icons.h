#pragma once
// The shell's icon for a file, folder or drive (SHGetFileInfoW), drawn at
// 32 px on the light-grey 36 x 36 picture: at that many device pixels for
// each pixel at 96 dpi, from the shell's larger images where it has them.
// The shell's icons are drawn when first shown; chosen pictures at once.

#include <windows.h>

#include <string>

#include "platform/services.h"

namespace qb {

class Win32Icons final : public Icons {
public:
  Picture iconFor(const std::string& path) override;
  // Picture files Windows can read (ICO, PNG, BMP, GIF, JPEG) as themselves;
  // anything else as iconFor shows it.
  Picture chosenIconFor(const std::string& path) override;

  // Device pixels per pixel at 96 dpi the icons are drawn for: the
  // system's unless set.
  void setPixelRatio(double ratio) { pixelRatio_ = ratio; }
  double pixelRatio() const;

private:
  double pixelRatio_ = 0;
  mutable double systemRatio_ = 0; // the screen's, once asked
};

} // namespace qb
