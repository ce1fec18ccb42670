// Mouse and keyboard input on the Qt face: the event filter that routes each
// watched event, the mouse events and clicks raised on the forms' handlers.

#include <QAbstractButton>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QWheelEvent>
#include <string>

#include "platform/qt/face.h"
#include "platform/qt/face_events.h"
#include "platform/qt/face_view.h"
#include "platform/qt/units.h"

namespace qb {

namespace {

constexpr int kMiddleButton = 4;

int mouseButton(Qt::MouseButton button) {
  switch (button) {
  case Qt::LeftButton:
    return 1;
  case Qt::RightButton:
    return 2;
  case Qt::MiddleButton:
    return kMiddleButton;
  default:
    return 0;
  }
}

// The platform's virtual-key code of a key; 0 for keys the program never
// asks about.
int keyCodeOf(const QKeyEvent& key) {
  const int qtKey = key.key();
  if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) return 'A' + (qtKey - Qt::Key_A);
  if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9) return '0' + (qtKey - Qt::Key_0);
  if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F12) return 112 + (qtKey - Qt::Key_F1);
  switch (qtKey) {
  case Qt::Key_Backspace:
    return 8;
  case Qt::Key_Tab:
  case Qt::Key_Backtab:
    return 9;
  case Qt::Key_Return:
  case Qt::Key_Enter:
    return 13;
  case Qt::Key_Escape:
    return 27;
  case Qt::Key_Space:
    return 32;
  case Qt::Key_PageUp:
    return 33;
  case Qt::Key_PageDown:
    return 34;
  case Qt::Key_End:
    return 35;
  case Qt::Key_Home:
    return 36;
  case Qt::Key_Left:
    return 37;
  case Qt::Key_Up:
    return 38;
  case Qt::Key_Right:
    return 39;
  case Qt::Key_Down:
    return 40;
  case Qt::Key_Delete:
    return 46;
  case Qt::Key_Menu:
    return 93;
  default:
    return 0;
  }
}

bool isInputEvent(QEvent::Type type) {
  return isMouseEvent(type) || isDragEvent(type) || type == QEvent::KeyPress || type == QEvent::KeyRelease ||
         type == QEvent::Wheel || type == QEvent::Shortcut;
}

// Controls whose widget handles the mouse itself (pressing, scrolling,
// choosing); the others only report it.
bool widgetTakesMouse(ControlKind kind) {
  return kind == ControlKind::CommandButton || kind == ControlKind::CheckBox ||
         kind == ControlKind::OptionButton || kind == ControlKind::HScrollBar ||
         kind == ControlKind::DriveListBox;
}

} // namespace

void QtFace::toControlUnits(const Form& form, QPointF pixels, double& x, double& y) const {
  const double unit = form.scalePixels() ? 1.0 : twipsPerPixel_;
  x = pixels.x() * unit;
  y = pixels.y() * unit;
}

// ---------------------------------------------------------------- input to handlers

bool QtFace::filter(QObject* watched, QEvent* event) {
  const auto it = bindings_.constFind(watched);
  if (it == bindings_.cend()) return false;
  const Binding binding = *it;
  FormView* view = viewOf(*binding.form);
  if (!view) return false;
  const QEvent::Type type = event->type();
  if (isInputEvent(type) && ended()) {
    event->ignore();
    return true;
  }
  auto* widget = static_cast<QWidget*>(watched);
  // A press of the mouse ends the framing of the keyboard's focus.
  if ((type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick) && view->window)
    view->window->setAttribute(Qt::WA_KeyboardFocusChange, false);
  if (!binding.control) {
    // Keys the focused control leaves pass on to its window, once: a form
    // that previews keys has heard them already.
    if (type == QEvent::KeyPress && !previewedKeys(*view) && keyEvent(*binding.form, event)) return true;
    if (type == QEvent::Wheel) return wheelEvent(*binding.form, nullptr, event);
    return windowEvent(*view, event);
  }
  if (type == QEvent::FocusIn) binding.form->setActiveControl(binding.control);
  if (type == QEvent::KeyPress && binding.form->KeyPreview() && binding.control->Enabled() && !ended() &&
      keyEvent(*binding.form, event))
    return true;
  if (isInputEvent(type) && !binding.control->Enabled()) {
    // As on the platform the bar was made for, the mouse on a disabled
    // control is the mouse on its form: a click on the disabled buttons of a
    // bar shaded to the top restores it.
    if (isMouseEvent(type)) {
      const auto* mouse = static_cast<QMouseEvent*>(event);
      QMouseEvent onForm(type, widget->mapTo(view->window, mouse->position()), mouse->scenePosition(),
                         mouse->globalPosition(), mouse->button(), mouse->buttons(), mouse->modifiers());
      mouseEvent(*binding.form, nullptr, view->window, &onForm);
    }
    event->ignore();
    return true;
  }
  if (type == QEvent::Wheel) return wheelEvent(*binding.form, binding.control, event);
  if (isMouseEvent(type)) return mouseEvent(*binding.form, binding.control, widget, event);
  if (isDragEvent(type)) return dragEvent(*binding.form, binding.control, widget, event);
  return false;
}

bool QtFace::wheelEvent(Form& form, Control* control, QEvent* event) {
  // A scroll bar or a list turns with the wheel itself.
  if (control && (control->kind() == ControlKind::HScrollBar || control->kind() == ControlKind::DriveListBox))
    return false;
  const auto* wheel = static_cast<QWheelEvent*>(event);
  // Whole notches of 120; a touchpad's small steps add up to one.
  wheelTurned_ += wheel->angleDelta().y();
  const int notches = wheelTurned_ / 120;
  wheelTurned_ -= notches * 120;
  if (notches != 0) form.MouseWheel(control, notches);
  // Taken here, so that its window does not count it again.
  return true;
}

bool QtFace::mouseEvent(Form& form, Control* control, QWidget* widget, QEvent* event) {
  auto* mouse = static_cast<QMouseEvent*>(event);
  const std::string prefix = control ? control->name() : std::string("Form");
  const bool reportOnly = !control || !widgetTakesMouse(control->kind());
  EventArgs args;
  args.index = control ? control->index() : -1;
  args.shift = shiftState(mouse->modifiers());
  toControlUnits(form, mouse->position(), args.x, args.y);

  // Automatic drag mode: a left press drags the control (the second press of
  // a double click too), and the control reports no mouse events at all.
  if (control && control->DragMode() == 1) {
    const bool pressed =
        event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick;
    if (pressed && mouse->button() == Qt::LeftButton) startControlDrag(form, *control, widget, *mouse);
    return true;
  }

  switch (event->type()) {
  case QEvent::MouseButtonPress:
  case QEvent::MouseButtonDblClick: {
    args.button = mouseButton(mouse->button());
    if (args.button == 0) return false;
    pressedWidget_ = widget;
    pressedButton_ = args.button;
    form.raise(prefix + "_MouseDown", args);
    return reportOnly;
  }
  case QEvent::MouseButtonRelease: {
    args.button = mouseButton(mouse->button());
    if (args.button == 0) return false;
    const bool samePress = pressedWidget_ == widget && pressedButton_ == args.button;
    pressedWidget_ = nullptr;
    QPointer<QWidget> alive(widget);
    form.raise(prefix + "_MouseUp", args);
    // Buttons click through their own signal, the others here with the left
    // or right button.
    if (reportOnly && samePress && args.button != kMiddleButton && alive && !ended() &&
        widget->rect().contains(mouse->position().toPoint()) && form.Loaded() &&
        (!control || control->Enabled())) {
      EventArgs click;
      click.index = args.index;
      form.raise(prefix + "_Click", click);
    }
    return reportOnly;
  }
  case QEvent::MouseMove:
    args.button = mouseButtons(mouse->buttons());
    form.raise(prefix + "_MouseMove", args);
    return reportOnly;
  default:
    return false;
  }
}

bool QtFace::previewedKeys(const FormView& view) const {
  if (!view.form->KeyPreview() || !view.window) return false;
  const auto it = bindings_.constFind(view.window->focusWidget());
  return it != bindings_.cend() && it->control && it->control->Enabled();
}

bool QtFace::keyEvent(Form& form, QEvent* event) {
  FormView* view = viewOf(form);
  if (!view || !view->window || !form.handler("Form_KeyDown")) return false;
  const auto* key = static_cast<QKeyEvent*>(event);
  EventArgs args;
  args.keyCode = keyCodeOf(*key);
  // Modifier keys alone type nothing; other keys may type a character.
  if (!key->text().isEmpty() && key->text().front().isPrint()) args.text = toBytes(key->text());
  if (args.keyCode == 0 && args.text.empty()) return false;
  args.shift = shiftState(key->modifiers());
  // Shift and Tab come as a key of their own.
  if (key->key() == Qt::Key_Backtab) args.shift |= 1;
  bool taken = false;
  args.keyTaken = &taken;
  // A menu the key opens opens at the control with the focus.
  const QPointer<QWidget> before = keyAnchor_;
  keyAnchor_ = view->window->focusWidget() ? view->window->focusWidget() : view->window.data();
  form.raise("Form_KeyDown", args);
  keyAnchor_ = before;
  // What the key typed shows for a while.
  if (FormView* after = viewOf(form); after && after->window) scheduleHint(*after);
  return taken || !form.Loaded();
}

void QtFace::assistedPress(QWidget* widget) {
  const auto it = bindings_.constFind(widget);
  if (it == bindings_.cend() || !it->control || ended()) return;
  if (!it->form->KeyPreview()) {
    if (auto* button = qobject_cast<QAbstractButton*>(widget)) button->click();
    return;
  }
  // As the keyboard presses it: the form hears Enter on the control.
  it->form->setActiveControl(it->control);
  widget->setFocus(Qt::OtherFocusReason);
  QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
  QCoreApplication::sendEvent(widget, &press);
}

void QtFace::raiseClick(QWidget* widget) {
  if (ended()) return;
  const auto it = bindings_.constFind(widget);
  if (it == bindings_.cend() || !it->control) return;
  Form& form = *it->form;
  Control& control = *it->control;
  if (!control.Enabled()) return;
  if (control.kind() == ControlKind::CheckBox) {
    // A click checks an unchecked or greyed box and clears a checked one.
    control.setValue(control.Value() == 1 ? 0 : 1);
    applyControl(control, widget, Property::Value);
  } else if (control.kind() == ControlKind::OptionButton) {
    control.setOptionValue(true);
    applyControl(control, widget, Property::Value);
  }
  EventArgs args;
  args.index = control.index();
  form.raise(control.name() + "_Click", args);
}

} // namespace qb
