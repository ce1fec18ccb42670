#pragma once
// Fitting a caption into a control sized for its English: a longer
// translation is broken into lines where the control is tall enough, drawn
// smaller down to a floor, and only then cut short with "…", its whole text
// then the control's tooltip. Every size is measured as the system draws the
// caption (DrawTextW), in the control's own font at the screen's dpi, so no
// letter is clipped.

#include <windows.h>

#include <functional>
#include <string>
#include <string_view>

namespace qb {

struct CaptionFit {
  // The height of the font to draw in, in pixels.
  int pixels = 0;
  // The text as drawn: the caption as given, or, cut short, its lines apart
  // with every "&" shown as itself.
  std::wstring shown;
  // Cut short with "…": the tooltip shows the whole caption.
  bool shortened = false;
};

// The caption's font at a height in pixels, kept alive by the caller.
using FontOfPixels = std::function<HFONT(int pixels)>;

// How `caption` is drawn with DrawTextW `flags` (without DT_NOPREFIX an "&"
// marks an access key) in `area`, starting from a font of `pixels` at
// `dpi`: the largest whole-pixel size, down to 80% of the font but never
// below 6 points, at which its lines fit, broken between words where
// `flags` hold DT_WORDBREAK and the area has room for more lines; cut short
// at the smallest size otherwise. `dc` is only measured with.
CaptionFit fitCaption(HDC dc, const std::wstring& caption, int pixels, int dpi, SIZE area, UINT flags,
                      const FontOfPixels& fontOf);

// Whether `text` drawn with `flags` in the font selected into `dc` fits
// `area`: no line wider, and all its lines within the height (one line
// always has room: it is drawn however low its control).
bool textFits(HDC dc, const std::wstring& text, UINT flags, SIZE area);

// The smallest height in pixels a font of `pixels` is fitted down to.
int smallestFittedPixels(int pixels, int dpi);

// The caption's letters as they show: access-key marks dropped, "&&" as "&".
std::wstring withoutAccessKeys(std::wstring_view caption);

} // namespace qb
