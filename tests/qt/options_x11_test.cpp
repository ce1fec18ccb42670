// The options panel on a real X server under a window manager (run by
// tools/with-window-manager.sh; skipped elsewhere): what the screen shows while the
// panel slides out from under the bar, and whether other windows may cover
// the bar once the panel has closed.

#include <QGuiApplication>
#include <QImage>
#include <QScreen>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>
#include <memory>

#include "bar/form1.h"
#include "fixtures.h"
#include "headless_bar.h"
#include "options/frmoptions.h"
#include "platform/qt/face.h"
#include "settings/module1.h"

namespace qb {
namespace {

using testing::pumpEvents;

// The window manager and the X server answer within this time.
constexpr int kWindowSystemMilliseconds = 400;

constexpr const char* kSettings = "[Options]\nEnableSound=0\nEnableOnTop=0\nWindowLeft=1500\nWindowTop=1500\n"
                                  "WindowWidth=2500\nWindowHeight=5000\nSectionNum=1\nSection1Name=Tools\n";

class OptionsPanelOnX11 : public testing::HeadlessBar {
protected:
  OptionsPanelOnX11() : HeadlessBar(kSettings) {}

  void SetUp() override {
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
      GTEST_SKIP() << "needs an X server with a window manager: tools/with-window-manager.sh";
    settle();
  }

  static void settle() {
    pumpEvents();
    QTest::qWait(kWindowSystemMilliseconds);
    pumpEvents();
  }

  // What the screen shows in `area`, in the screen's pixels.
  static QImage screenAt(const QRect& area) {
    return QGuiApplication::primaryScreen()
        ->grabWindow(0, area.x(), area.y(), area.width(), area.height())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
  }

  // Pixels that differ between two pictures of the same size.
  static int differingPixels(const QImage& a, const QImage& b) {
    if (a.size() != b.size()) return -1;
    int differing = 0;
    for (int y = 0; y < a.height(); ++y)
      for (int x = 0; x < a.width(); ++x) differing += a.pixel(x, y) != b.pixel(x, y) ? 1 : 0;
    return differing;
  }

  void clickOptionsButton() {
    QTest::mouseClick(&widget("oButton"), Qt::LeftButton, Qt::NoModifier, QPoint(5, 10));
    pumpEvents();
  }

  frmOptions& panel() { return module->optionsPanel(); }
  QWidget* panelWindow() { return face->windowOf(panel()); }
};

TEST_F(OptionsPanelOnX11, SlidesOutFromUnderTheBar) {
  const QRect bar = window().frameGeometry();
  QImage barAlone;
  QImage overlapDuringSlide;
  QRect overlap;
  // Half-way out: the panel's left half still lies under the bar.
  host.atYield(8, [&] {
    settle();
    overlap = panelWindow()->frameGeometry().intersected(bar);
    overlapDuringSlide = screenAt(overlap);
  });
  // The same part of the screen with the bar alone, for comparison.
  barAlone = screenAt(QRect(bar.topLeft(), bar.size()));
  clickOptionsButton();
  ASSERT_FALSE(overlap.isEmpty());
  // The bar is in front: that part of the screen is the bar's.
  EXPECT_EQ(differingPixels(overlapDuringSlide, barAlone.copy(overlap.translated(-bar.topLeft()))), 0);

  // Beside the bar at the end, the panel shows on the screen.
  settle();
  const QRect placed = panelWindow()->frameGeometry();
  EXPECT_EQ(placed.left(), bar.right() + 1 + 3);
  EXPECT_FALSE(placed.intersects(bar));
  EXPECT_EQ(differingPixels(screenAt(placed),
                            panelWindow()->grab().toImage().convertToFormat(QImage::Format_RGB32)),
            0);
}

TEST_F(OptionsPanelOnX11, AlwaysOnTopDecidesWhetherOtherWindowsCoverTheBar) {
  struct Case {
    const char* what;
    bool tick;
    bool covered;
  };
  for (const Case& c : {Case{"ticked", true, false}, Case{"unticked", false, true}}) {
    clickOptionsButton();
    QWidget& alwaysOnTop = *face->widgetOf(panel().Check(3));
    if ((panel().Check(3).Value() == 1) != c.tick)
      QTest::mouseClick(&alwaysOnTop, Qt::LeftButton, Qt::NoModifier, QPoint(6, alwaysOnTop.height() / 2));
    clickOptionsButton();
    settle();

    // Another program's window over the bar, brought to the front.
    const QRect bar = window().frameGeometry();
    QWidget other;
    other.setWindowTitle(QStringLiteral("Another program"));
    other.setAutoFillBackground(true);
    QPalette palette = other.palette();
    palette.setColor(QPalette::Window, Qt::red);
    other.setPalette(palette);
    other.setGeometry(bar.adjusted(-20, -20, 20, 20));
    other.show();
    other.raise();
    other.activateWindow();
    settle();

    const QRect middle(bar.center() - QPoint(10, 10), QSize(20, 20));
    QImage red(middle.size(), QImage::Format_RGB32);
    red.fill(Qt::red);
    EXPECT_EQ(differingPixels(screenAt(middle), red) == 0, c.covered) << c.what;
    other.hide();
    settle();
  }
}

} // namespace
} // namespace qb
