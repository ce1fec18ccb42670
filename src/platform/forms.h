#pragma once
// Forms and controls: the program's windows as data. Every Left, Top, Width
// and Height is held in twips exactly as set. Setting a form's Width or Height
// raises its Form_Resize inside the setter, setting a scroll bar's Value raises
// its Change, and unloading a form runs its Form_Unload. A face (the Qt
// widgets, or the recorder of quillbay-headless) watches through FormsObserver.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/controls.h"
#include "platform/form_parts.h"
#include "platform/screens.h"

namespace qb {

class Form;
class Forms;

enum class FormProperty { Caption, Left, Top, Width, Height, Visible, WindowState, BackColor, TopMost };

// What a face sees of the forms.
class FormsObserver {
public:
  virtual ~FormsObserver() = default;
  virtual void formLoaded(Form&) {}
  virtual void formUnloaded(Form&) {}
  virtual void formChanged(Form&, FormProperty) {}
  // Every assignment to Left, Top, Width or Height, changed or not.
  virtual void formMoved(Form&, FormProperty, double) {}
  virtual void controlChanged(Control&, Property) {}
  // SetWindowPos topmost or not topmost, as requested.
  virtual void topMostRequested(Form&, bool) {}
  virtual void focusRequested(Form&, Control*) {}
  // The form's window gives the keyboard back to the window that had it
  // before: it rolls up or hides.
  virtual void focusReleased(Form&) {}
  virtual void menuPopped(Form&, Control&) {}
  // The end of a re-arrangement of the form's controls (Form::Arrangement).
  virtual void arrangementEnded(Form&) {}
};

// Pops up a menu at the pointer and raises the chosen item's Click; the face
// does it, the headless face only records it.
class MenuPresenter {
public:
  virtual ~MenuPresenter() = default;
  virtual void popup(Form& form, Control& menu) = 0;
};

// Draws a form's window as the screen shows it; the face does it, the
// headless face stands in with a picture of the right size.
class WindowPictures {
public:
  virtual ~WindowPictures() = default;
  // The inside of the form's window as it looks now; empty when the form
  // has no window.
  virtual Picture pictureOf(Form& form) = 0;
};

// A window of the program. Subclasses add their controls in design() and
// their handlers in their constructors.
class Form {
public:
  Form(Forms& forms, std::string name);
  virtual ~Form();
  Form(const Form&) = delete;
  Form& operator=(const Form&) = delete;

  const std::string& name() const { return name_; }
  Forms& forms() const { return forms_; }

  bool Loaded() const { return loaded_; }
  // Loads the form (creating its controls at their design values) and runs
  // Form_Load; nothing when it is loaded.
  void Load();
  // Loads it if needed, makes it visible and raises Form_Activate.
  void Show();
  void Hide() { setVisible(false); }
  // Runs Form_Unload and takes the form down; nothing when it is not loaded.
  void Unload();

  const std::string& Caption() const { return caption_; }
  void setCaption(std::string caption);
  double Left() const { return left_; }
  double Top() const { return top_; }
  double Width() const { return width_; }
  double Height() const { return height_; }
  void setLeft(double v);
  void setTop(double v);
  // Both raise Form_Resize, inside the setter, when the value changes.
  void setWidth(double v);
  void setHeight(double v);
  bool Visible() const { return visible_; }
  void setVisible(bool visible);
  int WindowState() const { return windowState_; }
  void setWindowState(int state);
  std::int32_t BackColor() const { return backColor_; }
  void setBackColor(std::int32_t color);
  bool TopMost() const { return topMost_; }
  // SetWindowPos to the topmost (true) or not-topmost (false) band; returns
  // the call's result (non-zero on success).
  int SetTopMost(bool onTop);

  // The monitor this form stands on, in the desktop's twips: where the
  // program reads the screen for a form, it reads this.
  ScreenRect Screen() const;
  // The rectangle whose place tells that monitor: the window's own, unless
  // the form keeps another.
  virtual ScreenRect standingRect() const { return ScreenRect{left_, top_, width_, height_}; }

  // Window look, fixed at design time; read by the face.
  enum class Border { Sizable, None, FixedToolWindow, FixedDialog };
  Border border() const { return border_; }
  bool showInTaskbar() const { return showInTaskbar_; }
  // frmTray measures in pixels so that mouse X carries a message number.
  bool scalePixels() const { return scalePixels_; }
  // The hint the form shows now, if any; a face asks again after the form
  // or one of its controls changed.
  virtual std::optional<FormHint> hint() const { return std::nullopt; }
  // A short-lived text the form shows besides its hint (what the user types
  // to find a button), if any; asked again after each key and once it lasted.
  virtual std::optional<FormHint> note() const { return std::nullopt; }
  // What a screen reader is told of one of its controls: by default its
  // caption without access keys, else its tooltip.
  virtual AccessibleInfo accessibleOf(const Control& control) const;
  // What it says after the name when asked: by default the tooltip, unless
  // that is the name again. Asked only by a screen reader, so it may look at
  // files.
  virtual std::string accessibleDescriptionOf(const Control& control) const;
  // A dialog window reads as a dialog, the others as frames.
  virtual bool readsAsDialog() const { return false; }

  // A form that previews keys hears each key pressed on any of its controls
  // in its Form_KeyDown before the control does.
  bool KeyPreview() const { return keyPreview_; }
  // The control that has the keyboard focus, as far as the form knows: set
  // by SetFocus and by the face when the user moves the focus.
  Control* ActiveControl() const { return activeControl_; }
  void setActiveControl(Control* control) { activeControl_ = control; }
  // The mouse wheel turned by `notches` (positive away from the user) over
  // `over` (null: the form); false when the form does nothing with it.
  virtual bool MouseWheel(Control* /*over*/, int /*notches*/) { return false; }

  void SetFocus();
  // Gives the keyboard back to the window that had it before this one.
  void ReleaseFocus();
  void PopupMenu(Control& menu);
  // The window as it looks now, inside its frame; empty without a face.
  Picture Snapshot();

  // A re-arrangement of the form's controls, for its lifetime: what changes
  // inside it belongs together, so a face may hold back what it shows until
  // the end, which its observers hear. One inside another ends with the
  // outer one.
  class Arrangement {
  public:
    explicit Arrangement(Form& form) : form_(form) { ++form_.arrangements_; }
    ~Arrangement();
    Arrangement(const Arrangement&) = delete;
    Arrangement& operator=(const Arrangement&) = delete;

  private:
    Form& form_;
  };
  bool arranging() const { return arrangements_ > 0; }

  // Controls, by name and array index.
  Control* find(std::string_view name, int index = -1) const;
  Control& control(std::string_view name, int index = -1) const;
  const std::vector<Control*>& all() const { return order_; }

  // Handlers, by their event name ("buttonObj_MouseDown", "Form_Resize").
  const Handler* handler(std::string_view name) const;
  const std::map<std::string, Handler, std::less<>>& handlers() const { return handlers_; }
  // Raises a handler if the form has it; false when it has none.
  bool raise(std::string_view name, const EventArgs& args = {});

protected:
  // Creates the controls with their design-time values; runs at each load.
  virtual void design() = 0;
  Control& add(ControlKind kind, std::string name, int index = -1);
  Control& addMenu(std::string name, std::string caption);
  Control& addMenuItem(Control& menu, std::string name, std::string caption, int index = -1);
  void on(std::string name, HandlerShape shape, bool indexed, std::function<void(const EventArgs&)> run);
  void on(std::string name, std::function<void()> run);

  void setDesignGeometry(double left, double top, double width, double height);
  void setDesignCaption(std::string caption) { caption_ = std::move(caption); }
  void setBorder(Border border) { border_ = border; }
  void setShowInTaskbar(bool show) { showInTaskbar_ = show; }
  void setScalePixels(bool pixels) { scalePixels_ = pixels; }
  void setKeyPreview(bool preview) { keyPreview_ = preview; }

private:
  void notify(FormProperty property);
  void moved(FormProperty property, double value);

  Forms& forms_;
  std::string name_;
  bool loaded_ = false;
  bool loading_ = false;
  std::string caption_;
  double left_ = 0, top_ = 0, width_ = 0, height_ = 0;
  bool visible_ = false;
  int windowState_ = 0;
  std::int32_t backColor_ = 0x8000000F;
  bool topMost_ = false;
  Border border_ = Border::Sizable;
  bool showInTaskbar_ = true;
  bool scalePixels_ = false;
  bool keyPreview_ = false;
  Control* activeControl_ = nullptr;
  int arrangements_ = 0;
  std::vector<std::unique_ptr<Control>> controls_;
  std::vector<Control*> order_;
  std::map<std::string, Handler, std::less<>> handlers_;
};

// The program's forms together with the screen and the faces that watch them.
class Forms {
public:
  void addObserver(FormsObserver* observer);
  void removeObserver(FormsObserver* observer);
  void setMenuPresenter(MenuPresenter* presenter) { presenter_ = presenter; }
  MenuPresenter* menuPresenter() const { return presenter_; }
  void setWindowPictures(WindowPictures* pictures) { pictures_ = pictures; }
  WindowPictures* windowPictures() const { return pictures_; }

  // Primary screen size in twips.
  double screenWidth() const { return screens_.primary().area.Width; }
  double screenHeight() const { return screens_.primary().area.Height; }
  // One screen of that size at 0, 0.
  void setScreen(double width, double height);

  // The desktop's monitors; a face keeps them current.
  const Screens& screens() const { return screens_; }
  void setMonitors(std::vector<Monitor> monitors);
  // The monitor `form` stands on.
  ScreenRect screenOf(const Form& form) const { return screens_.of(form.standingRect()).area; }
  // Told after every change of the monitors, with the monitors before it.
  std::function<void(const Screens& before)> screensChanged;

  void add(Form& form);
  Form* find(std::string_view name) const;
  const std::vector<Form*>& all() const { return forms_; }

  // Handlers that throw are a programming fault; the bar reports it here and
  // goes on. The default writes to standard error.
  std::function<void(const std::string&)> faultReporter;

  // The user's actions: each event delivered from outside any handler (a
  // press, a key, a drop, a menu choice, a summons from a later copy) is one,
  // and all that runs inside it belongs to it. Numbered from 1; 0 while none
  // runs (a timer, a watcher of files or drives).
  std::uint64_t currentAction() const { return actionDepth_ > 0 ? actionNumber_ : 0; }
  // One action, or a part of the one already running, for its lifetime.
  class Action {
  public:
    explicit Action(Forms& forms) : forms_(forms) {
      if (forms_.actionDepth_++ == 0) ++forms_.actionNumber_;
    }
    ~Action() { --forms_.actionDepth_; }
    Action(const Action&) = delete;
    Action& operator=(const Action&) = delete;

  private:
    Forms& forms_;
  };

  template <class F> void each(F&& call) {
    for (auto* observer : observers_) call(*observer);
  }

private:
  std::vector<FormsObserver*> observers_;
  MenuPresenter* presenter_ = nullptr;
  WindowPictures* pictures_ = nullptr;
  std::vector<Form*> forms_;
  Screens screens_;
  std::uint64_t actionNumber_ = 0;
  int actionDepth_ = 0;
};

} // namespace qb
