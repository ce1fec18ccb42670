// The bar started on a program folder of its own: its real widgets mirror
// Form1, and real resizes, clicks and drops reach the program.

#include <QAbstractButton>
#include <QApplication>
#include <QKeySequence>
#include <QMimeData>
#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include <QUrl>
#include <QWheelEvent>
#include <gtest/gtest.h>
#include <memory>
#include <sstream>

#include "bar/form1.h"
#include "fixtures.h"
#include "headless_bar.h"
#include "platform/headless/headless_platform.h"
#include "platform/qt/face.h"
#include "platform/qt/units.h"
#include "settings/module1.h"

namespace qb {
namespace {

using testing::pumpEvents;
using testing::TempFolder;

// How long after the program places a window the face takes reported
// positions as the window system's answers.
constexpr int kWindowSystemAnswerMilliseconds = 1600;

std::string record(const std::string& path, int section, const std::string& tip, const std::string& text) {
  const char sep = '\xFF';
  return path + sep + std::to_string(section) + sep + tip + sep + text + sep;
}

// Three sections, ten buttons: six in the first, three in the second, one
// in the third; the window at 100, 100 pixels, 2500 x 5000 twips.
std::string settingsFile() {
  std::string ini = "[Options]\nEnableSound=0\nEnableColors=1\nEnableSystemButtons=1\n"
                    "WindowLeft=1500\nWindowTop=1500\nWindowWidth=2500\nWindowHeight=5000\n"
                    "SectionNum=3\nLastSection=1\nSection1Name=Tools\nSection2Name=Docs & Notes\n"
                    "Section3Name=Games\n[Sections]\nColor1=255\nColor2=16711680\n[Buttons]\n";
  const std::string texts[] = {"Editor",
                               "Terminal",
                               "Caf\xC3\xA9 \xC3\x9Cn\xC3\xAF"
                               "code long",
                               "Files",
                               "Browser",
                               "Mail",
                               "Manual",
                               "Notes",
                               "Letters",
                               "Chess"};
  const int sections[] = {1, 1, 1, 1, 1, 1, 2, 2, 2, 3};
  for (int k = 0; k < 10; ++k) {
    ini += "Button" + std::to_string(k + 1) + "=" +
           record("/usr/bin/prog" + std::to_string(k), sections[k], "tip " + texts[k], texts[k]) + "\n";
  }
  return ini;
}

class Bar : public testing::HeadlessBar {
protected:
  Bar() : HeadlessBar(settingsFile()) {}
};

TEST_F(Bar, OffscreenScreenIsNinetySixDpi) {
  // Every pixel expectation below is twips / 15.
  ASSERT_EQ(face->twipsPerPixel(), 15);
}

TEST_F(Bar, WindowIsTheFormsOuterRectangle) {
  EXPECT_TRUE(window().isVisible());
  EXPECT_EQ(window().windowTitle(), QStringLiteral("Ostra Quillbay"));
  EXPECT_EQ(window().frameGeometry(), QRect(100, 100, 167, 333));
}

TEST_F(Bar, ControlsStandWhereTheLayoutPutThem) {
  struct Case {
    const char* name;
    int index;
    QRect pixels;
  };
  // Twips of the layout, divided by 15 and rounded at each edge.
  for (const Case& c : {Case{"sectionButton", 0, QRect(15, 4, 128, 23)}, // 225, 52.5, 1925 x 350
                        Case{"sectionButton", 1, QRect(2, 30, 155, 24)}, // 25, 455, 2325 x 350
                        Case{"sectionButton", 2, QRect(2, 57, 155, 24)}, // 25, 857.5, 2325 x 350
                        Case{"oButton", -1, QRect(2, 4, 13, 23)},        // 25, 52.5, 200 x 350
                        Case{"aButton", -1, QRect(143, 4, 14, 23)},      // 2150, 52.5, 200 x 350
                        Case{"buttonBG", -1, QRect(1, 87, 156, 206)},    // 10, 1307.5, 2345 x 3092.5
                        Case{"buttonObj", 0, QRect(8, 94, 58, 58)},      // 125, 1407.5, 870 x 870
                        Case{"buttonObj", 1, QRect(8, 159, 58, 58)},     // 125, 2377.5
                        Case{"buttonObj", 2, QRect(73, 94, 58, 58)},     // 1095, 1407.5
                        Case{"buttonObj", 3, QRect(73, 159, 58, 58)},    // 1095, 2377.5
                        Case{"HScroll1", -1, QRect(3, 275, 153, 16)},    // 45, 4130, 2295 x 240
                        Case{"MinBut", -1, QRect(1, 296, 40, 13)},       // 15, 4440, 600 x 200
                        Case{"reOrgBut", -1, QRect(41, 296, 13, 13)}}) { // 615, 4440, 200 x 200
    EXPECT_EQ(widget(c.name, c.index).geometry(), c.pixels) << c.name << "(" << c.index << ")";
  }
}

TEST_F(Bar, EveryWidgetMirrorsItsControl) {
  int checked = 0;
  for (Control* control : form().all()) {
    QWidget* shown = face->widgetOf(*control);
    // Menus, and the buttons the form keeps from the user, have no widget.
    if (control->kind() == ControlKind::Menu || control->kind() == ControlKind::MenuItem ||
        (control->kind() == ControlKind::CommandButton &&
         form().accessibleOf(*control).role == AccessibleInfo::Role::Hidden)) {
      EXPECT_EQ(shown, nullptr) << control->path();
      continue;
    }
    ASSERT_NE(shown, nullptr) << control->path();
    EXPECT_EQ(shown->parentWidget(), &window()) << control->path();
    EXPECT_EQ(shown->geometry(),
              controlRect(control->Left(), control->Top(), control->Width(), control->Height(), 15))
        << control->path();
    EXPECT_EQ(shown->isVisibleTo(&window()), control->Visible()) << control->path();
    EXPECT_EQ(shown->isEnabled(), control->Enabled()) << control->path();
    EXPECT_EQ(shown->toolTip(), QString::fromStdString(control->ToolTipText())) << control->path();
    if (auto* button = qobject_cast<QAbstractButton*>(shown)) {
      EXPECT_EQ(button->text(), QString::fromUtf8(control->Caption().c_str())) << control->path();
    }
    ++checked;
  }
  EXPECT_GT(checked, 220);
}

TEST_F(Bar, CaptionsAndVisibilityFollowTheModel) {
  struct Case {
    const char* name;
    int index;
    QString caption;
    bool visible;
  };
  for (const Case& c :
       {Case{"sectionButton", 0, QStringLiteral("Tools"), true},
        Case{"sectionButton", 1, QStringLiteral("Docs && Notes"), true},
        Case{"sectionButton", 3, QString(), false}, Case{"oButton", -1, QStringLiteral(u"\u2022"), true},
        Case{"aButton", -1, QStringLiteral("?"), true}, Case{"buttonObj", 0, QStringLiteral("Editor"), true},
        // The first nine characters, not bytes.
        Case{"buttonObj", 2, QStringLiteral(u"Café Ünïc"), true},
        // The second page and the other sections are hidden.
        Case{"buttonObj", 4, QStringLiteral("Browser"), false}, Case{"buttonObj", 6, QString(), false},
        Case{"buttonRestart", -1, QStringLiteral("R"), true}}) {
    auto& button = static_cast<QAbstractButton&>(widget(c.name, c.index));
    if (!c.caption.isNull()) {
      EXPECT_EQ(button.text(), c.caption) << c.name << "(" << c.index << ")";
    }
    EXPECT_EQ(button.isVisibleTo(&window()), c.visible) << c.name << "(" << c.index << ")";
  }
  // The user's "&" in "Docs & Notes" makes no access key.
  EXPECT_TRUE(
      QKeySequence::mnemonic(static_cast<QAbstractButton&>(widget("sectionButton", 1)).text()).isEmpty());
  EXPECT_TRUE(widget("sectionButton", 0).font().bold());
  EXPECT_FALSE(widget("sectionButton", 1).font().bold());
  EXPECT_EQ(widget("buttonObj", 0).font().pointSizeF(), 6.75);
  // The section's colour, red in the low byte.
  EXPECT_EQ(widget("buttonBG").palette().color(QPalette::Window), QColor(255, 0, 0));
}

TEST_F(Bar, UserResizeArrangesTheBarAgain) {
  const QRect fourthBefore = widget("buttonObj", 3).geometry();
  // The form's size is the window's outer one, frame included.
  const QSize frame = window().frameGeometry().size() - window().size();
  window().resize(QSize(300, 400) - frame);
  pumpEvents();
  EXPECT_EQ(form().Width(), 4500);
  EXPECT_EQ(form().Height(), 6000);
  // Wider: the first section button grows with the window.
  EXPECT_EQ(widget("sectionButton", 0).geometry(), QRect(15, 4, 262, 23));
  // Taller and wider: three rows of four columns, so the fourth button moves
  // up into the second column's first row and the scroll bar goes.
  EXPECT_EQ(fourthBefore, QRect(73, 159, 58, 58));
  EXPECT_EQ(widget("buttonObj", 3).geometry(), QRect(73, 94, 58, 58));
  EXPECT_TRUE(widget("buttonObj", 4).isVisibleTo(&window()));
  EXPECT_FALSE(widget("HScroll1").isVisibleTo(&window()));
  EXPECT_EQ(window().frameGeometry().size(), QSize(300, 400));
}

TEST_F(Bar, UserResizeBeyondTheScreenKeepsTheWindowManager) {
  const QRect screen = window().screen()->geometry();
  const QSize frame = window().frameGeometry().size() - window().size();
  window().resize(QSize(screen.width(), 400) - frame);
  pumpEvents();
  EXPECT_EQ(form().Width(), screen.width() * 15);
  EXPECT_FALSE(screen.contains(window().frameGeometry()));
  EXPECT_FALSE(window().windowFlags().testFlag(Qt::X11BypassWindowManagerHint));
}

TEST_F(Bar, ResizeBelowTheMinimumWidthIsPutBack) {
  window().resize(50, 333);
  pumpEvents();
  EXPECT_EQ(form().Width(), 1600);
  EXPECT_EQ(window().frameGeometry().width(), 107);
}

TEST_F(Bar, ProgramResizeIsNoUserResize) {
  form().setWidth(3000);
  pumpEvents();
  EXPECT_EQ(window().frameGeometry().width(), 200);
  EXPECT_EQ(form().Width(), 3000);
  form().setLeft(3007);
  pumpEvents();
  EXPECT_EQ(window().pos(), QPoint(200, 100));
  // The model keeps what the program set, not the pixel it shows.
  EXPECT_EQ(form().Left(), 3007);
}

TEST_F(Bar, UserMoveUpdatesLeftAndTop) {
  // Once the window system has answered the bar's own placement.
  QTest::qWait(kWindowSystemAnswerMilliseconds);
  struct Case {
    QPoint moved;
    bool partlyOffScreen;
  };
  const QRect screen = window().screen()->geometry();
  // Partly beyond the screen's edge too: the window stays with the window
  // manager, which lets the user take it back.
  for (const Case& c :
       {Case{QPoint(40, 60), false}, Case{QPoint(-50, 100), true}, Case{QPoint(700, -30), true}}) {
    window().move(c.moved);
    pumpEvents();
    // Where the window system let the window go.
    const QRect frame = window().frameGeometry();
    EXPECT_LE((frame.topLeft() - c.moved).manhattanLength(), 4) << c.moved.x();
    EXPECT_EQ(!screen.contains(frame), c.partlyOffScreen) << c.moved.x();
    EXPECT_EQ(form().Left(), frame.left() * 15) << c.moved.x();
    EXPECT_EQ(form().Top(), frame.top() * 15) << c.moved.x();
    EXPECT_EQ(form().Width(), 2500) << c.moved.x();
    EXPECT_FALSE(window().windowFlags().testFlag(Qt::X11BypassWindowManagerHint)) << c.moved.x();
  }
}

TEST_F(Bar, ScrollingShowsTheSecondPage) {
  auto& bar = static_cast<QScrollBar&>(widget("HScroll1"));
  EXPECT_EQ(bar.maximum(), 1);
  bar.triggerAction(QAbstractSlider::SliderSingleStepAdd);
  pumpEvents();
  EXPECT_EQ(form().HScroll1().Value(), 1);
  EXPECT_TRUE(widget("buttonObj", 4).isVisibleTo(&window()));
  EXPECT_FALSE(widget("buttonObj", 0).isVisibleTo(&window()));
}

TEST_F(Bar, TheWheelOverTheButtonsPagesAsTheScrollBarDoes) {
  auto turn = [&](QWidget& over, int delta) {
    const QPointF at(over.width() / 2.0, over.height() / 2.0);
    QWheelEvent wheel(at, over.mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(&over, &wheel);
    pumpEvents();
  };
  turn(widget("buttonObj", 0), -120);
  EXPECT_EQ(form().HScroll1().Value(), 1);
  EXPECT_EQ(static_cast<QScrollBar&>(widget("HScroll1")).value(), 1);
  EXPECT_TRUE(widget("buttonObj", 4).isVisibleTo(&window()));
  // Half notches add up to one; over the background as over a button.
  turn(widget("buttonBG"), 60);
  EXPECT_EQ(form().HScroll1().Value(), 1);
  turn(widget("buttonBG"), 60);
  EXPECT_EQ(form().HScroll1().Value(), 0);
  EXPECT_TRUE(widget("buttonObj", 0).isVisibleTo(&window()));
  // The section buttons do not page.
  turn(widget("sectionButton", 0), -120);
  EXPECT_EQ(form().HScroll1().Value(), 0);
}

TEST_F(Bar, ClickOnASectionButtonShowsItsSection) {
  QTest::mouseClick(&widget("sectionButton", 1), Qt::LeftButton, Qt::NoModifier, QPoint(20, 10));
  pumpEvents();
  EXPECT_EQ(module->CurrentSection, 2);
  EXPECT_TRUE(widget("buttonObj", 6).isVisibleTo(&window()));
  EXPECT_FALSE(widget("buttonObj", 0).isVisibleTo(&window()));
  EXPECT_TRUE(widget("sectionButton", 1).font().bold());
  EXPECT_EQ(widget("buttonBG").palette().color(QPalette::Window), QColor(0, 0, 255));
  // The click parked the focus on the button kept out of sight, which has no
  // widget: the section button clicked keeps it, and no other control takes it.
  EXPECT_EQ(form().ActiveControl(), &form().hider());
  EXPECT_EQ(face->widgetOf(form().hider()), nullptr);
  EXPECT_EQ(window().focusWidget(), &widget("sectionButton", 1));
}

// The buttons of the sections out of sight have no widgets yet; shown, they
// get them, and stand where they would had they been made with the window:
// above the section's background, under the bottom row.
TEST_F(Bar, ButtonsOfAnotherSectionGetWidgetsWhenShownAndStandAboveTheBackground) {
  const auto made = [this](const char* path) { return window().findChild<QWidget*>(QLatin1String(path)); };
  EXPECT_NE(made("buttonObj(0)"), nullptr);
  EXPECT_EQ(made("buttonObj(6)"), nullptr);
  EXPECT_EQ(made("sectionButton(5)"), nullptr);

  QTest::mouseClick(&widget("sectionButton", 1), Qt::LeftButton, Qt::NoModifier, QPoint(20, 10));
  pumpEvents();
  for (int index : {6, 7, 8}) {
    QWidget* button = made(("buttonObj(" + std::to_string(index) + ")").c_str());
    ASSERT_NE(button, nullptr) << index;
    const Control& control = form().control("buttonObj", index);
    EXPECT_TRUE(button->isVisibleTo(&window())) << index;
    EXPECT_EQ(button->geometry(),
              controlRect(control.Left(), control.Top(), control.Width(), control.Height(), 15))
        << index;
    EXPECT_EQ(static_cast<QAbstractButton*>(button)->text(), QString::fromStdString(control.Caption()))
        << index;
    EXPECT_EQ(window().childAt(button->geometry().center()), button) << index;
  }
  // Still under the bottom row's buttons, as the form made them.
  const QWidgetList children = window().findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
  EXPECT_LT(children.indexOf(made("buttonObj(6)")), children.indexOf(&widget("oButton")));
  EXPECT_GT(children.indexOf(made("buttonObj(6)")), children.indexOf(&widget("buttonBG")));
}

TEST_F(Bar, AClickOnADisabledButtonIsAClickOnTheForm) {
  // Shaded to the top, the eject and edit-mode buttons are disabled so that a
  // click on the strip left on the screen restores the bar.
  form().reOrgBut().setEnabled(false);
  pumpEvents();
  QTest::mouseClick(&widget("reOrgBut"), Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
  pumpEvents();
  EXPECT_EQ(module->WindowShade, 1);
}

TEST_F(Bar, FilesDroppedOnTheBackgroundBecomeButtons) {
  const std::string notes = folder.write("notes.txt", "hello");
  const std::string plan = folder.write("plan.txt", "later");
  QMimeData files;
  files.setUrls({QUrl::fromLocalFile(QString::fromStdString(notes)),
                 QUrl(QStringLiteral("https://example.org/")),
                 QUrl::fromLocalFile(QString::fromStdString(plan))});
  QWidget& background = widget("buttonBG");
  const QPoint at(30, 30);
  QDragEnterEvent enter(at, Qt::CopyAction, &files, Qt::NoButton, Qt::NoModifier);
  QCoreApplication::sendEvent(&background, &enter);
  EXPECT_TRUE(enter.isAccepted());
  // Dragging over the background marks it with the focus.
  EXPECT_EQ(window().focusWidget(), &background);
  QDropEvent drop(at, Qt::CopyAction, &files, Qt::NoButton, Qt::NoModifier);
  QCoreApplication::sendEvent(&background, &drop);
  pumpEvents();
  EXPECT_TRUE(drop.isAccepted());

  ASSERT_EQ(module->ButtonCount, 12);
  EXPECT_EQ(module->ButtonText[10], "notes.txt");
  EXPECT_EQ(module->ButtonText[11], "plan.txt");
  EXPECT_EQ(module->ButtonSection[10], 1);
  EXPECT_EQ(widget("buttonObj", 10).toolTip(), QStringLiteral("notes.txt"));
  EXPECT_EQ(window().windowTitle(), QStringLiteral("Ostra Quillbay"));
  EXPECT_TRUE(widget("sectionButton", 0).isEnabled());
}

TEST_F(Bar, OtherDataDroppedOnTheFormIsRefusedWithAMessage) {
  QMimeData text;
  text.setText(QStringLiteral("just words"));
  const QPoint at(150, 320);
  QDragEnterEvent enter(at, Qt::CopyAction, &text, Qt::NoButton, Qt::NoModifier);
  QCoreApplication::sendEvent(&window(), &enter);
  EXPECT_TRUE(enter.isAccepted());
  QDropEvent drop(at, Qt::CopyAction, &text, Qt::NoButton, Qt::NoModifier);
  QCoreApplication::sendEvent(&window(), &drop);
  pumpEvents();
  EXPECT_EQ(module->ButtonCount, 10);
  EXPECT_NE(log.str().find("msgbox \"Only files, folders and menu entries become buttons: drop a file or a "
                           "menu entry here instead."),
            std::string::npos)
      << log.str();
}

} // namespace
} // namespace qb
