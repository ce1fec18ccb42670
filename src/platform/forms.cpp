// Forms and the collection of them: loading, showing, geometry, events and
// the controls a form holds.

#include "platform/forms.h"

#include <algorithm>
#include <cstdio>
#include <stdexcept>

#include "platform/values.h"

namespace qb {

// ---------------------------------------------------------------- Form

Form::Form(Forms& forms, std::string name) : forms_(forms), name_(std::move(name)) {
  forms_.add(*this);
}

Form::~Form() = default;

void Form::Load() {
  // The loading_ flag stops re-entry: design(), an observer or Form_Load may call a setter, and
  // every setter calls Load, so without the flag that setter would load the form again part way.
  if (loaded_ || loading_) return;
  loading_ = true;
  // Only the run-time state is reset here; caption, geometry and back colour keep their last
  // values unless design() sets them again.
  activeControl_ = nullptr;
  // Destroying the owned controls leaves no dangling entries because order_ and activeControl_ are
  // cleared in the same pass.
  controls_.clear();
  order_.clear();
  visible_ = false;
  topMost_ = false;
  windowState_ = 0;
  design();
  // loaded_ is true before observers and Form_Load run, so a setter called from Form_Load returns
  // from Load at once instead of loading again.
  loading_ = false;
  loaded_ = true;
  // Observers hear formLoaded before Form_Load runs, so a face has the window before the handler
  // moves or shows it.
  forms_.each([&](FormsObserver& o) { o.formLoaded(*this); });
  raise("Form_Load");
}

void Form::Show() {
  Load();
  if (!loaded_) return; // Form_Load may have unloaded it again
  setVisible(true);
  // Form_Activate is raised on every Show, even when the form was already visible.
  raise("Form_Activate");
}

void Form::Unload() {
  if (!loaded_) return;
  // Form_Unload can only unload the form itself; whatever else it does, the form still goes down
  // after it.
  raise("Form_Unload");
  // If the handler unloaded the form itself, the nested Unload has already notified, and this
  // check stops a second formUnloaded.
  if (!loaded_) return;
  // Observers see the window hide before they hear it unloaded.
  if (visible_) {
    visible_ = false;
    notify(FormProperty::Visible);
  }
  // The controls are not destroyed here; they stay until the next Load clears them.
  loaded_ = false;
  forms_.each([&](FormsObserver& o) { o.formUnloaded(*this); });
}

void Form::setCaption(std::string caption) {
  // Setting a property of an unloaded form loads it first, running design() and Form_Load.
  Load();
  if (caption_ == caption) return;
  caption_ = std::move(caption);
  notify(FormProperty::Caption);
}

void Form::setLeft(double v) {
  Load();
  // moved() runs before the equality check, so observers hear every assignment, unchanged ones
  // included.
  moved(FormProperty::Left, v);
  if (left_ == v) return;
  left_ = v;
  notify(FormProperty::Left);
}

void Form::setTop(double v) {
  Load();
  moved(FormProperty::Top, v);
  if (top_ == v) return;
  top_ = v;
  notify(FormProperty::Top);
}

void Form::setWidth(double v) {
  Load();
  moved(FormProperty::Width, v);
  if (width_ == v) return;
  width_ = v;
  notify(FormProperty::Width);
  // Setting Width from 4800 to 6000 and then Height from 3600 to 4000 raises Form_Resize twice,
  // once in each setter.
  raise("Form_Resize");
}

void Form::setHeight(double v) {
  Load();
  moved(FormProperty::Height, v);
  if (height_ == v) return;
  height_ = v;
  notify(FormProperty::Height);
  raise("Form_Resize");
}

void Form::setVisible(bool visible) {
  // Only showing loads the form; hiding an unloaded form fails the loaded_ check and does nothing.
  if (visible) Load();
  if (!loaded_ || visible_ == visible) return;
  visible_ = visible;
  notify(FormProperty::Visible);
}

void Form::setWindowState(int state) {
  // WindowState and BackColor, unlike Caption and the geometry, never load the form.
  if (windowState_ == state) return;
  windowState_ = state;
  notify(FormProperty::WindowState);
}

void Form::setBackColor(std::int32_t color) {
  if (backColor_ == color) return;
  backColor_ = color;
  notify(FormProperty::BackColor);
}

int Form::SetTopMost(bool onTop) {
  // Observers hear every request, even when TopMost does not change; the result depends only on
  // whether the form is loaded.
  forms_.each([&](FormsObserver& o) { o.topMostRequested(*this, onTop); });
  if (topMost_ != onTop) {
    topMost_ = onTop;
    notify(FormProperty::TopMost);
  }
  return loaded_ ? 1 : 0;
}

ScreenRect Form::Screen() const {
  return forms_.screenOf(*this);
}

AccessibleInfo Form::accessibleOf(const Control& control) const {
  std::string name;
  // A control without a Caption property reads as an empty caption; the const reference keeps the
  // temporary alive.
  const std::string& caption = control.has(Property::Caption) ? control.Caption() : std::string();
  for (std::size_t i = 0; i < caption.size(); ++i) {
    // "&&" shows one "&"; a single "&" marks the access key and shows nothing.
    if (caption[i] == '&' && ++i >= caption.size()) break;
    name += caption[i];
  }
  name = trimSpaces(name);
  // The tooltip stands in only when the caption gives no name.
  if (name.empty() && control.has(Property::ToolTipText)) name = trimSpaces(control.ToolTipText());
  // A picture with nothing to say is decoration.
  const bool picture = control.kind() == ControlKind::PictureBox || control.kind() == ControlKind::Image;
  // An unnamed PictureBox or Image is hidden; any other control keeps its own role even without a
  // name.
  return AccessibleInfo{name, name.empty() && picture ? AccessibleInfo::Role::Hidden
                                                      : AccessibleInfo::Role::OfItsKind};
}

std::string Form::accessibleDescriptionOf(const Control& control) const {
  if (!control.has(Property::ToolTipText)) return {};
  std::string tip = trimSpaces(control.ToolTipText());
  // A captionless button whose tooltip is "Open" is named "Open", so its description comes back
  // empty.
  return tip == accessibleOf(control).name ? std::string() : tip;
}

void Form::SetFocus() {
  // A null control means the form itself.
  forms_.each([&](FormsObserver& o) { o.focusRequested(*this, nullptr); });
}

void Form::ReleaseFocus() {
  forms_.each([&](FormsObserver& o) { o.focusReleased(*this); });
}

void Form::PopupMenu(Control& menu) {
  forms_.each([&](FormsObserver& o) { o.menuPopped(*this, menu); });
  // Observers hear of the popup first; without a presenter, nothing more happens.
  if (auto* presenter = forms_.menuPresenter()) presenter->popup(*this, menu);
}

Form::Arrangement::~Arrangement() {
  // Only the outermost Arrangement's end reaches observers, because nested ones only lower the
  // count.
  if (--form_.arrangements_ == 0)
    form_.forms_.each([this](FormsObserver& observer) { observer.arrangementEnded(form_); });
}

Picture Form::Snapshot() {
  // An unloaded form gives an empty picture without asking the face.
  if (!loaded_) return {};
  if (auto* pictures = forms_.windowPictures()) return pictures->pictureOf(*this);
  return {};
}

Control* Form::find(std::string_view name, int index) const {
  for (auto* control : order_) {
    // Both name and index must match, and the default -1 matches only controls outside an array;
    // the first match in creation order wins.
    if (control->index() == index && control->name() == name) return control;
  }
  return nullptr;
}

Control& Form::control(std::string_view name, int index) const {
  if (auto* found = find(name, index)) return *found;
  // For example, "Form1 has no control Text1(2)", or with no index part when index is negative.
  throw std::out_of_range(name_ + " has no control " + std::string(name) +
                          (index >= 0 ? "(" + std::to_string(index) + ")" : ""));
}

const Handler* Form::handler(std::string_view name) const {
  auto it = handlers_.find(name);
  return it == handlers_.end() ? nullptr : &it->second;
}

bool Form::raise(std::string_view name, const EventArgs& args) {
  const Handler* found = handler(name);
  if (!found) return false;
  // The handler's run counts as one user action, or as part of the one already running.
  const Forms::Action action(forms_);
  // The exception is caught here so it does not unwind through the setter or event that raised it;
  // raise still returns true.
  try {
    found->run(args);
  } catch (const std::exception& e) {
    const std::string message = name_ + "." + std::string(name) + ": " + e.what();
    if (forms_.faultReporter)
      forms_.faultReporter(message);
    else
      std::fprintf(stderr, "quillbay: %s\n", message.c_str());
  }
  return true;
}

Control& Form::add(ControlKind kind, std::string name, int index) {
  // Each control sits in its own heap allocation, so the pointers in order_ and in menu item lists
  // stay valid as the vector grows.
  controls_.push_back(std::make_unique<Control>(*this, kind, std::move(name), index));
  order_.push_back(controls_.back().get());
  return *controls_.back();
}

Control& Form::addMenu(std::string name, std::string caption) {
  Control& menu = add(ControlKind::Menu, std::move(name));
  menu.setCaption(std::move(caption));
  // A menu starts invisible.
  menu.setVisible(false);
  return menu;
}

Control& Form::addMenuItem(Control& menu, std::string name, std::string caption, int index) {
  Control& item = add(ControlKind::MenuItem, std::move(name), index);
  item.setCaption(std::move(caption));
  // Items join the menu in the order they are added.
  menu.items().push_back(&item);
  return item;
}

void Form::on(std::string name, HandlerShape shape, bool indexed, std::function<void(const EventArgs&)> run) {
  // Registering the same event name again replaces the earlier handler.
  handlers_[std::move(name)] = Handler{shape, indexed, std::move(run)};
}

void Form::on(std::string name, std::function<void()> run) {
  on(std::move(name), HandlerShape::None, false, [run = std::move(run)](const EventArgs&) { run(); });
}

void Form::setDesignGeometry(double left, double top, double width, double height) {
  // The fields are written directly, with no Load, notification or Form_Resize, so design() can
  // call this without re-entering the setters.
  left_ = left;
  top_ = top;
  width_ = width;
  height_ = height;
}

void Form::notify(FormProperty property) {
  forms_.each([&](FormsObserver& o) { o.formChanged(*this, property); });
}

void Form::moved(FormProperty property, double value) {
  forms_.each([&](FormsObserver& o) { o.formMoved(*this, property, value); });
}

// ---------------------------------------------------------------- Forms

void Forms::addObserver(FormsObserver* observer) {
  // No duplicate check is made; an observer added twice hears each event twice, and removeObserver
  // drops every copy.
  observers_.push_back(observer);
}

void Forms::removeObserver(FormsObserver* observer) {
  observers_.erase(std::remove(observers_.begin(), observers_.end(), observer), observers_.end());
}

void Forms::setScreen(double width, double height) {
  // A copy is taken before the change so that screensChanged receives the old layout.
  const Screens before = screens_;
  screens_.setSingle(width, height);
  if (screensChanged) screensChanged(before);
}

void Forms::setMonitors(std::vector<Monitor> monitors) {
  const Screens before = screens_;
  screens_.set(std::move(monitors));
  if (screensChanged) screensChanged(before);
}

void Forms::add(Form& form) {
  forms_.push_back(&form);
}

Form* Forms::find(std::string_view name) const {
  // The comparison is exact and case-sensitive, and the first form with the name is returned.
  for (auto* form : forms_) {
    if (form->name() == name) return form;
  }
  return nullptr;
}

} // namespace qb
