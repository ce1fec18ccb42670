// The Qt face's windows: making and ending a form's window, its flags
// (kind, stacking, placed by the program alone), visibility, state and
// colour, and the events the window system sends it.

#include <QApplication>
#include <QCoreApplication>
#include <QWindow>
#include <algorithm>
#include <memory>
#include <vector>

#include "platform/qt/face.h"
#include "platform/qt/face_events.h"
#include "platform/qt/face_view.h"
#include "platform/qt/units.h"
#include "platform/qt/widgets.h"

namespace qb {

namespace {

// A hidden button gets its widget when it is first shown: the bar holds a
// button for each of 200 places and shows those of one section, so most of
// them are never shown in a session, and making them all would come before
// the first paint.
bool madeWhenShown(const Control& control) {
  return control.kind() == ControlKind::CommandButton && !control.Visible();
}

bool isBackground(const Control& control) {
  return control.kind() == ControlKind::PictureBox || control.kind() == ControlKind::Image;
}

} // namespace

void QtFace::createWindow(Form& form) {
  destroyWindow(form);
  auto owned = std::make_unique<FormView>();
  FormView& view = *owned;
  view.form = &form;
  view.generation = ++generations_;
  auto* window = new FormWindow(form.KeyPreview() && form.handler("Form_KeyDown"));
  window->setObjectName(fromBytes(form.name()));
  window->setReadsAsDialog(form.readsAsDialog());
  window->setMouseTracking(true);
  // A bar is pointed at while the user works in another window.
  window->setAttribute(Qt::WA_AlwaysShowToolTips);
  window->setAcceptDrops(takesDrops(form, "Form"));
  window->setWindowTitle(fromBytes(form.Caption()));
  view.window = window;
  bindings_.insert(window, Binding{&form, nullptr});
  views_[&form] = std::move(owned);

  view.placedExactly = wantsExactPlacement(view);
  applyWindowFlags(view);
  applyFormColor(view);
  std::vector<QWidget*> pictures;
  std::vector<QWidget*> scrollBars;
  for (Control* control : form.all()) {
    if (madeWhenShown(*control)) continue;
    QWidget* widget = createWidget(view, *control);
    if (!widget) continue;
    if (isBackground(*control))
      pictures.push_back(widget);
    else if (control->kind() == ControlKind::HScrollBar)
      scrollBars.push_back(widget);
  }
  // Picture boxes are backgrounds: every other control stands on them, and
  // scroll bars above all, in the order the form made them.
  for (auto it = pictures.rbegin(); it != pictures.rend(); ++it) (*it)->lower();
  for (QWidget* bar : scrollBars) bar->raise();

  window->installEventFilter(router_.get());
  applyFormGeometry(view);
  applyWindowState(view);
  showHint(view);
  applyVisibility(view);
}

QWidget* QtFace::createLateWidget(Control& control) {
  FormView* view = viewOf(control.form());
  if (!view || !view->window || control.kind() != ControlKind::CommandButton) return nullptr;
  QWidget* widget = createWidget(*view, control);
  if (!widget) return nullptr;
  // Stacked where it would stand had it been made with the window: under
  // the next control the form made after it, among those between the
  // backgrounds at the bottom and the scroll bars on top.
  const auto between = [](const Control& other) {
    return !isBackground(other) && other.kind() != ControlKind::HScrollBar;
  };
  const std::vector<Control*>& all = control.form().all();
  auto after = std::find(all.begin(), all.end(), &control);
  if (after != all.end()) ++after;
  for (; after != all.end(); ++after) {
    QWidget* next = between(**after) ? madeWidgetOf(**after) : nullptr;
    if (next) {
      widget->stackUnder(next);
      return widget;
    }
  }
  for (Control* other : view->controls) {
    QWidget* bar = other->kind() == ControlKind::HScrollBar ? madeWidgetOf(*other) : nullptr;
    if (bar) {
      widget->stackUnder(bar);
      return widget;
    }
  }
  if (view->hint) view->hint->raise();
  return widget;
}

void QtFace::destroyWindow(Form& form) {
  const auto it = views_.find(&form);
  if (it == views_.end()) return;
  if (controlDrag_ && controlDrag_->form == &form) endControlDrag();
  FormView& view = *it->second;
  for (Control* control : view.controls) {
    const auto widget = widgets_.find(control);
    if (widget == widgets_.end()) continue;
    bindings_.remove(widget->second.data());
    widgets_.erase(widget);
  }
  if (QWidget* window = view.window) {
    bindings_.remove(window);
    window->hide();
    // Unloading may run inside one of the window's own events.
    window->deleteLater();
  }
  views_.erase(it);
}

Qt::WindowFlags QtFace::windowFlagsFor(const FormView& view, bool onTop) const {
  const Form& form = *view.form;
  Qt::WindowFlags flags;
  const Qt::WindowFlags fixedFrame =
      Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint;
  switch (form.border()) {
  case Form::Border::Sizable:
    flags = Qt::Window;
    break;
  case Form::Border::None:
    flags = Qt::Window | Qt::FramelessWindowHint;
    break;
  case Form::Border::FixedToolWindow:
    flags = Qt::Tool | fixedFrame;
    break;
  case Form::Border::FixedDialog:
    flags = Qt::Dialog | fixedFrame;
    break;
  }
  if (!form.showInTaskbar()) flags = (flags & ~Qt::WindowType_Mask) | Qt::Tool;
  if (onTop) flags |= Qt::WindowStaysOnTopHint;
  if (view.placedExactly) flags |= Qt::FramelessWindowHint;
  return flags;
}

void QtFace::applyWindowFlags(FormView& view) {
  setWindowFlags(view, windowFlagsFor(view, view.form->TopMost()));
}

void QtFace::setWindowFlags(FormView& view, Qt::WindowFlags flags) {
  QWidget* window = view.window;
  // Compared with what was asked before: Qt adds hints of its own.
  if (view.flags && *view.flags == flags) return;
  const Qt::WindowFlags changed = view.flags ? *view.flags ^ flags : ~Qt::WindowFlags();
  view.flags = flags;
  const bool wasVisible = window->isVisible();
  QWindow* handle = window->windowHandle();
  // Stacking and the frame change on the same native window, shown all
  // along: a window manager would place, frame and focus anew a window it
  // saw mapped again.
  constexpr Qt::WindowFlags kInPlace = Qt::WindowStaysOnTopHint | Qt::FramelessWindowHint;
  if (!handle || (changed & ~kInPlace)) {
    // Another kind of window: Qt takes it down to make it anew.
    window->setWindowFlags(flags);
    if (wasVisible) {
      placeWindow(view);
      showNative(view, [window] { window->show(); });
      view.placedAt = SteadyClock::now();
    }
    return;
  }
  const Qt::WindowFlags kept = (window->windowFlags() & ~kInPlace) | (flags & kInPlace);
  const bool toolkitWritesKinds = handle->flags() != kept;
  window->overrideWindowFlags(kept);
  handle->setFlags(kept);
  applyPlacedWindowKind(view.kind, *window, view.placedExactly, toolkitWritesKinds);
  if (changed.testFlag(Qt::FramelessWindowHint)) {
    view.reframing = !flags.testFlag(Qt::FramelessWindowHint);
    placeWindow(view);
  }
  // Without a window manager nothing keeps it above the others.
  if (wasVisible && (changed & flags).testFlag(Qt::WindowStaysOnTopHint)) window->raise();
}

void QtFace::showNative(FormView& view, const std::function<void()>& show) {
  // The native window is made first, to be marked before it is mapped.
  view.window->winId();
  applyPlacedWindowKind(view.kind, *view.window, view.placedExactly, false);
  show();
}

void QtFace::applyVisibility(FormView& view) {
  QWidget* window = view.window;
  const Form& form = *view.form;
  if (form.Visible() == window->isVisible()) return;
  if (!form.Visible()) {
    window->hide();
    return;
  }
  applyFormGeometry(view);
  view.placedAt = SteadyClock::now();
  showNative(view, [window, &form] {
    if (form.WindowState() == 1)
      window->showMinimized();
    else if (form.WindowState() == 2)
      window->showMaximized();
    else
      window->show();
  });
  if (form.WindowState() != 1) {
    window->raise();
    window->activateWindow();
    view.shownActivationUntil = SteadyClock::now() + kEchoLifetime;
  }
}

void QtFace::applyWindowState(FormView& view) {
  QWidget* window = view.window;
  const int state = view.form->WindowState();
  const Qt::WindowStates wanted = state == 1   ? Qt::WindowMinimized
                                  : state == 2 ? Qt::WindowMaximized
                                               : Qt::WindowNoState;
  const Qt::WindowStates mask = Qt::WindowMinimized | Qt::WindowMaximized;
  if ((window->windowState() & mask) == wanted) return;
  window->setWindowState((window->windowState() & ~mask) | wanted);
}

void QtFace::applyFormColor(FormView& view) {
  QWidget* window = view.window;
  QPalette palette = window->palette();
  palette.setColor(QPalette::Window, colorFromValue(view.form->BackColor(), QApplication::palette(window)));
  window->setPalette(palette);
  window->setAutoFillBackground(true);
}

bool QtFace::windowEvent(FormView& view, QEvent* event) {
  Form& form = *view.form;
  QWidget* window = view.window;
  switch (event->type()) {
  case QEvent::Close: {
    // The window goes with the form: unloading runs Form_Unload.
    event->ignore();
    if (ended()) return true;
    const bool mainForm = &form == mainForm_;
    form.Unload();
    if (mainForm) QCoreApplication::exit(0);
    return true;
  }
  case QEvent::Resize:
    if (!view.applying && !ended() && !updateMargins(view)) userResized(view);
    return false;
  case QEvent::Move:
    if (!view.applying && !ended() && !updateMargins(view)) userMoved(view);
    return false;
  case QEvent::Show:
    updateMargins(view);
    return false;
  case QEvent::WindowActivate: {
    const bool shown = view.shownActivationUntil && SteadyClock::now() < *view.shownActivationUntil;
    view.shownActivationUntil.reset();
    // As the user comes back to this window from another of the program's.
    const bool cameBack = activeForm_ != &form && !shown;
    activeForm_ = &form;
    if (cameBack && !ended()) form.raise("Form_Activate");
    return false;
  }
  case QEvent::WindowStateChange: {
    if (ended()) return false;
    const Qt::WindowStates states = window->windowState();
    const int state = states.testFlag(Qt::WindowMinimized) ? 1 : states.testFlag(Qt::WindowMaximized) ? 2 : 0;
    if (state != form.WindowState()) form.setWindowState(state);
    return false;
  }
  default:
    break;
  }
  if (isMouseEvent(event->type())) return mouseEvent(form, nullptr, window, event);
  if (isDragEvent(event->type())) return dragEvent(form, nullptr, window, event);
  return false;
}

} // namespace qb
