// Captions on the real buttons: the user's "&" shows as itself, and a caption
// too long for its button is cut short with "…", between letters.

#include <QApplication>
#include <QFontMetrics>
#include <QKeySequence>
#include <gtest/gtest.h>

#include "platform/qt/widgets.h"

namespace qb {
namespace {

TEST(Captions, ACaptionTooLongForItsPlaceEndsInAnEllipsis) {
  const QFont font = QApplication::font();
  const QFontMetrics metrics(font);
  const int line = metrics.height();
  struct Case {
    const char* what;
    QString caption;
    QSize area;
    bool shortened;
  };
  for (const Case& c : {Case{"fits", QStringLiteral("Mail"), QSize(200, line), false},
                        Case{"wraps into two lines that fit", QStringLiteral("Text editor"),
                             QSize(metrics.horizontalAdvance(QStringLiteral("editor")) + 2, 2 * line), false},
                        Case{"one word wider than the button", QStringLiteral("Thunderbird"),
                             QSize(metrics.horizontalAdvance(QStringLiteral("Thund")), line), true},
                        Case{"more lines than there is room for", QStringLiteral("Files and folders of mine"),
                             QSize(metrics.horizontalAdvance(QStringLiteral("folders")) + 2, line), true},
                        Case{"the user's own ampersand", QStringLiteral("Tom && Jerry's long story"),
                             QSize(metrics.horizontalAdvance(QStringLiteral("Tom & Jer")), line), true}}) {
    SCOPED_TRACE(c.what);
    const QStringList lines = captionLines(c.caption, font, c.area);
    EXPECT_EQ(!lines.isEmpty(), c.shortened);
    if (lines.isEmpty()) continue;
    EXPECT_LE(lines.size() * line, std::max(line, c.area.height()));
    for (const QString& shown : lines)
      EXPECT_LE(metrics.horizontalAdvance(shown), c.area.width()) << shown.toStdString();
    EXPECT_TRUE(lines.join(QString()).contains(QChar(0x2026))) << lines.join('|').toStdString();
    // Access-key marks are gone: "&&" shows one "&".
    for (const QString& shown : lines) EXPECT_FALSE(shown.contains(QStringLiteral("&&")));
  }
  // The user's "&" is shown as one "&", no access key.
  const QStringList tom =
      captionLines(QStringLiteral("Tom && Jerry's long story"), font,
                   QSize(metrics.horizontalAdvance(QStringLiteral("Tom & Jerry's")) + 2, line));
  ASSERT_FALSE(tom.isEmpty());
  EXPECT_TRUE(tom.front().startsWith(QStringLiteral("Tom & J"))) << tom.front().toStdString();
  EXPECT_TRUE(QKeySequence::mnemonic(QStringLiteral("Files && folders")).isEmpty());
}

} // namespace
} // namespace qb
