#pragma once
// Conversions at the Qt face's boundary: twips to device-independent pixels,
// the platform's colours (red in the low byte) to QColor, byte strings to
// QString, and pictures to images.

#include <QColor>
#include <QImage>
#include <QPalette>
#include <QRect>
#include <QString>
#include <cstdint>
#include <string>

#include "platform/forms.h"

namespace qb {

// 1440 twips per inch: 15 twips per pixel at 96 dpi.
double twipsPerPixelFor(double logicalDpi);

// A length in twips as whole pixels, rounded to the nearest (halves away
// from zero).
int twipsToPixels(double twips, double twipsPerPixel);

// A control's rectangle in pixels. Its edges are rounded rather than its
// size, so that controls placed edge to edge in twips stay edge to edge.
QRect controlRect(double left, double top, double width, double height, double twipsPerPixel);

// A window's outer rectangle in pixels, within what the window system can
// hold: X11 keeps positions and sizes in 16 bits, so a hand-edited size of
// any number of twips never reaches it whole. At least one pixel each way.
QRect windowRect(double left, double top, double width, double height, double twipsPerPixel);

// An RGB value as the program holds it (0x00BBGGRR), or a system colour
// (0x800000nn, also seen as a negative 32-bit value) taken from `palette`.
QColor colorFromValue(double value, const QPalette& palette);
// The program's RGB value of a colour.
std::int32_t valueFromColor(const QColor& color);

// The program's texts are UTF-8 bytes; file names are the host's bytes.
QString fromBytes(const std::string& text);
std::string toBytes(const QString& text);
QString fromPath(const std::string& path);
std::string toPath(const QString& path);

// A caption as a label shows it: "&&" shows one "&", a single "&" marks the
// access key and is not shown.
QString withoutAccessKeys(const QString& caption);

// The picture's pixels (0xAARRGGBB, row by row) as an image, drawn now when
// they were not yet; a null image when it has none.
QImage imageFromPicture(const Picture& picture);
// An image as a picture of `source`.
Picture pictureFromImage(const std::string& source, const QImage& image);

} // namespace qb
