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
#include "platform/twips.h"

namespace qb {

// A control's rectangle in pixels (controlEdges).
QRect controlRect(double left, double top, double width, double height, double twipsPerPixel);

// A window's outer rectangle in pixels (windowEdges).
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
