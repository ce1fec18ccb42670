#pragma once
// Twips to pixels, the same on every face: 1440 twips an inch, edges rounded
// to the nearest pixel.

namespace qb {

// 1440 twips per inch: 15 twips per pixel at 96 dpi.
double twipsPerPixelFor(double dpi);

// A length in twips as whole pixels, rounded to the nearest (halves away
// from zero); 0 for a value that is no number.
int twipsToPixels(double twips, double twipsPerPixel);

struct PixelEdges {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
};

// A control's edges in pixels. The edges are rounded rather than the size,
// so that controls placed edge to edge in twips stay edge to edge.
PixelEdges controlEdges(double left, double top, double width, double height, double twipsPerPixel);

// A window's outer edges in pixels, within what window systems hold (X11
// keeps positions and sizes in 16 bits, so a hand-edited size of any number
// of twips never reaches one whole), at least one pixel each way.
PixelEdges windowEdges(double left, double top, double width, double height, double twipsPerPixel);

} // namespace qb
