// Captions on the real controls: a text too long for its place is drawn in a
// smaller font, down to a floor, then on more lines where there is room, and
// only then cut short with "…", between letters, its whole text the tooltip.
// The user's "&" shows as itself.

#include <QApplication>
#include <QFontMetrics>
#include <QHelpEvent>
#include <QKeySequence>
#include <QToolTip>
#include <gtest/gtest.h>

#include "fixtures.h"
#include "platform/qt/text_fit.h"
#include "platform/qt/units.h"
#include "platform/qt/widgets.h"

namespace qb {
namespace {

QFont pointFont(double points) {
  QFont font = QApplication::font();
  font.setPointSizeF(points);
  return font;
}

TEST(Captions, ACaptionTooLongForItsPlaceIsFittedThereWithoutClippingALetter) {
  const QFont font = pointFont(10);
  const QFontMetrics metrics(font);
  const int line = metrics.height();
  const auto width = [&](const char* text) { return metrics.horizontalAdvance(QString::fromUtf8(text)); };
  struct Case {
    const char* what;
    QString caption;
    QSize area;
    bool smaller;
    bool shortened;
  };
  for (const Case& c : {Case{"fits", QStringLiteral("Mail"), QSize(200, line), false, false},
                        Case{"wraps into two lines that fit", QStringLiteral("Text editor"),
                             QSize(width("editor") + 2, 2 * metrics.lineSpacing()), false, false},
                        Case{"a tenth too wide: a smaller font", QStringLiteral("Einstellungen"),
                             QSize(width("Einstellungen") * 9 / 10, line), true, false},
                        Case{"one word wider than the button", QStringLiteral("Thunderbird"),
                             QSize(width("Thund"), line), true, true},
                        Case{"more lines than there is room for", QStringLiteral("Files and folders of mine"),
                             QSize(width("folders") + 2, line), true, true},
                        Case{"the user's own ampersand", QStringLiteral("Tom && Jerry's long story"),
                             QSize(width("Tom & Jer"), line), true, true}}) {
    SCOPED_TRACE(c.what);
    const TextFit fit = fitText(withoutAccessKeys(c.caption), font, c.area);
    EXPECT_EQ(fit.shortened, c.shortened);
    EXPECT_EQ(fit.font.pointSizeF() < font.pointSizeF(), c.smaller);
    // Never below four fifths of the font.
    EXPECT_GE(fit.font.pointSizeF(), font.pointSizeF() * 0.8);
    const QFontMetrics shownMetrics(fit.font);
    EXPECT_LE(fit.lines.size() * shownMetrics.height(), std::max(shownMetrics.height(), c.area.height()));
    for (const QString& shown : fit.lines)
      EXPECT_LE(shownMetrics.horizontalAdvance(shown), c.area.width()) << shown.toStdString();
    EXPECT_EQ(fit.lines.join(QString()).contains(QChar(0x2026)), c.shortened)
        << fit.lines.join('|').toStdString();
    // Access-key marks are gone: "&&" shows one "&".
    for (const QString& shown : fit.lines) EXPECT_FALSE(shown.contains(QStringLiteral("&&")));
  }
  // The user's "&" is shown as one "&", no access key.
  const TextFit tom = fitText(withoutAccessKeys(QStringLiteral("Tom && Jerry's long story")), font,
                              QSize(width("Tom & Jerry's") + 2, line));
  ASSERT_FALSE(tom.lines.isEmpty());
  EXPECT_TRUE(tom.lines.front().startsWith(QStringLiteral("Tom & J"))) << tom.lines.front().toStdString();
  EXPECT_TRUE(QKeySequence::mnemonic(QStringLiteral("Files && folders")).isEmpty());
}

TEST(Captions, ASmallFontIsNotMadeSmallerThanCanBeRead) {
  const QFont small = pointFont(6.5);
  const QString text = QStringLiteral("Abschnitt hinzufügen");
  const TextFit fit = fitText(text, small, QSize(QFontMetrics(small).horizontalAdvance(text) / 2, 200));
  EXPECT_GE(fit.font.pointSizeF(), 6);
}

// The whole text of a caption cut short shows as the tooltip, before the
// control's own; one that fits keeps its own tooltip alone.
TEST(Captions, ACaptionCutShortShowsWholeAsTheTooltip) {
  const QString whole = QStringLiteral("Beim Start von Quillbay immer im Vordergrund bleiben");
  QWidget window;
  window.resize(400, 200);
  CaptionCheckBox box(&window);
  CaptionLabel label(&window);
  CommandButtonWidget button(&window);
  box.setText(whole);
  label.setText(whole);
  button.setText(whole);
  window.show();
  for (QWidget* widget :
       {static_cast<QWidget*>(&box), static_cast<QWidget*>(&label), static_cast<QWidget*>(&button)}) {
    widget->setToolTip(QStringLiteral("own tip"));
    widget->setGeometry(0, 0, 60, 20);
    QHelpEvent tip(QEvent::ToolTip, QPoint(5, 5), widget->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(widget, &tip);
    EXPECT_TRUE(dynamic_cast<FitsText*>(widget)->shownText().shortened) << widget->metaObject()->className();
    EXPECT_EQ(QToolTip::text(), whole + QStringLiteral("\nown tip")) << widget->metaObject()->className();
    QToolTip::hideText();
    testing::pumpEvents();
  }
}

} // namespace
} // namespace qb
