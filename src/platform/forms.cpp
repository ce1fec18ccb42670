#include "platform/forms.h"

#include <algorithm>
#include <array>
#include <iostream>
#include <stdexcept>

#include "platform/values.h"

namespace qb {

namespace {

constexpr std::array<std::string_view, static_cast<std::size_t>(Property::Count)> kPropertyNames = {
    "Left",    "Top",        "Width",     "Height",      "Caption",     "ToolTipText", "Visible",
    "Enabled", "BackColor",  "ForeColor", "FontName",    "FontSize",    "FontBold",    "FontItalic",
    "Value",   "Min",        "Max",       "SmallChange", "LargeChange", "DragMode",    "Default",
    "Style",   "AutoRedraw", "Checked",   "Picture",     "List",
};

constexpr std::size_t slot(Property property) {
  return static_cast<std::size_t>(property);
}

bool isFlagProperty(Property property, ControlKind kind) {
  switch (property) {
  case Property::Visible:
  case Property::Enabled:
  case Property::FontBold:
  case Property::FontItalic:
  case Property::Default:
  case Property::AutoRedraw:
  case Property::Checked:
    return true;
  case Property::Value:
    return kind == ControlKind::OptionButton;
  default:
    return false;
  }
}

bool isTextProperty(Property property) {
  return property == Property::Caption || property == Property::ToolTipText || property == Property::FontName;
}

bool kindHas(ControlKind kind, Property property) {
  using P = Property;
  using K = ControlKind;
  if (kind == K::Menu || kind == K::MenuItem)
    return property == P::Caption || property == P::Visible || property == P::Enabled ||
           property == P::Checked;
  switch (property) {
  case P::Left:
  case P::Top:
  case P::Width:
  case P::Height:
  case P::Visible:
  case P::Enabled:
  case P::DragMode:
    return true;
  case P::Caption:
  case P::FontName:
  case P::FontSize:
  case P::FontBold:
  case P::FontItalic:
    return kind == K::CommandButton || kind == K::Label || kind == K::CheckBox || kind == K::OptionButton;
  case P::ToolTipText:
    return kind != K::DriveListBox;
  case P::BackColor:
  case P::ForeColor:
    return kind != K::HScrollBar && kind != K::Image;
  case P::Value:
    return kind == K::HScrollBar || kind == K::CheckBox || kind == K::OptionButton;
  case P::Min:
  case P::Max:
  case P::SmallChange:
  case P::LargeChange:
    return kind == K::HScrollBar;
  case P::Default:
  case P::Style:
    return kind == K::CommandButton;
  case P::AutoRedraw:
    return kind == K::PictureBox;
  case P::Picture:
    return kind == K::CommandButton || kind == K::PictureBox || kind == K::Image;
  case P::List:
    return kind == K::DriveListBox;
  case P::Checked:
  case P::Count:
    return false;
  }
  return false;
}

const std::string kEmpty;

} // namespace

std::string literalCaption(std::string_view text) {
  std::string caption;
  caption.reserve(text.size());
  for (const char c : text) {
    if (c == '&') caption += '&';
    caption += c;
  }
  return caption;
}

std::string_view propertyName(Property property) {
  return kPropertyNames.at(slot(property));
}

std::optional<Property> propertyFromName(std::string_view name) {
  for (std::size_t i = 0; i < kPropertyNames.size(); ++i) {
    const auto& candidate = kPropertyNames[i];
    if (candidate.size() == name.size() &&
        std::equal(candidate.begin(), candidate.end(), name.begin(),
                   [](char a, char b) { return std::tolower(a) == std::tolower(b); }))
      return static_cast<Property>(i);
  }
  return std::nullopt;
}

// ---------------------------------------------------------------- Control

Control::Control(Form& form, ControlKind kind, std::string name, int index)
    : form_(form), kind_(kind), name_(std::move(name)), index_(index), values_(slot(Property::Count)) {
  for (std::size_t i = 0; i < values_.size(); ++i) {
    const auto property = static_cast<Property>(i);
    if (isFlagProperty(property, kind_))
      values_[i] = false;
    else if (isTextProperty(property))
      values_[i] = std::string();
    else
      values_[i] = 0.0;
  }
  values_[slot(Property::Visible)] = true;
  values_[slot(Property::Enabled)] = true;
  if (kind_ == ControlKind::HScrollBar) {
    values_[slot(Property::Max)] = 32767.0;
    values_[slot(Property::SmallChange)] = 1.0;
    values_[slot(Property::LargeChange)] = 1.0;
  }
}

std::string Control::path() const {
  if (index_ < 0) return name_;
  return name_ + "(" + std::to_string(index_) + ")";
}

bool Control::has(Property property) const {
  return kindHas(kind_, property);
}

double Control::number(Property property) const {
  const auto& value = values_[slot(property)];
  if (const auto* d = std::get_if<double>(&value)) return *d;
  if (const auto* b = std::get_if<bool>(&value)) return *b ? -1.0 : 0.0;
  return 0.0;
}

const std::string& Control::text(Property property) const {
  const auto* s = std::get_if<std::string>(&values_[slot(property)]);
  return s ? *s : kEmpty;
}

bool Control::flag(Property property) const {
  const auto& value = values_[slot(property)];
  if (const auto* b = std::get_if<bool>(&value)) return *b;
  if (const auto* d = std::get_if<double>(&value)) return *d != 0;
  return false;
}

void Control::setNumber(Property property, double v) {
  auto& value = values_[slot(property)];
  if (const auto* d = std::get_if<double>(&value); d && *d == v) return;
  value = v;
  changed(property);
}

void Control::setText(Property property, std::string v) {
  auto& value = values_[slot(property)];
  if (const auto* s = std::get_if<std::string>(&value); s && *s == v) return;
  value = std::move(v);
  changed(property);
}

void Control::setFlag(Property property, bool v) {
  auto& value = values_[slot(property)];
  if (const auto* b = std::get_if<bool>(&value); b && *b == v) return;
  value = v;
  changed(property);
}

void Control::setValue(double v) {
  if (kind_ == ControlKind::OptionButton) {
    setOptionValue(v != 0);
    return;
  }
  if (kind_ == ControlKind::HScrollBar) v = withinRange(v);
  if (number(Property::Value) == v) return;
  values_[slot(Property::Value)] = v;
  changed(Property::Value);
  if (kind_ == ControlKind::HScrollBar) {
    EventArgs args;
    args.index = index_;
    form_.raise(name_ + "_Change", args);
  }
}

void Control::setOptionValue(bool v) {
  setFlag(Property::Value, v);
}

void Control::setMin(double v) {
  setNumber(Property::Min, v);
  if (kind_ == ControlKind::HScrollBar) setValue(Value());
}

void Control::setMax(double v) {
  setNumber(Property::Max, v);
  if (kind_ == ControlKind::HScrollBar) setValue(Value());
}

double Control::withinRange(double value) const {
  const double low = std::min(Min(), Max());
  const double high = std::max(Min(), Max());
  return std::clamp(value, low, high);
}

void Control::setPicture(qb::Picture picture) {
  picture_ = std::move(picture);
  changed(Property::Picture);
}

void Control::setList(std::vector<std::string> entries) {
  list_ = std::move(entries);
  changed(Property::List);
}

void Control::SetFocus() {
  form_.setActiveControl(this);
  form_.forms().each([&](FormsObserver& o) { o.focusRequested(form_, this); });
}

void Control::Move(double left, double top) {
  setLeft(left);
  setTop(top);
}

Variant Control::get(Property property) const {
  if (property == Property::Picture) return picture_.source;
  if (property == Property::List) return static_cast<double>(list_.size());
  return values_[slot(property)];
}

bool Control::set(Property property, const Variant& value) {
  if (!has(property)) return false;
  if (property == Property::Picture) {
    const auto* s = std::get_if<std::string>(&value);
    if (!s) return false;
    qb::Picture picture;
    picture.source = *s;
    setPicture(std::move(picture));
    return true;
  }
  if (property == Property::List) return false;
  if (isTextProperty(property)) {
    const auto* s = std::get_if<std::string>(&value);
    if (!s) return false;
    setText(property, *s);
    return true;
  }
  double number = 0;
  if (const auto* d = std::get_if<double>(&value))
    number = *d;
  else if (const auto* b = std::get_if<bool>(&value))
    number = *b ? -1 : 0;
  else
    return false;
  if (property == Property::Value) {
    setValue(number);
  } else if (property == Property::Min) {
    setMin(number);
  } else if (property == Property::Max) {
    setMax(number);
  } else if (isFlagProperty(property, kind_)) {
    setFlag(property, number != 0);
  } else {
    setNumber(property, number);
  }
  return true;
}

void Control::changed(Property property) {
  form_.forms().each([&](FormsObserver& o) { o.controlChanged(*this, property); });
}

// ---------------------------------------------------------------- Form

Form::Form(Forms& forms, std::string name) : forms_(forms), name_(std::move(name)) {
  forms_.add(*this);
}

Form::~Form() = default;

void Form::Load() {
  if (loaded_ || loading_) return;
  loading_ = true;
  activeControl_ = nullptr;
  controls_.clear();
  order_.clear();
  visible_ = false;
  topMost_ = false;
  windowState_ = 0;
  design();
  loading_ = false;
  loaded_ = true;
  forms_.each([&](FormsObserver& o) { o.formLoaded(*this); });
  raise("Form_Load");
}

void Form::Show() {
  Load();
  if (!loaded_) return; // Form_Load may have unloaded it again
  setVisible(true);
  raise("Form_Activate");
}

void Form::Unload() {
  if (!loaded_) return;
  raise("Form_Unload");
  if (!loaded_) return;
  if (visible_) {
    visible_ = false;
    notify(FormProperty::Visible);
  }
  loaded_ = false;
  forms_.each([&](FormsObserver& o) { o.formUnloaded(*this); });
}

void Form::setCaption(std::string caption) {
  Load();
  if (caption_ == caption) return;
  caption_ = std::move(caption);
  notify(FormProperty::Caption);
}

void Form::setLeft(double v) {
  Load();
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
  if (visible) Load();
  if (!loaded_ || visible_ == visible) return;
  visible_ = visible;
  notify(FormProperty::Visible);
}

void Form::setWindowState(int state) {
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
  const std::string& caption = control.has(Property::Caption) ? control.Caption() : std::string();
  for (std::size_t i = 0; i < caption.size(); ++i) {
    // "&&" shows one "&"; a single "&" marks the access key and shows nothing.
    if (caption[i] == '&' && ++i >= caption.size()) break;
    name += caption[i];
  }
  name = trimSpaces(name);
  if (name.empty() && control.has(Property::ToolTipText)) name = trimSpaces(control.ToolTipText());
  // A picture with nothing to say is decoration.
  const bool picture = control.kind() == ControlKind::PictureBox || control.kind() == ControlKind::Image;
  return AccessibleInfo{name, name.empty() && picture ? AccessibleInfo::Role::Hidden
                                                      : AccessibleInfo::Role::OfItsKind};
}

void Form::SetFocus() {
  forms_.each([&](FormsObserver& o) { o.focusRequested(*this, nullptr); });
}

void Form::PopupMenu(Control& menu) {
  forms_.each([&](FormsObserver& o) { o.menuPopped(*this, menu); });
  if (auto* presenter = forms_.menuPresenter()) presenter->popup(*this, menu);
}

Picture Form::Snapshot() {
  if (!loaded_) return {};
  if (auto* pictures = forms_.windowPictures()) return pictures->pictureOf(*this);
  return {};
}

Control* Form::find(std::string_view name, int index) const {
  for (auto* control : order_) {
    if (control->index() == index && control->name() == name) return control;
  }
  return nullptr;
}

Control& Form::control(std::string_view name, int index) const {
  if (auto* found = find(name, index)) return *found;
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
  try {
    found->run(args);
  } catch (const std::exception& e) {
    const std::string message = name_ + "." + std::string(name) + ": " + e.what();
    if (forms_.faultReporter)
      forms_.faultReporter(message);
    else
      std::cerr << "quillbay: " << message << '\n';
  }
  return true;
}

Control& Form::add(ControlKind kind, std::string name, int index) {
  controls_.push_back(std::make_unique<Control>(*this, kind, std::move(name), index));
  order_.push_back(controls_.back().get());
  return *controls_.back();
}

Control& Form::addMenu(std::string name, std::string caption) {
  Control& menu = add(ControlKind::Menu, std::move(name));
  menu.setCaption(std::move(caption));
  menu.setVisible(false);
  return menu;
}

Control& Form::addMenuItem(Control& menu, std::string name, std::string caption, int index) {
  Control& item = add(ControlKind::MenuItem, std::move(name), index);
  item.setCaption(std::move(caption));
  menu.items().push_back(&item);
  return item;
}

void Form::on(std::string name, HandlerShape shape, bool indexed, std::function<void(const EventArgs&)> run) {
  handlers_[std::move(name)] = Handler{shape, indexed, std::move(run)};
}

void Form::on(std::string name, std::function<void()> run) {
  on(std::move(name), HandlerShape::None, false, [run = std::move(run)](const EventArgs&) { run(); });
}

void Form::setDesignGeometry(double left, double top, double width, double height) {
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
  observers_.push_back(observer);
}

void Forms::removeObserver(FormsObserver* observer) {
  observers_.erase(std::remove(observers_.begin(), observers_.end(), observer), observers_.end());
}

void Forms::setScreen(double width, double height) {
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
  for (auto* form : forms_) {
    if (form->name() == name) return form;
  }
  return nullptr;
}

} // namespace qb
