// Real input on the face's widgets reaches the handlers by name, with the
// arguments the program expects, and the widgets follow their controls.

#include <QAbstractButton>
#include <QCheckBox>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

#include "fixtures.h"
#include "platform/qt/face.h"
#include "platform/qt/units.h"
#include "probe_form.h"

namespace qb {
namespace {

using testing::ProbeForm;
using testing::pumpEvents;
using Names = std::vector<std::string>;

class Face : public ::testing::Test {
protected:
  // Showing the form and pumping events creates the widgets and gives them their geometry before
  // any input is sent.
  Face() {
    probe.Show();
    pumpEvents();
  }

  QWidget& window() { return *face.windowOf(probe); }
  // The default index -1 is the one used for controls outside an array, such as pad and label.
  // Both helpers dereference what the face returns without checking it.
  QWidget& widget(const char* name, int index = -1) { return *face.widgetOf(probe.control(name, index)); }
  void press(QWidget& target, Qt::MouseButton button, Qt::KeyboardModifiers modifiers, QPoint at) {
    QTest::mousePress(&target, button, modifiers, at);
  }
  void release(QWidget& target, Qt::MouseButton button, Qt::KeyboardModifiers modifiers, QPoint at) {
    QTest::mouseRelease(&target, button, modifiers, at);
  }

  // Member order matters here. probe is built from forms, and face is built last, so it sees the
  // probe's form; it is also destroyed first.
  Forms forms;
  ProbeForm probe{forms};
  QtFace face{forms};
};

TEST_F(Face, MouseArgumentsAreThePlatformsButtonsShiftsAndTwips) {
  struct Case {
    Qt::MouseButton button;
    Qt::KeyboardModifiers modifiers;
    QPoint at;
    int vbButton;
    int vbShift;
  };
  // Each case pairs Qt input with the numbers the handler must see. Button 1 is left, 2 is right
  // and 4 is middle. Shift adds 1, Ctrl adds 2 and Alt adds 4, so Shift+Alt is 5 and Ctrl+Alt is
  // 6.
  for (const Case& c : {Case{Qt::LeftButton, Qt::NoModifier, QPoint(3, 4), 1, 0},
                        Case{Qt::RightButton, Qt::ShiftModifier, QPoint(1, 2), 2, 1},
                        Case{Qt::MiddleButton, Qt::ControlModifier, QPoint(99, 1), 4, 2},
                        Case{Qt::LeftButton, Qt::ShiftModifier | Qt::AltModifier, QPoint(10, 20), 1, 5},
                        Case{Qt::RightButton, Qt::ControlModifier | Qt::AltModifier, QPoint(5, 5), 2, 6}}) {
    probe.events.clear();
    press(widget("pad"), c.button, c.modifiers, c.at);
    release(widget("pad"), c.button, c.modifiers, c.at);
    // A picture box clicks with the left or the right button, as a form does.
    const Names expected = c.vbButton == 4 ? Names{"pad_MouseDown", "pad_MouseUp"}
                                           : Names{"pad_MouseDown", "pad_MouseUp", "pad_Click"};
    EXPECT_EQ(probe.names(), expected) << c.vbButton;
    const ProbeForm::Event* down = probe.last("pad_MouseDown");
    ASSERT_NE(down, nullptr);
    EXPECT_EQ(down->args.button, c.vbButton);
    EXPECT_EQ(down->args.shift, c.vbShift);
    // Coordinates are pixels times 15 twips, so QPoint(3, 4) arrives as x 45 and y 60.
    EXPECT_EQ(down->args.x, c.at.x() * 15);
    EXPECT_EQ(down->args.y, c.at.y() * 15);
    // pad is not in an array, so its events carry index -1.
    EXPECT_EQ(down->args.index, -1);
    EXPECT_EQ(probe.last("pad_MouseUp")->args.button, c.vbButton);
  }
}

TEST_F(Face, ButtonArraysPassTheirIndexAndClickOnlyWithTheLeftButton) {
  QTest::mouseClick(&widget("button", 1), Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
  EXPECT_EQ(probe.names(), (Names{"button_MouseDown", "button_MouseUp", "button_Click"}));
  // Every event from the second button of the array carries index 1.
  for (const auto& event : probe.events) EXPECT_EQ(event.args.index, 1) << event.name;

  probe.events.clear();
  // A right click on a button reports button 2 and gives a down and an up but no Click, unlike the
  // picture box.
  QTest::mouseClick(&widget("button", 0), Qt::RightButton, Qt::NoModifier, QPoint(10, 10));
  EXPECT_EQ(probe.names(), (Names{"button_MouseDown", "button_MouseUp"}));
  EXPECT_EQ(probe.last("button_MouseDown")->args.button, 2);
}

TEST_F(Face, ControlsInAutomaticDragModeReportNoMouseEvents) {
  // In drag mode 1 the press starts a drag instead of reaching the mouse handlers.
  probe.control("button", 0).setDragMode(1);
  probe.control("pad").setDragMode(1);
  // Only a left press starts the drag; the others are swallowed too.
  QTest::mouseClick(&widget("button", 0), Qt::RightButton);
  QTest::mouseClick(&widget("pad"), Qt::MiddleButton);
  EXPECT_TRUE(probe.events.empty());
  // Back in mode 0, the same right click reports its events again.
  probe.control("button", 0).setDragMode(0);
  QTest::mouseClick(&widget("button", 0), Qt::RightButton);
  EXPECT_EQ(probe.names(), (Names{"button_MouseDown", "button_MouseUp"}));
}

TEST_F(Face, ReleaseOutsideTheControlIsNoClick) {
  press(widget("pad"), Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
  // The release is 500 pixels to the right, outside the pad, so there is a down and an up but no
  // Click.
  release(widget("pad"), Qt::LeftButton, Qt::NoModifier, QPoint(500, 5));
  EXPECT_EQ(probe.names(), (Names{"pad_MouseDown", "pad_MouseUp"}));
}

TEST_F(Face, TheFormsEmptyAreaReportsToTheForm) {
  // 390, 20 lies beside every control.
  QTest::mouseClick(&window(), Qt::LeftButton, Qt::ShiftModifier, QPoint(390, 20));
  EXPECT_EQ(probe.names(), (Names{"Form_MouseDown", "Form_MouseUp", "Form_Click"}));
  // x 390 pixels arrives as 5850 twips, and the Shift modifier as shift 1.
  EXPECT_EQ(probe.last("Form_MouseDown")->args.x, 390 * 15);
  EXPECT_EQ(probe.last("Form_MouseDown")->args.shift, 1);
  // A control's own press does not reach the form as well.
  probe.events.clear();
  QTest::mouseClick(&widget("label"), Qt::LeftButton);
  EXPECT_TRUE(probe.events.empty());
}

TEST_F(Face, MovesReportTheButtonsHeld) {
  // No button changes in a move, so the button argument is the set held: left 1 plus right 2 gives
  // 3. Ctrl gives shift 2, and (20, 30) pixels become 300 and 450 twips.
  QMouseEvent move(QEvent::MouseMove, QPointF(20, 30), window().mapToGlobal(QPointF(20, 30)), Qt::NoButton,
                   Qt::LeftButton | Qt::RightButton, Qt::ControlModifier);
  QCoreApplication::sendEvent(&window(), &move);
  const ProbeForm::Event* moved = probe.last("Form_MouseMove");
  ASSERT_NE(moved, nullptr);
  EXPECT_EQ(moved->args.button, 3);
  EXPECT_EQ(moved->args.shift, 2);
  EXPECT_EQ(moved->args.x, 300);
  EXPECT_EQ(moved->args.y, 450);
}

TEST_F(Face, TheProgramsResizeRaisesResizeOnlyInTheModel) {
  probe.events.clear();
  // 7500 twips divided by 15 gives a 500-pixel frame width. The program's own resize raises
  // Form_Resize once, and the window's resulting resize raises no second one.
  probe.setWidth(7500);
  pumpEvents();
  EXPECT_EQ(window().frameGeometry().width(), 500);
  EXPECT_EQ(probe.names(), Names{"Form_Resize"});
  EXPECT_EQ(probe.Width(), 7500);

  probe.events.clear();
  // frame is the outer size minus the client size. Subtracting it makes the outer frame 420 x 300
  // pixels, that is 6300 x 4500 twips, and the height of 300 pixels is unchanged.
  const QSize frame = window().frameGeometry().size() - window().size();
  window().resize(QSize(420, 300) - frame);
  pumpEvents();
  // Only the width changed, so one resize.
  EXPECT_EQ(probe.names(), Names{"Form_Resize"});
  EXPECT_EQ(probe.Width(), 6300);
  EXPECT_EQ(probe.Height(), 4500);
}

TEST_F(Face, TheMouseOnADisabledControlIsTheMouseOnItsForm) {
  probe.control("pad").setEnabled(false);
  probe.control("button", 0).setEnabled(false);
  EXPECT_FALSE(widget("pad").isEnabled());
  QTest::mouseClick(&widget("pad"), Qt::LeftButton);
  QTest::mouseClick(&widget("button", 0), Qt::LeftButton);
  // Both clicks on disabled controls arrive as full Down, Up and Click sets on the form.
  EXPECT_EQ(probe.names(), (Names{"Form_MouseDown", "Form_MouseUp", "Form_Click", "Form_MouseDown",
                                  "Form_MouseUp", "Form_Click"}));
  probe.events.clear();
  probe.control("button", 0).setEnabled(true);
  QTest::mouseClick(&widget("button", 0), Qt::LeftButton);
  EXPECT_EQ(probe.names(), (Names{"button_MouseDown", "button_MouseUp", "button_Click"}));
}

TEST_F(Face, NoInputReachesAHandlerOnceTheProgramEnded) {
  bool ended = false;
  // The face consults this query on input. Once it returns true, clicks on a button and on the
  // form and a scroll-bar step all raise nothing.
  face.setEndedQuery([&ended] { return ended; });
  QTest::mouseClick(&widget("button", 0), Qt::LeftButton);
  EXPECT_EQ(probe.names(), (Names{"button_MouseDown", "button_MouseUp", "button_Click"}));
  probe.events.clear();
  ended = true;
  QTest::mouseClick(&widget("button", 0), Qt::LeftButton);
  QTest::mouseClick(&window(), Qt::LeftButton, Qt::NoModifier, QPoint(390, 20));
  static_cast<QScrollBar&>(widget("bar")).triggerAction(QAbstractSlider::SliderSingleStepAdd);
  EXPECT_TRUE(probe.events.empty());
  // The scroll-bar step did not reach the model either, so the control's Value stays 0.
  EXPECT_EQ(probe.control("bar").Value(), 0);
}

// Drag enter, move, leave and drop of `data` on `target`; whether the enter
// was taken.
bool dragOnto(QWidget& target, QMimeData& data, bool drop) {
  // Fixed input for every drag: point (6, 7), the left button and Ctrl. The drop test expects
  // these to arrive as button 1, shift 2 and x 90 twips.
  const QPoint at(6, 7);
  QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::ControlModifier);
  QCoreApplication::sendEvent(&target, &enter);
  // A rejected enter means the widget does not take this drag, so no move, drop or leave is sent
  // after it.
  if (!enter.isAccepted()) return false;
  QDragMoveEvent move(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::ControlModifier);
  QCoreApplication::sendEvent(&target, &move);
  if (drop) {
    QDropEvent dropped(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::ControlModifier);
    QCoreApplication::sendEvent(&target, &dropped);
  } else {
    QDragLeaveEvent leave;
    QCoreApplication::sendEvent(&target, &leave);
  }
  return true;
}

TEST_F(Face, DroppedDataIsAFileListOnlyWhenItListsLocalFiles) {
  struct Case {
    const char* what;
    QList<QUrl> urls;
    QString text;
    bool hasFiles;
    std::vector<std::string> files;
  };
  // hasFiles is true when at least one URL is a local file. Other URLs are left out of the list,
  // and text alone gives no files.
  const std::vector<Case> cases = {
      {"two files",
       {QUrl::fromLocalFile("/tmp/a b.txt"), QUrl::fromLocalFile("/srv/x")},
       {},
       true,
       {"/tmp/a b.txt", "/srv/x"}},
      {"a file among links",
       {QUrl("https://example.org/"), QUrl::fromLocalFile("/tmp/c")},
       {},
       true,
       {"/tmp/c"}},
      {"links only", {QUrl("https://example.org/")}, {}, false, {}},
      {"text", {}, QStringLiteral("words"), false, {}},
      {"non-ASCII name", {QUrl::fromLocalFile(QStringLiteral(u"/tmp/Café"))}, {}, true, {"/tmp/Caf\xC3\xA9"}},
      // A name's bytes reach the program as they are, whatever they encode.
      {"a name that is not UTF-8", {QUrl::fromEncoded("file:///tmp/Caf%E9")}, {}, true, {"/tmp/Caf\xE9"}},
      {"a line break and a per cent sign",
       {QUrl::fromEncoded("file:///tmp/a%0Ab%25")},
       {},
       true,
       {"/tmp/a\nb%"}},
      {"the local host named", {QUrl::fromEncoded("file://localhost/tmp/d")}, {}, true, {"/tmp/d"}},
  };
  for (const Case& c : cases) {
    probe.events.clear();
    QMimeData data;
    // Only the non-empty parts are set, so the "text" case carries no URLs and the other cases
    // carry no text.
    if (!c.urls.isEmpty()) data.setUrls(c.urls);
    if (!c.text.isEmpty()) data.setText(c.text);
    ASSERT_TRUE(dragOnto(widget("pad"), data, true)) << c.what;
    // The enter and the move both report as OLEDragOver, followed by the drop.
    EXPECT_EQ(probe.names(), (Names{"pad_OLEDragOver", "pad_OLEDragOver", "pad_OLEDragDrop"})) << c.what;
    const ProbeForm::Event* drop = probe.last("pad_OLEDragDrop");
    EXPECT_EQ(drop->data.hasFiles, c.hasFiles) << c.what;
    EXPECT_EQ(drop->data.files, c.files) << c.what;
    EXPECT_EQ(drop->args.button, 1) << c.what;
    EXPECT_EQ(drop->args.shift, 2) << c.what;
    // x 6 pixels gives 90 twips. The expected effect is 1 in every case, all of which are sent
    // with Qt::CopyAction.
    EXPECT_EQ(drop->args.x, 90) << c.what;
    EXPECT_EQ(drop->args.effect, 1) << c.what;
  }
}

TEST_F(Face, DragOverReportsEnterOverAndLeave) {
  QMimeData data;
  data.setUrls({QUrl::fromLocalFile("/tmp/f")});
  ASSERT_TRUE(dragOnto(widget("pad"), data, false));
  ASSERT_EQ(probe.names(), (Names{"pad_OLEDragOver", "pad_OLEDragOver", "pad_OLEDragOver"}));
  // The state is 0 on the enter, 2 on the move and 1 on the leave.
  EXPECT_EQ(probe.events[0].args.state, 0);
  EXPECT_EQ(probe.events[1].args.state, 2);
  EXPECT_EQ(probe.events[2].args.state, 1);
  // The leave carries what was dragged, though Qt's leave event does not.
  EXPECT_EQ(probe.events[2].data.files, std::vector<std::string>{"/tmp/f"});
}

TEST_F(Face, ControlsWithoutDropHandlersLeaveDropsToTheForm) {
  // The label refuses drops and the window takes them, which is why all three events below are the
  // form's.
  EXPECT_FALSE(widget("label").acceptDrops());
  EXPECT_TRUE(window().acceptDrops());
  QMimeData data;
  data.setUrls({QUrl::fromLocalFile("/tmp/f")});
  // Qt hands the enter on to the first parent that takes drops.
  ASSERT_TRUE(dragOnto(widget("label"), data, true));
  EXPECT_EQ(probe.names(), (Names{"Form_OLEDragOver", "Form_OLEDragOver", "Form_OLEDragDrop"}));
}

// A left press, moves and a release as the window system delivers them: the
// press goes to the widget under it, and while the button is held every
// move and the release go to that widget, wherever the pointer is.
class ControlDrags : public Face {
protected:
  // Button 0 of the array is in drag mode 1 for every test in this fixture.
  ControlDrags() { probe.control("button", 0).setDragMode(1); }

  QWindow* handle() { return window().windowHandle(); }
  // Gives centres in window coordinates, because these events go to the window handle rather than
  // to a widget.
  QPoint centreOf(const char* name, int index = -1) {
    QWidget& target = widget(name, index);
    return target.mapTo(&window(), target.rect().center());
  }
  void pressAt(QPoint at) { QTest::mousePress(handle(), Qt::LeftButton, Qt::NoModifier, at); }
  void moveTo(QPoint at) { QTest::mouseMove(handle(), at); }
  void releaseAt(QPoint at) { QTest::mouseRelease(handle(), Qt::LeftButton, Qt::NoModifier, at); }
  QWidget* image() { return window().findChild<QWidget*>(QStringLiteral("controlDragImage")); }

  // The events with their index, and the state of a DragOver: "button_DragOver 1 2".
  Names dragEvents() const {
    Names seen;
    for (const auto& event : probe.events) {
      // The index is always appended, but the state only for names ending in _DragOver, so a drop
      // reads like "button_DragDrop 1".
      seen.push_back(event.name + " " + std::to_string(event.args.index) +
                     (event.name.ends_with("_DragOver") ? " " + std::to_string(event.args.state) : ""));
    }
    return seen;
  }
};

TEST_F(ControlDrags, ThePressedControlIsDraggedOntoTheControlUnderTheRelease) {
  const QPoint start = centreOf("button", 0);
  pressAt(start);
  moveTo(start + QPoint(3, 0));
  // A few pixels do not show the drag yet.
  EXPECT_EQ(image(), nullptr);
  const QPoint over = centreOf("button", 1);
  // Moving onto button 1 goes past the threshold, so the image now exists.
  moveTo(over);
  ASSERT_NE(image(), nullptr);
  EXPECT_TRUE(image()->isVisible());
  // The image keeps the pressed point under the pointer.
  EXPECT_EQ(image()->geometry(),
            QRect(over - (start - widget("button", 0).pos()), widget("button", 0).size()));
  // An override cursor is set during the drag and must be cleared after the release.
  EXPECT_NE(QGuiApplication::overrideCursor(), nullptr);
  releaseAt(over);

  // On button 0: enter (0), over (2) and leave (1). Then on button 1: enter and over, followed by
  // the drop on button 1.
  EXPECT_EQ(dragEvents(), (Names{"button_DragOver 0 0", "button_DragOver 0 2", "button_DragOver 0 1",
                                 "button_DragOver 1 0", "button_DragOver 1 2", "button_DragDrop 1"}));
  const ProbeForm::Event* drop = probe.last("button_DragDrop");
  // The drop names the model's dragged control as its source.
  EXPECT_EQ(drop->args.source, &probe.control("button", 0));
  // Twips inside the target.
  const QPoint inside = widget("button", 1).mapFrom(&window(), over);
  EXPECT_EQ(drop->args.x, inside.x() * 15);
  EXPECT_EQ(drop->args.y, inside.y() * 15);
  EXPECT_EQ(image(), nullptr);
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST_F(ControlDrags, APressAndReleaseInPlaceDropsOnTheControlItself) {
  const QPoint start = centreOf("button", 0);
  pressAt(start);
  releaseAt(start);
  // Releasing in place gives an enter and an over on the source, then a drop on it with no leave.
  EXPECT_EQ(dragEvents(), (Names{"button_DragOver 0 0", "button_DragOver 0 2", "button_DragDrop 0"}));
  EXPECT_EQ(probe.last("button_DragDrop")->args.source, &probe.control("button", 0));

  // Each press of a double click is a drag of its own.
  probe.events.clear();
  QTest::mouseDClick(handle(), Qt::LeftButton, Qt::NoModifier, start);
  const Names seen = dragEvents();
  // The double click's two presses must each end in a drop on button 0, giving exactly two drops.
  EXPECT_EQ(std::count(seen.begin(), seen.end(), "button_DragDrop 0"), 2) << ::testing::PrintToString(seen);
}

TEST_F(ControlDrags, EscapeOrAReleaseWhereNothingTakesTheDragDropsNothing) {
  struct Case {
    const char* what;
    std::function<void()> end;
  };
  // 40 pixels past the window's right edge, at the height of the buttons.
  const QPoint outside(window().width() + 40, 20);
  const std::vector<Case> cases = {
      {"Escape",
       [this] {
         QTest::keyClick(&window(), Qt::Key_Escape);
         releaseAt(centreOf("button", 1));
       }},
      {"outside the window", [this, outside] { releaseAt(outside); }},
      // The picture box takes dropped files, not dragged controls.
      {"a control without drag handlers", [this] { releaseAt(centreOf("pad")); }},
      {"another button pressed", [this] {
         // A right press and release on button 1 while the left button is still held must end the
         // drag before the left release comes.
         QTest::mousePress(handle(), Qt::RightButton, Qt::NoModifier, centreOf("button", 1));
         QTest::mouseRelease(handle(), Qt::RightButton, Qt::NoModifier, centreOf("button", 1));
         releaseAt(centreOf("button", 1));
       }}};
  for (const Case& c : cases) {
    probe.events.clear();
    pressAt(centreOf("button", 0));
    moveTo(centreOf("button", 1));
    // In every case the press on button 0 and the move onto button 1 enter button 1 before the
    // drag is ended.
    c.end();
    const Names seen = dragEvents();
    EXPECT_EQ(probe.last("button_DragDrop"), nullptr) << c.what;
    // The control that was entered is left again.
    ASSERT_FALSE(seen.empty()) << c.what;
    EXPECT_EQ(seen.back(), "button_DragOver 1 1") << c.what;
    // In drag mode no MouseDown reaches the handler in any of the ways the drag ends.
    EXPECT_EQ(probe.last("button_MouseDown"), nullptr) << c.what;
    EXPECT_EQ(image(), nullptr) << c.what;
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr) << c.what;
  }
  // After all of them the button drags again.
  probe.events.clear();
  pressAt(centreOf("button", 0));
  // A press and a release with no moves still drop, so no case left the drag stuck.
  releaseAt(centreOf("button", 1));
  EXPECT_NE(probe.last("button_DragDrop"), nullptr);
}

TEST_F(Face, PopupMenuShowsItsItemsAndClicksTheChosenOneAfterClosing) {
  QStringList shown;
  bool offEnabled = true;
  bool redChecked = false;
  bool clickedWhileOpen = false;
  // The zero timer fires inside the menu's own loop, because PopupMenu returns only after the menu
  // closes. It records the items, makes Blue the active item and presses Return.
  QTimer::singleShot(0, [&] {
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(menu, nullptr);
    for (QAction* action : menu->actions()) {
      shown << (action->isSeparator() ? QStringLiteral("-") : action->text());
      if (action->text() == QLatin1String("Off")) offEnabled = action->isEnabled();
      if (action->text() == QLatin1String("&Red")) redChecked = action->isChecked();
      if (action->text() == QLatin1String("&Blue")) menu->setActiveAction(action);
    }
    QTest::keyClick(menu, Qt::Key_Return);
    // Return has closed the menu here, but the chosen item's Click must not have run yet.
    clickedWhileOpen = probe.last("colors_Click") != nullptr;
  });
  probe.PopupMenu(probe.control("menu"));
  // Separators are recorded as "-", and the & markers remain in the item texts.
  EXPECT_EQ(shown, (QStringList{"&First", "-", "Off", "&Red", "&Blue"}));
  EXPECT_FALSE(offEnabled);
  EXPECT_TRUE(redChecked);
  EXPECT_FALSE(clickedWhileOpen);
  ASSERT_EQ(probe.names(), Names{"colors_Click"});
  // The chosen item reports index 1 in its array.
  EXPECT_EQ(probe.events[0].args.index, 1);
}

TEST_F(Face, PopupMenuClosedWithoutAChoiceClicksNothing) {
  QTimer::singleShot(0, [] {
    // Escape closes the menu with no choice. If no popup is open, there is nothing to close.
    if (QWidget* menu = QApplication::activePopupWidget()) QTest::keyClick(menu, Qt::Key_Escape);
  });
  probe.PopupMenu(probe.control("menu"));
  EXPECT_TRUE(probe.events.empty());
}

TEST_F(Face, ScrollBarRaisesChangeOnceForTheUsersScroll) {
  auto& bar = static_cast<QScrollBar&>(widget("bar"));
  // The maximum is 5, and a page step here moves the model's value by 1.
  EXPECT_EQ(bar.maximum(), 5);
  bar.triggerAction(QAbstractSlider::SliderPageStepAdd);
  EXPECT_EQ(probe.control("bar").Value(), 1);
  EXPECT_EQ(probe.names(), Names{"bar_Change"});
  probe.events.clear();
  // The program's own change raises Change in the model, not again here.
  probe.control("bar").setValue(4);
  EXPECT_EQ(bar.value(), 4);
  EXPECT_EQ(probe.names(), Names{"bar_Change"});
}

TEST_F(Face, CheckBoxClicksToggleItsValue) {
  auto& box = static_cast<QCheckBox&>(widget("check"));
  Control& check = probe.control("check");
  struct Step {
    double before;
    double after;
  };
  // Value 0 goes to 1 and 1 goes to 0. A grey box, value 2, becomes 1 when clicked.
  for (const Step& step : {Step{0, 1}, Step{1, 0}, Step{2, 1}}) {
    check.setValue(step.before);
    // 1 shows Checked, 2 shows PartiallyChecked and any other value shows Unchecked.
    EXPECT_EQ(box.checkState(), step.before == 1   ? Qt::Checked
                                : step.before == 2 ? Qt::PartiallyChecked
                                                   : Qt::Unchecked);
    probe.events.clear();
    QTest::mouseClick(&box, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    EXPECT_EQ(check.Value(), step.after) << step.before;
    EXPECT_EQ(box.checkState(), step.after == 1 ? Qt::Checked : Qt::Unchecked) << step.before;
    EXPECT_EQ(probe.last("check_Click") != nullptr, true) << step.before;
  }
}

TEST_F(Face, OptionButtonClickSetsItOnly) {
  Control& option = probe.control("option");
  QTest::mouseClick(&widget("option"), Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
  EXPECT_TRUE(option.OptionValue());
  EXPECT_NE(probe.last("option_Click"), nullptr);
  // A second click leaves it set: the program clears options, not the user.
  QTest::mouseClick(&widget("option"), Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
  EXPECT_TRUE(option.OptionValue());
  EXPECT_TRUE(static_cast<QAbstractButton&>(widget("option")).isChecked());
}

TEST_F(Face, WidgetsFollowTheirControlsProperties) {
  // The caption keeps its ampersand as plain text.
  EXPECT_EQ(static_cast<QLabel&>(widget("label")).text(), QStringLiteral("Drag & Drop"));
  EXPECT_EQ(widget("pad").palette().color(QPalette::Window), QColor(0, 255, 0));
  Control& button = probe.control("button", 0);
  button.setToolTipText("Tip & more");
  button.setFontName("Arial");
  button.setFontSize(6.75);
  button.setFontBold(true);
  button.setFontItalic(true);
  button.setVisible(false);
  QWidget& shown = widget("button", 0);
  EXPECT_EQ(shown.toolTip(), QStringLiteral("Tip & more"));
  // 6.75 points reaches the widget's font unrounded.
  EXPECT_EQ(shown.font().pointSizeF(), 6.75);
  EXPECT_TRUE(shown.font().bold());
  EXPECT_TRUE(shown.font().italic());
  EXPECT_FALSE(shown.isVisibleTo(&window()));
  button.Move(600, 300);
  // Move takes twips, so 600 by 300 places the widget at 40 by 20 pixels.
  EXPECT_EQ(shown.pos(), QPoint(40, 20));
  probe.control("label").setNumber(Property::ForeColor, 0xFF0000);
  // ForeColor 0xFF0000 shows as blue: the number's lowest byte is red and its third byte is blue.
  EXPECT_EQ(widget("label").palette().color(QPalette::WindowText), QColor(0, 0, 255));
}

TEST_F(Face, GraphicalButtonsDrawTheirPictureAboveTheCaption) {
  // An opaque red 36-by-36 image.
  QImage red(36, 36, QImage::Format_ARGB32);
  red.fill(0xFFFF0000);
  Control& button = probe.control("button", 0);
  // With Style 1 the button draws its picture; with Style 0 it does not.
  button.setNumber(Property::Style, 1);
  button.setPicture(pictureFromImage("red", red));
  const QImage drawn = widget("button", 0).grab().toImage();
  // The picture is centred across and stands above the middle.
  EXPECT_EQ(drawn.pixelColor(drawn.width() / 2, drawn.height() / 2 - 10), QColor(255, 0, 0));
  // Six pixels above the bottom lies the caption area, which must not be covered by red.
  EXPECT_NE(drawn.pixelColor(drawn.width() / 2, drawn.height() - 6), QColor(255, 0, 0));

  button.setNumber(Property::Style, 0);
  const QImage plain = widget("button", 0).grab().toImage();
  EXPECT_NE(plain.pixelColor(plain.width() / 2, plain.height() / 2 - 10), QColor(255, 0, 0));
}

TEST_F(Face, FocusGoesWhereTheProgramSends) {
  // SetFocus on a control moves Qt's focus to its widget within the window.
  probe.control("button", 1).SetFocus();
  EXPECT_EQ(window().focusWidget(), &widget("button", 1));
  probe.control("pad").SetFocus();
  EXPECT_EQ(window().focusWidget(), &widget("pad"));
}

TEST_F(Face, TheCloseButtonUnloadsTheForm) {
  // Closing the window raises Form_Unload, unloads the form and drops the face's window, so
  // windowOf returns null.
  window().close();
  pumpEvents();
  EXPECT_EQ(probe.names(), Names{"Form_Unload"});
  EXPECT_FALSE(probe.Loaded());
  EXPECT_EQ(face.windowOf(probe), nullptr);
  // Loading again makes a new window with new widgets.
  probe.Show();
  ASSERT_NE(face.windowOf(probe), nullptr);
  EXPECT_TRUE(face.windowOf(probe)->isVisible());
  QTest::mouseClick(face.widgetOf(probe.control("button", 0)), Qt::LeftButton);
  EXPECT_NE(probe.last("button_Click"), nullptr);
}

TEST_F(Face, HiddenAndShownWithTheForm) {
  probe.Hide();
  EXPECT_FALSE(window().isVisible());
  probe.Show();
  EXPECT_TRUE(window().isVisible());
  // The caption is shown as the window title.
  probe.setCaption("Renamed");
  EXPECT_EQ(window().windowTitle(), QStringLiteral("Renamed"));
}

TEST_F(Face, TopMostFollowsTheRequestAndKeepsTheWindowShown) {
  probe.SetTopMost(true);
  // Qt hides a widget whose window flags change, so these checks catch a window left hidden or
  // moved away from 100,100.
  EXPECT_TRUE(window().windowFlags().testFlag(Qt::WindowStaysOnTopHint));
  EXPECT_TRUE(window().isVisible());
  EXPECT_EQ(window().frameGeometry().topLeft(), QPoint(100, 100));
  probe.SetTopMost(false);
  EXPECT_FALSE(window().windowFlags().testFlag(Qt::WindowStaysOnTopHint));
  EXPECT_TRUE(window().isVisible());
}

TEST_F(Face, ActivatingByTitleShowsTheForm) {
  probe.Hide();
  // An unknown title activates nothing. A known one shows the hidden form and its window.
  EXPECT_FALSE(face.activateByTitle("Nobody"));
  EXPECT_TRUE(face.activateByTitle("Probe"));
  EXPECT_TRUE(probe.Visible());
  EXPECT_TRUE(window().isVisible());
}

TEST(FaceWindows, BorderAndTaskbarChooseTheWindowKind) {
  struct Case {
    Form::Border border;
    bool inTaskbar;
    Qt::WindowType type;
    bool frameless;
    bool fixed;
  };
  // Leaving the taskbar makes a tool window, FixedDialog makes a dialog and no border makes the
  // window frameless. The fixed borders pin the size.
  for (const Case& c : {Case{Form::Border::Sizable, true, Qt::Window, false, false},
                        Case{Form::Border::None, true, Qt::Window, true, false},
                        Case{Form::Border::None, false, Qt::Tool, true, false},
                        Case{Form::Border::FixedToolWindow, false, Qt::Tool, false, true},
                        Case{Form::Border::FixedDialog, true, Qt::Dialog, false, true},
                        Case{Form::Border::Sizable, false, Qt::Tool, false, false}}) {
    Forms forms;
    ProbeForm probe(forms, c.border, c.inTaskbar);
    QtFace face(forms);
    probe.Show();
    QWidget& window = *face.windowOf(probe);
    EXPECT_EQ(window.windowType(), c.type) << static_cast<int>(c.border) << c.inTaskbar;
    EXPECT_EQ(window.windowFlags().testFlag(Qt::FramelessWindowHint), c.frameless)
        << static_cast<int>(c.border);
    // A fixed window has equal minimum and maximum sizes.
    EXPECT_EQ(window.minimumSize() == window.maximumSize(), c.fixed) << static_cast<int>(c.border);
    // The outer frame is the form's 6000 x 4500 twips, frame or none.
    EXPECT_EQ(window.frameGeometry().size(), QSize(400, 300)) << static_cast<int>(c.border);
  }
}

TEST(FaceScreen, FormsLearnTheScreensSizeInTwips) {
  Forms forms;
  QtFace face(forms);
  const QSize screen = QGuiApplication::primaryScreen()->geometry().size();
  // The screen's pixels times twipsPerPixel give the size the forms learn.
  EXPECT_EQ(forms.screenWidth(), screen.width() * face.twipsPerPixel());
  EXPECT_EQ(forms.screenHeight(), screen.height() * face.twipsPerPixel());
}

} // namespace
} // namespace qb
