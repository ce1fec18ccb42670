/*
 * Converts between the program's units and encodings and Qt's: twip geometry to pixel rectangles
 * through the edge functions, packed colour values to QColor with system colours read from a
 * palette, UTF-8 and host-encoded byte strings to QString, captions to their shown text, and flat
 * 32-bit pixel buffers to and from QImage. The functions keep no state.
 */
#include "platform/qt/units.h"

#include <QFile>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

namespace qb {

QRect controlRect(double left, double top, double width, double height, double twipsPerPixel) {
  const PixelEdges edges = controlEdges(left, top, width, height, twipsPerPixel);
  // The size is the difference of the converted edges rather than a separate conversion of width
  // and height.
  return QRect(edges.left, edges.top, edges.right - edges.left, edges.bottom - edges.top);
}

QRect windowRect(double left, double top, double width, double height, double twipsPerPixel) {
  const PixelEdges edges = windowEdges(left, top, width, height, twipsPerPixel);
  return QRect(edges.left, edges.top, edges.right - edges.left, edges.bottom - edges.top);
}

namespace {

// The index is the low byte of the value; any index not listed falls back to the palette's window
// colour.
QColor systemColor(int index, const QPalette& palette) {
  // The Windows system colour indices the program's defaults use.
  switch (index) {
  case 0x04: // menu
  case 0x0F: // button face
    return palette.color(QPalette::Button);
  case 0x05: // window
    return palette.color(QPalette::Base);
  case 0x07: // menu text
  case 0x08: // window text
    return palette.color(QPalette::WindowText);
  case 0x0D: // highlight
    return palette.color(QPalette::Highlight);
  case 0x0E: // highlighted text
    return palette.color(QPalette::HighlightedText);
  case 0x10: // button shadow
    return palette.color(QPalette::Dark);
  case 0x11: // grey text
    return palette.color(QPalette::Disabled, QPalette::Text);
  case 0x12: // button text
    return palette.color(QPalette::ButtonText);
  case 0x14: // button highlight
    return palette.color(QPalette::Light);
  case 0x17: // tooltip text
    return palette.color(QPalette::ToolTipText);
  case 0x18: // tooltip background
    return palette.color(QPalette::ToolTipBase);
  default:
    return palette.color(QPalette::Window);
  }
}

} // namespace

// For example -2147483633 becomes 0x8000000F once 2^32 is added; the high bit selects a system
// colour and index 0x0F gives the palette's button colour. 0x000000FF gives pure red.
QColor colorFromValue(double value, const QPalette& palette) {
  // NaN and infinities take the same window colour as an unknown system colour.
  if (!std::isfinite(value)) return palette.color(QPalette::Window);
  auto bits = static_cast<std::int64_t>(value);
  // Adding 2^32 makes a negative 32-bit value read as its unsigned bit pattern.
  if (bits < 0) bits += std::int64_t{1} << 32;
  const auto rgb = static_cast<std::uint32_t>(bits & 0xFFFFFFFF);
  if ((rgb & 0x80000000u) != 0) return systemColor(static_cast<int>(rgb & 0xFF), palette);
  return QColor(static_cast<int>(rgb & 0xFF), static_cast<int>((rgb >> 8) & 0xFF),
                static_cast<int>((rgb >> 16) & 0xFF));
}

std::int32_t valueFromColor(const QColor& color) {
  const QColor rgb = color.toRgb();
  // Alpha is dropped; pure blue gives 0x00FF0000, and the result is never negative since blue is
  // at most 255 shifted by 16.
  return static_cast<std::int32_t>(rgb.red() | (rgb.green() << 8) | (rgb.blue() << 16));
}

QString fromBytes(const std::string& text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

std::string toBytes(const QString& text) {
  return text.toUtf8().toStdString();
}

QString fromPath(const std::string& path) {
  // QFile::decodeName uses the host's file-name encoding rather than assuming UTF-8.
  return QFile::decodeName(QByteArray(path.data(), static_cast<qsizetype>(path.size())));
}

std::string toPath(const QString& path) {
  return QFile::encodeName(path).toStdString();
}

// A trailing lone "&" is dropped; for example "Save && &Quit" becomes "Save & Quit".
QString withoutAccessKeys(const QString& caption) {
  QString shown;
  shown.reserve(caption.size());
  for (qsizetype i = 0; i < caption.size(); ++i) {
    if (caption[i] == u'&') {
      if (i + 1 < caption.size() && caption[i + 1] == u'&') {
        shown += u'&';
        ++i;
      }
      continue;
    }
    shown += caption[i];
  }
  return shown;
}

QImage imageFromPicture(const Picture& picture) {
  // Pixels already present are used; otherwise the drawing, when there is one, is asked for them
  // now.
  const std::shared_ptr<const std::vector<std::uint32_t>> drawn =
      picture.pixels || !picture.drawing ? picture.pixels : picture.drawing->pixels();
  if (!drawn || picture.width <= 0 || picture.height <= 0) return {};
  const auto& pixels = *drawn;
  // A buffer shorter than width times height gives a null image instead of a partial copy.
  if (pixels.size() < static_cast<std::size_t>(picture.width) * static_cast<std::size_t>(picture.height))
    return {};
  QImage image(picture.width, picture.height, QImage::Format_ARGB32);
  for (int y = 0; y < picture.height; ++y) {
    // Each row is copied to the start scanLine gives for it in the image's own layout.
    std::memcpy(image.scanLine(y),
                pixels.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(picture.width),
                static_cast<std::size_t>(picture.width) * sizeof(std::uint32_t));
  }
  return image;
}

Picture pictureFromImage(const std::string& source, const QImage& image) {
  Picture picture;
  picture.source = source;
  // A null image leaves a picture carrying only its source, with no pixels.
  if (image.isNull()) return picture;
  // Every input format is converted to ARGB32 first so each row copies as whole 32-bit words.
  const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
  picture.width = argb.width();
  picture.height = argb.height();
  auto pixels = std::make_shared<std::vector<std::uint32_t>>(static_cast<std::size_t>(argb.width()) *
                                                             static_cast<std::size_t>(argb.height()));
  for (int y = 0; y < argb.height(); ++y) {
    std::memcpy(pixels->data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(argb.width()),
                argb.constScanLine(y), static_cast<std::size_t>(argb.width()) * sizeof(std::uint32_t));
  }
  picture.pixels = std::move(pixels);
  return picture;
}

} // namespace qb
