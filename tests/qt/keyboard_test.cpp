// The bar from the keyboard, in the real window with real key events: Tab
// walks the controls in the bar's order, the arrow keys move in the grid and
// page with it, Enter and Space start the focused button as a click does,
// Control with Page Up and Down switches sections, letters find a button in
// any section, the Menu key opens the focused button's menu and Escape
// closes what is open.

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "bar/form1.h"
#include "headless_bar.h"
#include "help/about.h"
#include "options/frmoptions.h"
#include "platform/qt/units.h"
#include "settings/module1.h"

namespace qb {
namespace {

using testing::pumpEvents;

std::string record(const std::string& path, int section, const std::string& tip, const std::string& text) {
  const char sep = '\xFF';
  return path + sep + std::to_string(section) + sep + tip + sep + text + sep;
}

// Section 1 (large buttons, a grid of 3 rows by 2 columns a page) holds
// eight buttons a..h, section 2 (text only) two, section 3 none.
std::string settings(const std::string& extraOptions = "") {
  std::string ini = "[Options]\nEnableSound=1\nEnableSystemButtons=1\nWindowLeft=1500\nWindowTop=1500\n"
                    "WindowWidth=2500\nWindowHeight=6000\nSectionNum=3\nLastSection=1\n"
                    "Section1Name=Tools\nSection1Size=-1\nSection2Name=Files\nSection2Size=3\n"
                    "Section3Name=Empty\nSection3Size=-1\n" +
                    extraOptions + "[Buttons]\n";
  int k = 1;
  for (char c = 'a'; c <= 'h'; ++c) {
    const std::string name(1, c);
    ini += "Button" + std::to_string(k++) + "=" +
           record("/nowhere/" + name + ".txt", 1, "tip " + name, name) + "\n";
  }
  ini += "Button" + std::to_string(k++) + "=" + record("/nowhere/notes.txt", 2, "My notes", "Notes") + "\n";
  ini += "Button" + std::to_string(k++) + "=" + record("/nowhere/Pictures", 2, "", "Pictures") + "\n";
  return ini;
}

class KeyboardBar : public testing::HeadlessBar {
protected:
  explicit KeyboardBar(const std::string& extraOptions = "") : HeadlessBar(settings(extraOptions)) {
    window().activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&window()));
    form().FocusFirstButton();
    pumpEvents();
  }

  // The name of the control with the focus, "buttonObj(3)".
  std::string focused() {
    QWidget* widget = window().focusWidget();
    return widget ? widget->objectName().toStdString() : std::string("none");
  }
  // A real key pressed and let go on the focused control.
  void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QWidget* target = window().focusWidget() ? window().focusWidget() : &window();
    QTest::keyClick(target, key, modifiers);
    pumpEvents();
  }
  void type(const char* text) {
    QTest::keyClicks(window().focusWidget(), QString::fromUtf8(text));
    pumpEvents();
  }
  std::string transcriptSince(std::size_t from) const { return log.str().substr(from); }
  QLabel* note() { return window().findChild<QLabel*>(QStringLiteral("note")); }
};

class KeyboardBarWithHome : public KeyboardBar {
protected:
  KeyboardBarWithHome() : KeyboardBar("UseHomeSection=1\nHomeSection=1\n") {}
};

std::string button(int slot) {
  return "buttonObj(" + std::to_string(slot) + ")";
}

TEST_F(KeyboardBar, TabWalksSectionsButtonsOptionsAboutThenTheBottomRow) {
  form().sectionButton(0).SetFocus();
  pumpEvents();
  std::vector<std::string> walked{focused()};
  for (int i = 0; i < 15; ++i) {
    press(Qt::Key_Tab);
    walked.push_back(focused());
  }
  // The eject button, disabled without a drive, is left out.
  const std::vector<std::string> expected{
      "sectionButton(0)", "sectionButton(1)", "sectionButton(2)", button(0),         button(1), button(2),
      button(3),          button(4),          button(5),          "oButton",         "aButton", "reOrgBut",
      "buttonLogoff",     "buttonShutdown",   "buttonRestart",    "sectionButton(0)"};
  EXPECT_EQ(walked, expected);
  press(Qt::Key_Backtab);
  EXPECT_EQ(focused(), "buttonRestart");
  // The arrows walk the row of other buttons the same way.
  press(Qt::Key_Left);
  EXPECT_EQ(focused(), "buttonShutdown");
  press(Qt::Key_Right);
  EXPECT_EQ(focused(), "buttonRestart");
  // Tab after a click, which hid the focus, starts at the first section.
  form().hider().SetFocus();
  pumpEvents();
  press(Qt::Key_Tab);
  EXPECT_EQ(focused(), "sectionButton(0)");
}

// Pixels of the widget as shown in its palette's highlight colour.
int highlighted(QWidget& shown) {
  const QColor highlight = shown.palette().color(QPalette::Highlight);
  const QImage image = shown.grab().toImage().convertToFormat(QImage::Format_ARGB32);
  int count = 0;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) count += image.pixelColor(x, y) == highlight ? 1 : 0;
  }
  return count;
}

TEST_F(KeyboardBar, TheKeyboardsFocusIsFramedAndAMousePressShowsNoFrame) {
  QWidget& first = widget("buttonObj", 0);
  ASSERT_EQ(focused(), button(0));
  press(Qt::Key_Down);
  press(Qt::Key_Up);
  ASSERT_EQ(focused(), button(0));
  // A frame all round, two pixels wide.
  EXPECT_GE(highlighted(first), 2 * (first.width() + first.height()));
  QWidget& second = widget("buttonObj", 1);
  const QPoint centre = second.geometry().center();
  QTest::mousePress(window().windowHandle(), Qt::LeftButton, Qt::NoModifier, centre);
  pumpEvents();
  EXPECT_EQ(highlighted(second), 0);
  QTest::mouseRelease(window().windowHandle(), Qt::LeftButton, Qt::NoModifier, centre);
  pumpEvents();
  // The click leaves the focus on the button clicked: the off-screen holder
  // the program parks it on takes none.
  EXPECT_EQ(focused(), button(1));
  // Focus given from elsewhere (the bar summoned) is framed when asked.
  form().FocusFirstButton();
  pumpEvents();
  EXPECT_EQ(highlighted(first), 0);
  face->showKeyboardFocus(form());
  pumpEvents();
  EXPECT_GE(highlighted(first), 2 * (first.width() + first.height()));
}

TEST_F(KeyboardBar, ArrowsMoveInTheGridAndPageAtItsEdges) {
  Control& scroll = form().HScroll1();
  ASSERT_TRUE(scroll.Visible());
  struct Step {
    Qt::Key key;
    int slot;
    int page;
  };
  // Three rows by two columns a page: a b c | d e f on the first, g h on the second.
  const Step steps[] = {
      {Qt::Key_Up, 0, 0},    {Qt::Key_Left, 0, 0},  {Qt::Key_Down, 1, 0}, {Qt::Key_Right, 4, 0},
      {Qt::Key_Right, 7, 1}, {Qt::Key_Right, 7, 1}, {Qt::Key_Down, 7, 1}, {Qt::Key_Up, 6, 1},
      {Qt::Key_Up, 5, 0},    {Qt::Key_Right, 7, 1}, {Qt::Key_Left, 4, 0}, {Qt::Key_Down, 5, 0},
      {Qt::Key_Down, 6, 1},  {Qt::Key_Home, 0, 0},  {Qt::Key_End, 7, 1},
  };
  ASSERT_EQ(focused(), button(0));
  int n = 0;
  for (const Step& step : steps) {
    press(step.key);
    EXPECT_EQ(focused(), button(step.slot)) << "step " << n;
    EXPECT_EQ(scroll.Value(), step.page) << "step " << n;
    EXPECT_TRUE(widget("buttonObj", step.slot).isVisible()) << "step " << n;
    ++n;
  }
}

TEST_F(KeyboardBar, PageKeysPageAsTheScrollBarDoes) {
  press(Qt::Key_Down);
  ASSERT_EQ(focused(), button(1));
  const std::size_t before = log.str().size();
  press(Qt::Key_PageDown);
  EXPECT_EQ(form().HScroll1().Value(), 1);
  // The same place on the next page, or its last button.
  EXPECT_EQ(focused(), button(7));
  EXPECT_NE(transcriptSince(before).find("scroll.wav"), std::string::npos) << transcriptSince(before);
  press(Qt::Key_PageDown);
  EXPECT_EQ(form().HScroll1().Value(), 1);
  press(Qt::Key_PageUp);
  EXPECT_EQ(form().HScroll1().Value(), 0);
  EXPECT_EQ(focused(), button(1));
}

TEST_F(KeyboardBar, ControlPageKeysSwitchSectionsAsAClickDoes) {
  const std::size_t before = log.str().size();
  press(Qt::Key_PageDown, Qt::ControlModifier);
  EXPECT_EQ(module->CurrentSection, 2);
  EXPECT_TRUE(form().sectionButton(1).FontBold());
  EXPECT_FALSE(form().sectionButton(0).FontBold());
  EXPECT_EQ(focused(), button(8));
  EXPECT_NE(transcriptSince(before).find("here.wav"), std::string::npos) << transcriptSince(before);
  press(Qt::Key_PageDown, Qt::ControlModifier);
  // An empty section: its section button takes the focus.
  EXPECT_EQ(module->CurrentSection, 3);
  EXPECT_EQ(focused(), "sectionButton(2)");
  press(Qt::Key_PageDown, Qt::ControlModifier);
  EXPECT_EQ(module->CurrentSection, 1);
  EXPECT_EQ(focused(), "sectionButton(0)");
  press(Qt::Key_PageUp, Qt::ControlModifier);
  EXPECT_EQ(module->CurrentSection, 3);
  EXPECT_EQ(focused(), "sectionButton(2)");
}

// Counts the controls that take the focus, as a screen reader hears them.
class FocusCount : public QObject {
public:
  explicit FocusCount(QWidget& window) : window_(window) { qApp->installEventFilter(this); }
  ~FocusCount() override { qApp->removeEventFilter(this); }
  FocusCount(const FocusCount&) = delete;
  FocusCount& operator=(const FocusCount&) = delete;
  bool eventFilter(QObject* watched, QEvent* event) override {
    auto* widget = qobject_cast<QWidget*>(watched);
    if (event->type() == QEvent::FocusIn && widget && widget->window() == &window_)
      taken.push_back(widget->objectName().toStdString());
    return false;
  }
  std::vector<std::string> taken;

private:
  QWidget& window_;
};

// Each key moves the focus straight to where it lands: one change, on that
// control, never through the controls between.
TEST_F(KeyboardBar, EachKeyMovesTheFocusOnceStraightToItsTarget) {
  struct Step {
    const char* what;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    const char* typed;
    std::string lands;
  };
  const Step steps[] = {
      {"End", Qt::Key_End, Qt::NoModifier, nullptr, button(7)},
      {"Home", Qt::Key_Home, Qt::NoModifier, nullptr, button(0)},
      {"Page Down", Qt::Key_PageDown, Qt::NoModifier, nullptr, button(6)},
      {"Page Up", Qt::Key_PageUp, Qt::NoModifier, nullptr, button(0)},
      {"Ctrl+Page Down", Qt::Key_PageDown, Qt::ControlModifier, nullptr, button(8)},
      {"Ctrl+Page Up", Qt::Key_PageUp, Qt::ControlModifier, nullptr, button(0)},
      {"typed", Qt::Key_unknown, Qt::NoModifier, "pic", button(9)},
      {"typed back", Qt::Key_unknown, Qt::NoModifier, "g", button(6)},
  };
  for (const Step& step : steps) {
    press(Qt::Key_Escape);
    FocusCount count(window());
    if (step.typed)
      type(step.typed);
    else
      press(step.key, step.modifiers);
    EXPECT_EQ(focused(), step.lands) << step.what;
    EXPECT_EQ(count.taken, std::vector<std::string>{step.lands}) << step.what;
  }
}

// Page Up and Down away from the buttons (on a section button, in the
// bottom row) turn the page and take the keyboard to its first button, so
// that the page turned to is heard; once, straight there.
TEST_F(KeyboardBar, PageKeysElsewhereGoToTheNewPagesFirstButton) {
  struct Step {
    const char* from;
    int fromIndex;
    Qt::Key key;
    int page;
    std::string lands;
  };
  const Step steps[] = {
      {"sectionButton", 0, Qt::Key_PageDown, 1, button(6)},
      {"sectionButton", 2, Qt::Key_PageUp, 0, button(0)},
      {"oButton", -1, Qt::Key_PageDown, 1, button(6)},
  };
  for (const Step& step : steps) {
    form().control(step.from, step.fromIndex).SetFocus();
    pumpEvents();
    FocusCount count(window());
    press(step.key);
    EXPECT_EQ(form().HScroll1().Value(), step.page) << step.from;
    EXPECT_EQ(focused(), step.lands) << step.from;
    EXPECT_EQ(count.taken, std::vector<std::string>{step.lands}) << step.from;
  }
}

TEST_F(KeyboardBar, EnterAndSpaceStartTheFocusedButtonAsAClickDoes) {
  struct Case {
    Qt::Key key;
    int slot;
    const char* path;
  };
  for (const Case& c :
       {Case{Qt::Key_Return, 2, "/nowhere/c.txt"}, Case{Qt::Key_Space, 4, "/nowhere/e.txt"}}) {
    form().buttonObj(c.slot).SetFocus();
    pumpEvents();
    const std::size_t before = log.str().size();
    press(c.key);
    const std::string said = transcriptSince(before);
    const auto down = said.find("clickdown.wav\" 0");
    const auto up = said.find("clickup.wav\" 0");
    const auto started = said.find(std::string("opendocument \"") + c.path + "\"");
    ASSERT_NE(started, std::string::npos) << said;
    EXPECT_TRUE(down < up && up < started) << said;
    EXPECT_EQ(said.find("opendocument", started + 1), std::string::npos) << said;
    // The keyboard's user keeps the focus frame on the button.
    EXPECT_EQ(focused(), button(c.slot));
  }
}

TEST_F(KeyboardBarWithHome, EnterGoesBackToTheHomeSectionAsAClickDoes) {
  press(Qt::Key_PageDown, Qt::ControlModifier);
  ASSERT_EQ(module->CurrentSection, 2);
  press(Qt::Key_Down);
  ASSERT_EQ(focused(), button(9));
  const std::size_t before = log.str().size();
  press(Qt::Key_Return);
  EXPECT_NE(transcriptSince(before).find("opendocument \"/nowhere/Pictures\""), std::string::npos);
  EXPECT_EQ(module->CurrentSection, 1);
  EXPECT_EQ(focused(), button(0));
  // Control alone keeps the section, as with the mouse.
  press(Qt::Key_PageDown, Qt::ControlModifier);
  press(Qt::Key_Return, Qt::ControlModifier);
  EXPECT_EQ(module->CurrentSection, 2);
}

TEST_F(KeyboardBar, InEditModeEnterStartsNothing) {
  form().reOrgBut().SetFocus();
  pumpEvents();
  press(Qt::Key_Return);
  ASSERT_TRUE(module->EditMode);
  EXPECT_EQ(focused(), "reOrgBut");
  form().buttonObj(0).SetFocus();
  pumpEvents();
  const std::size_t before = log.str().size();
  press(Qt::Key_Return);
  EXPECT_EQ(transcriptSince(before).find("opendocument"), std::string::npos) << transcriptSince(before);
}

TEST_F(KeyboardBar, TypingFindsAButtonInAnySection) {
  type("no");
  EXPECT_EQ(module->CurrentSection, 2);
  EXPECT_EQ(focused(), button(8));
  ASSERT_NE(note(), nullptr);
  EXPECT_TRUE(note()->isVisible());
  EXPECT_EQ(note()->text(), QStringLiteral("no"));
  // The tooltip counts too, and the current section is searched first.
  type("t");
  EXPECT_EQ(note()->text(), QStringLiteral("not"));
  press(Qt::Key_Backspace);
  EXPECT_EQ(note()->text(), QStringLiteral("no"));
  press(Qt::Key_Backspace);
  press(Qt::Key_Backspace);
  EXPECT_FALSE(note()->isVisible());
  type("TIP G");
  EXPECT_EQ(module->CurrentSection, 1);
  EXPECT_EQ(focused(), button(6));
  EXPECT_EQ(form().HScroll1().Value(), 1);
  const std::size_t before = log.str().size();
  press(Qt::Key_Return);
  EXPECT_NE(transcriptSince(before).find("opendocument \"/nowhere/g.txt\""), std::string::npos);
  EXPECT_FALSE(note()->isVisible());
}

TEST_F(KeyboardBar, TheTypedSearchGoesAfterAPause) {
  type("pic");
  EXPECT_EQ(focused(), button(9));
  ASSERT_TRUE(note()->isVisible());
  // The bar's clock passes the pause; the note goes once it has lasted.
  module->platform.loop.sleep(TypedSearch::kPauseMilliseconds + 1);
  EXPECT_TRUE(QTest::qWaitFor([&] { return !note()->isVisible(); }, 5000));
  // A new search starts from nothing.
  type("b");
  EXPECT_EQ(module->CurrentSection, 1);
  EXPECT_EQ(focused(), button(1));
}

TEST_F(KeyboardBar, TheMenuKeyOpensTheFocusedButtonsMenuAndEscapeClosesIt) {
  struct Case {
    const char* control;
    int index;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    const char* item;
  };
  for (const Case& c : {Case{"buttonObj", 3, Qt::Key_Menu, Qt::NoModifier, "Add/Edit &Button Text"},
                        Case{"sectionButton", 1, Qt::Key_F10, Qt::ShiftModifier, "&Add New Section"}}) {
    form().control(c.control, c.index).SetFocus();
    pumpEvents();
    QStringList items;
    QString firstItem;
    QString chosen;
    bool closed = false;
    QTimer::singleShot(0, [&] {
      auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
      if (!menu) return;
      for (const QAction* action : menu->actions()) {
        items << action->text();
        if (firstItem.isEmpty() && !action->isSeparator() && action->isVisible() && action->isEnabled())
          firstItem = action->text();
      }
      // Opened from the keyboard, its first item is chosen as it shows.
      QTest::qWait(50);
      chosen = menu->activeAction() ? menu->activeAction()->text() : QString();
      QTest::keyClick(menu, Qt::Key_Escape);
      closed = !menu->isVisible();
    });
    press(c.key, c.modifiers);
    EXPECT_TRUE(items.contains(QString::fromUtf8(c.item))) << c.control;
    EXPECT_FALSE(firstItem.isEmpty()) << c.control;
    EXPECT_EQ(chosen, firstItem) << c.control;
    EXPECT_TRUE(closed) << c.control;
    EXPECT_EQ(module->MenuIndex, c.index) << c.control;
    EXPECT_EQ(focused(), std::string(c.control) + "(" + std::to_string(c.index) + ")");
  }
  EXPECT_EQ(module->CurrentSection, 1);
}

TEST_F(KeyboardBar, EscapeClosesTheOptionsPanelAndTheHelpWindow) {
  form().oButton().SetFocus();
  pumpEvents();
  press(Qt::Key_Space);
  ASSERT_NE(module->OptionsOpen, 0);
  EXPECT_EQ(focused(), "oButton");
  press(Qt::Key_Escape);
  EXPECT_EQ(module->OptionsOpen, 0);
  // Escape in the panel itself closes it as well.
  press(Qt::Key_Space);
  ASSERT_NE(module->OptionsOpen, 0);
  QWidget* panel = face->windowOf(module->optionsPanel());
  ASSERT_NE(panel, nullptr);
  QTest::keyClick(panel->focusWidget() ? panel->focusWidget() : panel, Qt::Key_Escape);
  pumpEvents();
  EXPECT_EQ(module->OptionsOpen, 0);

  form().aButton().SetFocus();
  pumpEvents();
  press(Qt::Key_Return);
  ASSERT_TRUE(module->about().Loaded());
  press(Qt::Key_Escape);
  EXPECT_FALSE(module->about().Loaded());
}

} // namespace
} // namespace qb
