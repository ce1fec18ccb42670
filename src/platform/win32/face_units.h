#pragma once
// Conversions at the Win32 face's boundary: twips to pixels, the platform's
// colours to COLORREF, and the program's texts to what a window shows.

#include <windows.h>

#include <cstdint>
#include <string>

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

// What a window shows of one of the program's texts, which are UTF-8.
std::wstring shownText(const std::string& text);

} // namespace qb
