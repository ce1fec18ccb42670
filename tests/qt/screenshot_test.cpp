// The bar, its options panel, its about window and quick help and its tour
// in German and Japanese as a user sees them. Each window is grabbed to a
// picture kept for a person to look at; every letter of every shown text is
// drawn from a font that holds it (a letter no font holds shows as an empty
// box: Japanese needs a CJK font, fonts-noto-cjk), and the text's place in
// its control is not left blank. Nothing is compared with stored pictures:
// those would change with each font's version.

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QGlyphRun>
#include <QHash>
#include <QImage>
#include <QLabel>
#include <QRawFont>
#include <QTextLayout>
#include <cstdlib>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "bar_in_language.h"
#include "platform/qt/text_fit.h"
#include "platform/qt/units.h"

namespace qb {
namespace {

using testing::BarInLanguage;

// The letters of `text` that no font drawing it from `font` holds: they show
// as the missing letter's box.
QString lettersWithoutGlyphs(const QString& text, const QFont& font) {
  QString missing;
  for (const QString& paragraph : text.split(QLatin1Char('\n'))) {
    QTextLayout layout(paragraph, font);
    layout.beginLayout();
    layout.createLine().setLineWidth(1e6);
    layout.endLayout();
    for (int i = 0, length = 1; i < paragraph.size(); i += length) {
      length = paragraph[i].isHighSurrogate() && i + 1 < paragraph.size() ? 2 : 1;
      const QString letter = paragraph.mid(i, length);
      const char32_t code = letter.toUcs4().value(0);
      if (QChar::isSpace(code) || QChar::category(code) == QChar::Other_Control) continue;
      // A letter no font holds comes out as glyph 0, the missing letter's box.
      const QList<QGlyphRun> runs = layout.glyphRuns(i, length);
      bool drawn = !runs.isEmpty();
      for (const QGlyphRun& run : runs) {
        drawn = drawn && run.rawFont().supportsCharacter(code) && !run.glyphIndexes().contains(0);
      }
      if (!drawn) missing += letter;
    }
  }
  return missing;
}

// The text a widget shows and the font it draws it in.
struct ShownText {
  QString text;
  QFont font;
};

ShownText shownTextOf(const QWidget& widget) {
  if (const auto* fits = dynamic_cast<const FitsText*>(&widget)) {
    const TextFit fit = fits->shownText();
    return {fit.lines.join(QLatin1Char('\n')), fit.font};
  }
  if (const auto* label = qobject_cast<const QLabel*>(&widget)) return {label->text(), label->font()};
  if (const auto* button = qobject_cast<const QAbstractButton*>(&widget))
    return {withoutAccessKeys(button->text()), button->font()};
  return {};
}

int lettersIn(const QString& text) {
  int letters = 0;
  for (const QChar letter : text) letters += letter.isSpace() ? 0 : 1;
  return letters;
}

// The pixels of `area` that stand out from its ground (its commonest
// colour) as a text's ink does.
int inkPixels(const QImage& image, const QRect& area) {
  const QRect inside = area.intersected(image.rect());
  QHash<QRgb, int> counts;
  for (int y = inside.top(); y <= inside.bottom(); ++y) {
    for (int x = inside.left(); x <= inside.right(); ++x) ++counts[image.pixel(x, y)];
  }
  QRgb ground = 0;
  int most = 0;
  for (auto count = counts.cbegin(); count != counts.cend(); ++count) {
    if (count.value() > most) {
      most = count.value();
      ground = count.key();
    }
  }
  constexpr int kInkContrast = 64;
  int ink = 0;
  for (int y = inside.top(); y <= inside.bottom(); ++y) {
    for (int x = inside.left(); x <= inside.right(); ++x)
      ink += std::abs(qGray(image.pixel(x, y)) - qGray(ground)) >= kInkContrast ? 1 : 0;
  }
  return ink;
}

class BarScreenshots : public BarInLanguage, public ::testing::WithParamInterface<const char*> {
protected:
  BarScreenshots() : BarInLanguage(GetParam()) {
    QDir(pictures).removeRecursively();
    QDir().mkpath(pictures);
  }

  // Grabs every shown window to a picture named after the step and window.
  void keepPicturesOfTheWindows(const char* what) {
    const QString step = QString::fromUtf8(what).replace(QLatin1Char(' '), QLatin1Char('-'));
    for (QWidget* shown : QApplication::topLevelWidgets()) {
      if (!shown->isVisible()) continue;
      const QString file = pictures + QLatin1Char('/') + step + QLatin1Char('-') + shown->objectName() +
                           QStringLiteral(".png");
      EXPECT_TRUE(shown->grab().toImage().save(file)) << file.toStdString();
    }
  }

  // Every shown text with a letter that shows as a box, a line each: its
  // widget and those letters.
  static std::string textsWithMissingLetters() {
    QString found;
    for (QWidget* shown : QApplication::allWidgets()) {
      if (!shown->isVisible()) continue;
      const ShownText text = shownTextOf(*shown);
      const QString missing = lettersWithoutGlyphs(text.text, text.font);
      if (!missing.isEmpty())
        found += shown->objectName() + QStringLiteral(": ") + missing + QLatin1Char('\n');
    }
    return found.toStdString();
  }

  // Every fitted text whose place in its grabbed control shows less ink
  // than a pixel a letter.
  static std::vector<std::string> textsLeftBlank() {
    std::vector<std::string> blank;
    for (QWidget* shown : QApplication::allWidgets()) {
      const auto* fits = dynamic_cast<const FitsText*>(shown);
      if (!fits || !shown->isVisible()) continue;
      const int letters = lettersIn(fits->shownText().lines.join(QString()));
      if (letters == 0) continue;
      const QImage image = shown->grab().toImage().convertToFormat(QImage::Format_RGB32);
      if (inkPixels(image, fits->textArea()) < letters) blank.push_back(shown->objectName().toStdString());
    }
    return blank;
  }

  const QString pictures = QStringLiteral(QUILLBAY_SCREENSHOTS "/") + QString::fromLatin1(GetParam());
};

TEST_P(BarScreenshots, EveryWindowIsKeptAsAPictureWithEveryLetterDrawn) {
  showEveryWindow([&](const char* what) {
    keepPicturesOfTheWindows(what);
    const std::string missing = textsWithMissingLetters();
    EXPECT_TRUE(missing.empty()) << what
                                 << ": letters no installed font holds (Japanese needs fonts-noto-cjk, see "
                                 << "tools/install-deps.sh):\n"
                                 << missing;
    EXPECT_EQ(textsLeftBlank(), std::vector<std::string>()) << what;
  });
}

INSTANTIATE_TEST_SUITE_P(Languages, BarScreenshots, ::testing::Values("de", "ja"));

} // namespace
} // namespace qb
