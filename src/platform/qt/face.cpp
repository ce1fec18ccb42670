// The Qt face's life and its answers to the forms: it makes and ends the
// windows as forms load and unload, and passes each change of a form or a
// control to the part of the face that shows it.

#include "platform/qt/face.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QScreen>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/qt/face_view.h"
#include "platform/qt/keyboard_return.h"
#include "platform/qt/quiet_visibility.h"
#include "platform/qt/screen_feed.h"
#include "platform/qt/text_fit.h"
#include "platform/qt/units.h"

namespace qb {

QtFace::QtFace(Forms& forms) : forms_(forms), router_(std::make_unique<Router>(*this)) {
  if (const QScreen* screen = QGuiApplication::primaryScreen())
    twipsPerPixel_ = twipsPerPixelFor(screen->logicalDotsPerInch());
  screens_ = std::make_unique<ScreenFeed>(forms_, twipsPerPixel_);
  keyboardReturn_ = std::make_unique<KeyboardReturn>();
  quietVisibility_ = std::make_unique<QuietVisibility>();
  forms_.addObserver(this);
  forms_.setMenuPresenter(this);
  forms_.setWindowPictures(this);
  installAccessibleButtons();
  for (Form* form : forms_.all()) {
    if (form->Loaded()) createWindow(*form);
  }
}

QtFace::~QtFace() {
  forms_.removeObserver(this);
  if (forms_.menuPresenter() == this) forms_.setMenuPresenter(nullptr);
  if (forms_.windowPictures() == this) forms_.setWindowPictures(nullptr);
  for (auto& [form, view] : views_) delete view->window.data();
}

QtFace::FormView* QtFace::viewOf(const Form& form) const {
  const auto it = views_.find(&form);
  return it == views_.end() ? nullptr : it->second.get();
}

QWidget* QtFace::windowOf(const Form& form) const {
  const FormView* view = viewOf(form);
  return view ? view->window.data() : nullptr;
}

QWidget* QtFace::widgetOf(Control& control) {
  if (QWidget* made = madeWidgetOf(control)) return made;
  return createLateWidget(control);
}

QWidget* QtFace::madeWidgetOf(const Control& control) const {
  const auto it = widgets_.find(&control);
  return it == widgets_.end() ? nullptr : it->second.data();
}

bool QtFace::activateByTitle(const std::string& title) {
  for (auto& [key, view] : views_) {
    Form& form = *view->form;
    if (!form.Loaded() || form.Caption() != title || !view->window) continue;
    if (form.WindowState() == 1) form.setWindowState(0);
    form.setVisible(true);
    if (!view->window) return false;
    view->window->raise();
    view->window->activateWindow();
    return true;
  }
  return false;
}

Picture QtFace::pictureOf(Form& form) {
  FormView* view = viewOf(form);
  if (!view || !view->window) return {};
  const QPixmap pixmap = view->window->grab();
  Picture picture = pictureFromImage(form.name(), pixmap.toImage());
  // Pixels of a high-density screen cover fewer twips each.
  picture.twipsPerPixel = twipsPerPixel_ / pixmap.devicePixelRatio();
  return picture;
}

double QtFace::captionHeight(Control& label, double width) {
  const QWidget* widget = widgetOf(label);
  if (!widget) return 0;
  const int pixels = controlRect(0, 0, width, 0, twipsPerPixel_).width();
  const QFontMetrics metrics(widget->font());
  const auto lines =
      wrappedLines(withoutAccessKeys(fromBytes(label.Caption())), widget->font(), pixels).size();
  // A pixel more, for the control's edges rounded to whole pixels.
  return static_cast<double>(lines * metrics.lineSpacing() - metrics.leading() + 1) * twipsPerPixel_;
}

// ---------------------------------------------------------------- forms to windows

void QtFace::formLoaded(Form& form) {
  createWindow(form);
}

void QtFace::formUnloaded(Form& form) {
  destroyWindow(form);
}

void QtFace::formChanged(Form& form, FormProperty property) {
  FormView* view = viewOf(form);
  if (!view || !view->window) return;
  scheduleHint(*view);
  switch (property) {
  case FormProperty::Caption:
    view->window->setWindowTitle(fromBytes(form.Caption()));
    break;
  case FormProperty::Left:
  case FormProperty::Top:
  case FormProperty::Width:
  case FormProperty::Height:
    applyFormGeometry(*view);
    break;
  case FormProperty::Visible:
    applyVisibility(*view);
    break;
  case FormProperty::WindowState:
    applyWindowState(*view);
    break;
  case FormProperty::BackColor:
    applyFormColor(*view);
    break;
  case FormProperty::TopMost:
    applyWindowFlags(*view);
    break;
  }
}

void QtFace::formMoved(Form& form, FormProperty, double) {
  // An assignment of the same value puts a window the user moved back.
  if (FormView* view = viewOf(form); view && view->window) applyFormGeometry(*view);
}

void QtFace::topMostRequested(Form& form, bool onTop) {
  FormView* view = viewOf(form);
  if (!view || !view->window) return;
  // The model's flag follows after this call; the window follows the request.
  setWindowFlags(*view, windowFlagsFor(*view, onTop));
  if (onTop && view->window->isVisible()) view->window->raise();
}

void QtFace::focusRequested(Form& form, Control* control) {
  FormView* view = viewOf(form);
  if (!view || !view->window) return;
  // The focus moves among the controls as they then stand.
  applyWaitingVisibility(*view);
  if (!control) {
    view->window->activateWindow();
    return;
  }
  // The off-screen holder the program parks the focus on is no control of
  // the user's: the focus stays where it is, heard by nobody again.
  if (control->kind() == ControlKind::CommandButton &&
      form.accessibleOf(*control).role == AccessibleInfo::Role::Hidden)
    return;
  // The focus a key moves is the keyboard's: the window frames it. A button
  // not shown yet takes it too, ahead of the layout that shows it.
  if (QWidget* widget = widgetOf(*control))
    widget->setFocus(keyAnchor_ ? Qt::TabFocusReason : Qt::OtherFocusReason);
}

void QtFace::focusReleased(Form& form) {
  FormView* view = viewOf(form);
  if (!view || !view->window) return;
  keyboardReturn_->giveBack(*view->window);
}

void QtFace::rememberKeyboardOwner() {
  keyboardReturn_->rememberCurrentOwner();
}

void QtFace::showKeyboardFocus(const Form& form) {
  FormView* view = viewOf(form);
  if (!view || !view->window) return;
  view->window->setAttribute(Qt::WA_KeyboardFocusChange);
  view->window->update();
}

void QtFace::arrangementEnded(Form& form) {
  if (FormView* view = viewOf(form); view && view->window) applyWaitingVisibility(*view);
}

void QtFace::applyControlVisibility(Control& control, QWidget* widget) {
  FormView* view = viewOf(control.form());
  // Made together, the changes cost one look at the pointer, not one each.
  if (view && view->window && control.form().arranging() &&
      (view->window->isVisible() || !view->waitingVisibility.empty())) {
    QuietVisibility::wait(view->waitingVisibility, *widget, control.Visible());
    return;
  }
  widget->setVisible(control.Visible());
}

void QtFace::applyWaitingVisibility(FormView& view) {
  if (view.waitingVisibility.empty() || !view.window) return;
  const std::vector<VisibilityChange> changes = std::exchange(view.waitingVisibility, {});
  quietVisibility_->apply(*view.window, changes);
}

void QtFace::controlChanged(Control& control, Property property) {
  if (QWidget* widget = madeWidgetOf(control))
    applyControl(control, widget, property);
  else if (property == Property::Visible && control.Visible())
    createLateWidget(control);
  if (FormView* view = viewOf(control.form()); view && view->window) scheduleHint(*view);
}

} // namespace qb
