#pragma once
// The Qt face of the forms: a top-level window for every loaded form, a
// widget for every control, and real input delivered to the handlers by
// name ("buttonObj_MouseDown", "Form_OLEDragDrop"). Geometry goes from
// twips to device-independent pixels at the primary screen's logical dpi,
// on a desktop of one or several monitors.

#include <QHash>
#include <QMimeData>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "platform/forms.h"
#include "platform/text_measures.h"

class QObject;
class QEvent;
class QMouseEvent;

namespace qb {

class KeyboardReturn;
class QuietVisibility;
class ScreenFeed;

class QtFace final : public FormsObserver, public MenuPresenter, public WindowPictures, public TextMeasures {
public:
  // Watches `forms`, presents their menus and keeps their monitors current.
  explicit QtFace(Forms& forms);
  ~QtFace() override;
  QtFace(const QtFace&) = delete;
  QtFace& operator=(const QtFace&) = delete;

  // Once `ended` answers true, no input reaches a handler any more.
  void setEndedQuery(std::function<bool()> ended) { ended_ = std::move(ended); }
  // Closing this form's window also ends the application's event loop.
  void setMainForm(const Form* form) { mainForm_ = form; }

  double twipsPerPixel() const { return twipsPerPixel_; }
  // The window of a loaded form and the widget of one of its controls;
  // null when there is none. A button hidden when its window was made gets
  // its widget when first shown, or when first asked for here.
  QWidget* windowOf(const Form& form) const;
  QWidget* widgetOf(Control& control);
  // Shows, raises and activates the loaded form whose caption is `title`;
  // false when there is none.
  bool activateByTitle(const std::string& title);
  // Frames the focus in the form's window as a key moving it does, until the
  // next press of the mouse there: for a window the keyboard summoned.
  void showKeyboardFocus(const Form& form);
  // Before a window is activated for the user: the window that has the
  // keyboard now gets it back when the form rolls up or hides.
  void rememberKeyboardOwner();

  // FormsObserver
  void formLoaded(Form& form) override;
  void formUnloaded(Form& form) override;
  void formChanged(Form& form, FormProperty property) override;
  void formMoved(Form& form, FormProperty property, double value) override;
  void controlChanged(Control& control, Property property) override;
  void topMostRequested(Form& form, bool onTop) override;
  void focusRequested(Form& form, Control* control) override;
  void focusReleased(Form& form) override;
  void arrangementEnded(Form& form) override;

  // MenuPresenter: the menu at the pointer; the chosen item's Click runs
  // after the menu has closed.
  void popup(Form& form, Control& menu) override;

  // WindowPictures: the window's inside as drawn now, at the screen's
  // resolution.
  Picture pictureOf(Form& form) override;

  // TextMeasures: a label's caption as its widget breaks its lines.
  double captionHeight(Control& label, double width) override;

private:
  class Router;
  class Following;
  class DragWatch;
  struct FormView;
  struct ControlDrag;
  struct Binding {
    Form* form = nullptr;
    Control* control = nullptr; // null for the form's window itself
  };

  bool ended() const { return ended_ && ended_(); }
  FormView* viewOf(const Form& form) const;

  // Windows and widgets.
  void createWindow(Form& form);
  void destroyWindow(Form& form);
  QWidget* createWidget(FormView& view, Control& control);
  // The widget made so far for `control`.
  QWidget* madeWidgetOf(const Control& control) const;
  // Makes the widget of a button that was hidden when its window was made.
  QWidget* createLateWidget(Control& control);
  void applyControl(Control& control, QWidget* widget, Property property);
  void applyControlGeometry(Control& control, QWidget* widget);
  // Shows or hides the control's widget, at the end of its form's
  // re-arrangement while there is one.
  void applyControlVisibility(Control& control, QWidget* widget);
  // The shows and hides that waited for the re-arrangement, made now.
  void applyWaitingVisibility(FormView& view);
  void applyFont(Control& control, QWidget* widget);
  void fitDesktopFonts(const Form& form);
  void applyColors(Control& control, QWidget* widget);
  void applyPicture(Control& control, QWidget* widget);
  Qt::WindowFlags windowFlagsFor(const FormView& view, bool onTop) const;
  void applyWindowFlags(FormView& view);
  // Changes the flags, keeping the window's visibility, place, stacking and
  // activation.
  void setWindowFlags(FormView& view, Qt::WindowFlags flags);
  // Shows the window by `show`, its native window marked first as placed
  // exactly when it is.
  void showNative(FormView& view, const std::function<void()>& show);
  // The form's outer rectangle in pixels, frame included.
  QRect outerRect(const FormView& view) const;
  // How much of the outer size the window's frame takes: all of a frame up
  // to the one the layouts allow for; a larger frame adds its excess outside,
  // so that the inside never gets smaller than the layout expects.
  QSize frameTaken(const FormView& view) const;
  bool wantsExactPlacement(const FormView& view) const;
  void applyFormGeometry(FormView& view);
  void placeWindow(FormView& view);
  void applyVisibility(FormView& view);
  void applyWindowState(FormView& view);
  void applyFormColor(FormView& view);
  void toControlUnits(const Form& form, QPointF pixels, double& x, double& y) const;
  // The form's hint, shown once after a run of changes.
  void scheduleHint(FormView& view);
  void showHint(FormView& view);

  // Input.
  bool filter(QObject* watched, QEvent* event);
  bool windowEvent(FormView& view, QEvent* event);
  bool mouseEvent(Form& form, Control* control, QWidget* widget, QEvent* event);
  // The wheel, in whole notches, to the form; true when it is taken.
  bool wheelEvent(Form& form, Control* control, QEvent* event);
  bool dragEvent(Form& form, Control* control, QWidget* widget, QEvent* event);
  // A frame around the control or window that takes the drop in progress,
  // so that the user sees where it lands before letting go.
  void showDropTarget(QWidget* widget);
  void hideDropTarget();

  // Control drags (automatic drag mode), from the press on the control to
  // the release, inside the control's window.
  void startControlDrag(Form& form, Control& control, QWidget* widget, const QMouseEvent& press);
  bool controlDragInput(QObject* watched, QEvent* event);
  void moveControlDrag(QPointF global);
  void dropControlDrag(QPointF global);
  void cancelControlDrag();
  void endControlDrag();
  void showControlDragImage(ControlDrag& drag);
  QWidget* controlDragTargetAt(const ControlDrag& drag, QPointF global) const;
  void raiseControlDragEvent(QWidget* target, Control& source, QPointF global, const char* event, int state);
  // Raises the form's Form_KeyDown for a key that reached its window; true
  // when that took the form down.
  bool keyEvent(Form& form, QEvent* event);
  // Whether the form heard the keys of its focused control before it did.
  bool previewedKeys(const FormView& view) const;
  // A press by an assistive tool: as the keyboard presses the control.
  void assistedPress(QWidget* widget);
  // Screen readers: the command buttons' own roles and states, and the
  // names and roles the form gives its controls.
  static void installAccessibleButtons();
  void refreshAccessible(FormView& view);
  QString accessibleDescriptionOf(const QWidget* widget) const;
  // The form's short-lived note (what the user types), shown while it lasts.
  void showNote(FormView& view);
  void raiseClick(QWidget* widget);
  void userResized(FormView& view);
  void userMoved(FormView& view);
  bool updateMargins(FormView& view);

  Forms& forms_;
  double twipsPerPixel_ = 15;
  std::function<bool()> ended_;
  const Form* mainForm_ = nullptr;
  // The form that follows the user's move or resize, while it does.
  struct FollowedForm {
    const Form* form = nullptr;
    bool moved = false;
  };
  FollowedForm following_;
  // The form whose window became the program's active one last: another
  // form's window becoming active raises its Form_Activate.
  const Form* activeForm_ = nullptr;
  std::unique_ptr<Router> router_;
  std::unique_ptr<ScreenFeed> screens_;
  std::unique_ptr<KeyboardReturn> keyboardReturn_;
  std::unique_ptr<QuietVisibility> quietVisibility_;
  std::map<const Form*, std::unique_ptr<FormView>> views_;
  std::map<const Control*, QPointer<QWidget>> widgets_;
  QHash<const QObject*, Binding> bindings_;
  // The widget and button of the last press, for the Click of controls that
  // are not buttons.
  QPointer<QWidget> pressedWidget_;
  int pressedButton_ = 0;
  // Wheel turns not yet a whole notch.
  int wheelTurned_ = 0;
  // The target of the drop in progress and a copy of what it carries, for
  // the leave event, which carries nothing.
  QPointer<QWidget> dragTarget_;
  QMimeData dragMime_;
  QPointer<QWidget> dropFrame_;
  std::unique_ptr<ControlDrag> controlDrag_;
  // While a key's handler runs: the widget its menus open at.
  QPointer<QWidget> keyAnchor_;
  // Numbers each window, so that a menu knows its form was reloaded.
  std::uint64_t generations_ = 0;
};

} // namespace qb
