#pragma once
// Conversions at the Win32 face's boundary: twips to pixels and the
// platform's colours to COLORREF.

#include <windows.h>

#include <cstdint>

#include "platform/twips.h"

namespace qb {

// A control's rectangle in pixels (controlEdges).
RECT controlRect(double left, double top, double width, double height, double twipsPerPixel);

// A window's outer rectangle in pixels (windowEdges).
RECT windowRect(double left, double top, double width, double height, double twipsPerPixel);

// An RGB value as the program holds it (0x00BBGGRR, red in the low byte, as
// COLORREF has it), or a system colour (0x800000nn, also seen as a negative
// 32-bit value).
COLORREF colorFromValue(double value);

} // namespace qb
