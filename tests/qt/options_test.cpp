// The options panel in its real window: the options button's real clicks
// open it, borderless and without a taskbar entry, sliding out beside the
// bar, and close it again; real clicks on its boxes reach the settings.

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QRadioButton>
#include <QTest>
#include <gtest/gtest.h>
#include <vector>

#include "bar/form1.h"
#include "fixtures.h"
#include "headless_bar.h"
#include "options/frmoptions.h"
#include "platform/qt/face.h"
#include "settings/module1.h"

namespace qb {
namespace {

using testing::pumpEvents;

// The bar at 100, 100 pixels, 2500 x 5000 twips.
constexpr const char* kSettings = "[Options]\nEnableSound=0\nEnableOnTop=0\nEjectAll=0\nWindowLeft=1500\n"
                                  "WindowTop=1500\nWindowWidth=2500\nWindowHeight=5000\nSectionNum=1\n";

class OptionsPanel : public testing::HeadlessBar {
protected:
  OptionsPanel() : HeadlessBar(kSettings) {}

  frmOptions& panel() { return module->optionsPanel(); }
  QWidget* panelWindow() { return face->windowOf(panel()); }
  QWidget& panelWidget(const char* name, int index = -1) {
    return *face->widgetOf(panel().control(name, index));
  }
  void clickOptionsButton() {
    QTest::mouseClick(&widget("oButton"), Qt::LeftButton, Qt::NoModifier, QPoint(5, 10));
    pumpEvents();
  }
  static void click(QWidget& target) {
    QTest::mouseClick(&target, Qt::LeftButton, Qt::NoModifier, QPoint(6, target.height() / 2));
    pumpEvents();
  }
};

TEST_F(OptionsPanel, OpensBorderlessWithoutATaskbarEntryBesideTheBar) {
  // Where the window stands at each step of the slide: 150 twips, 10 pixels.
  std::vector<int> lefts;
  for (int step = 1; step <= 18; ++step)
    host.atYield(step, [&] { lefts.push_back(panelWindow()->frameGeometry().left()); });
  clickOptionsButton();

  QWidget* window = panelWindow();
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(window->isVisible());
  EXPECT_EQ(window->windowTitle(), QStringLiteral("Options"));
  EXPECT_TRUE(window->windowFlags().testFlag(Qt::FramelessWindowHint));
  // A tool window has no taskbar entry.
  EXPECT_EQ(window->windowFlags() & Qt::WindowType_Mask, Qt::Tool);
  // From under the bar (1525 twips) to 50 twips beyond its right edge (4050),
  // 350 twips below its top.
  std::vector<int> expected;
  for (int twips = 1525; twips <= 4050; twips += 150)
    expected.push_back(static_cast<int>(std::lround(twips / 15.0)));
  EXPECT_EQ(lefts, expected);
  EXPECT_EQ(window->frameGeometry(), QRect(270, 123, 165, 200));
  EXPECT_EQ(module->OptionsOpen, 1);
  // The user's stacking once it stands: the bar is not kept on top.
  EXPECT_FALSE(this->window().windowFlags().testFlag(Qt::WindowStaysOnTopHint));

  clickOptionsButton();
  EXPECT_EQ(panelWindow(), nullptr);
  EXPECT_EQ(module->OptionsOpen, 0);
}

TEST_F(OptionsPanel, TheBarStaysOnTopWhileThePanelSlides) {
  bool onTopDuringSlide = false;
  host.atYield(5, [&] { onTopDuringSlide = window().windowFlags().testFlag(Qt::WindowStaysOnTopHint); });
  clickOptionsButton();
  EXPECT_TRUE(onTopDuringSlide);
  EXPECT_FALSE(window().windowFlags().testFlag(Qt::WindowStaysOnTopHint));
}

TEST_F(OptionsPanel, RealClicksOnItsBoxesReachTheSettingsWhenItCloses) {
  clickOptionsButton();
  auto& alwaysOnTop = static_cast<QCheckBox&>(panelWidget("Check3"));
  auto& ejectAll = static_cast<QCheckBox&>(panelWidget("Check6"));
  click(alwaysOnTop);
  click(ejectAll);
  EXPECT_EQ(alwaysOnTop.checkState(), Qt::Checked);
  EXPECT_EQ(panel().Check(3).Value(), 1);
  // Boxes act only when the panel closes.
  EXPECT_EQ(module->EnableOnTop, 0);

  auto& toSide = static_cast<QRadioButton&>(panelWidget("Option1", 1));
  auto& toTop = static_cast<QRadioButton&>(panelWidget("Option1", 0));
  click(toSide);
  // The shade mode acts at once, and the two buttons exclude each other.
  EXPECT_EQ(module->WindowShadeMode, 1);
  EXPECT_TRUE(toSide.isChecked());
  EXPECT_FALSE(toTop.isChecked());

  clickOptionsButton();
  EXPECT_EQ(module->EnableOnTop, 1);
  EXPECT_EQ(module->EjectAll, 1);
  EXPECT_TRUE(window().windowFlags().testFlag(Qt::WindowStaysOnTopHint));

  // Unticked again, the bar leaves the topmost band when the panel closes.
  clickOptionsButton();
  click(static_cast<QCheckBox&>(panelWidget("Check3")));
  clickOptionsButton();
  EXPECT_EQ(module->EnableOnTop, 0);
  EXPECT_FALSE(window().windowFlags().testFlag(Qt::WindowStaysOnTopHint));
}

TEST_F(OptionsPanel, AClickOnTheLowerHalfOfTheLastOptionSelectsIt) {
  clickOptionsButton();
  QWidget* window = panelWindow();
  auto& toSide = static_cast<QRadioButton&>(panelWidget("Option1", 1));
  const QPoint lowerHalf = toSide.mapTo(window, QPoint(8, toSide.height() * 3 / 4));
  // Whatever stands at that point of the window takes the click.
  QWidget* hit = window->childAt(lowerHalf);
  ASSERT_EQ(hit, &toSide);
  QTest::mouseClick(hit, Qt::LeftButton, Qt::NoModifier, hit->mapFrom(window, lowerHalf));
  pumpEvents();
  EXPECT_TRUE(toSide.isChecked());
  EXPECT_EQ(module->WindowShadeMode, 1);
}

TEST_F(OptionsPanel, EscapeClosesItAsTheOptionsButtonDoes) {
  clickOptionsButton();
  click(panelWidget("Check3"));
  QTest::keyClick(panelWindow(), Qt::Key_Escape);
  pumpEvents();
  EXPECT_FALSE(panel().Loaded());
  EXPECT_EQ(module->OptionsOpen, 0);
  // Closing stored the box.
  EXPECT_EQ(module->EnableOnTop, 1);
}

TEST_F(OptionsPanel, ActivatingItAgainKeepsItsBoxesAndPlace) {
  clickOptionsButton();
  click(panelWidget("Check1"));
  const QRect placed = panelWindow()->frameGeometry();
  window().activateWindow();
  pumpEvents();
  panelWindow()->activateWindow();
  pumpEvents();
  EXPECT_EQ(panel().Check(1).Value(), 1);
  EXPECT_EQ(panelWindow()->frameGeometry(), placed);
}

TEST_F(OptionsPanel, ItsControlsKeepTheDesktopsColoursAndFontWithoutCuttingACaption) {
  const QFont desktop = QApplication::font();
  struct Case {
    const char* what;
    double points;
    bool smaller;
  };
  for (const Case& c :
       {Case{"a small desktop font is kept", 5.5, false}, Case{"a large one is made smaller", 14, true}}) {
    QFont font = desktop;
    font.setPointSizeF(c.points);
    QApplication::setFont(font);
    clickOptionsButton();
    std::vector<QWidget*> captions;
    for (int number = 1; number <= 7; ++number)
      captions.push_back(&panelWidget(("Check" + std::to_string(number)).c_str()));
    captions.push_back(&panelWidget("Option1", 0));
    captions.push_back(&panelWidget("Option1", 1));
    captions.push_back(&panelWidget("Label1"));
    for (QWidget* caption : captions) {
      EXPECT_EQ(caption->font().family(), font.family()) << c.what;
      // One size for the whole panel.
      EXPECT_EQ(caption->font().pointSizeF(), captions.front()->font().pointSizeF()) << c.what;
      if (auto* label = qobject_cast<QLabel*>(caption))
        EXPECT_LE(label->heightForWidth(label->width()), label->height()) << c.what;
      else
        EXPECT_LE(caption->sizeHint().width(), caption->width())
            << c.what << " " << caption->objectName().toStdString();
    }
    EXPECT_EQ(captions.front()->font().pointSizeF() < c.points, c.smaller) << c.what;
    // The background is the desktop's face of buttons.
    EXPECT_EQ(panelWidget("Picture1").palette().color(QPalette::Window),
              QApplication::palette().color(QPalette::Button))
        << c.what;
    clickOptionsButton();
  }
  QApplication::setFont(desktop);
}

// A form that counts its activations.
class Activated : public Form {
public:
  explicit Activated(Forms& forms, const char* name) : Form(forms, name) {
    on("Form_Activate", [this] { ++activations; });
  }
  int activations = 0;

protected:
  void design() override { setDesignGeometry(1500, 1500, 3000, 3000); }
};

TEST(FormActivate, IsRaisedWhenShownAndWhenTheUserComesBackToTheWindow) {
  Forms forms;
  Activated first(forms, "First");
  Activated second(forms, "Second");
  QtFace face(forms);
  first.Show();
  second.Show();
  pumpEvents();
  EXPECT_EQ(first.activations, 1);
  EXPECT_EQ(second.activations, 1);
  face.windowOf(first)->activateWindow();
  pumpEvents();
  EXPECT_EQ(first.activations, 2);
  // Activated again while it is the active one: nothing new.
  face.windowOf(first)->activateWindow();
  pumpEvents();
  EXPECT_EQ(first.activations, 2);
  EXPECT_EQ(second.activations, 1);
  first.Unload();
  second.Unload();
}

} // namespace
} // namespace qb
