// Controls and their properties: which kind has which property, reading and
// setting them by name, and the captions that show a text as it stands.

#include "platform/forms.h"

#include <algorithm>
#include <array>

#include "platform/values.h"

namespace qb {

namespace {

// Names in the order of the Property enum, so an enum value cast to an index (see slot) finds its
// own name here.
constexpr std::array<std::string_view, static_cast<std::size_t>(Property::Count)> kPropertyNames = {
    "Left",    "Top",        "Width",     "Height",      "Caption",     "ToolTipText", "Visible",
    "Enabled", "BackColor",  "ForeColor", "FontName",    "FontSize",    "FontBold",    "FontItalic",
    "Value",   "Min",        "Max",       "SmallChange", "LargeChange", "DragMode",    "Default",
    "Style",   "AutoRedraw", "Checked",   "Picture",     "List",
};

// Index of a property in both kPropertyNames and a control's values_.
constexpr std::size_t slot(Property property) {
  return static_cast<std::size_t>(property);
}

// Decides which properties a control stores as bool rather than as a number. Value is a flag only
// for option buttons; a scroll bar's position and a check box's 0/1/2 state stay numbers.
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

// Whether a property belongs to a control of this kind, which set() checks before it assigns
// anything. Menus and menu items have only Caption, Visible, Enabled and Checked.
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
  // Checked belongs only to menus and menu items, which returned above.
  case P::Checked:
  case P::Count:
    return false;
  }
  // Reached only by a value outside the enum's named cases.
  return false;
}

// Returned by text() when a slot holds no string, so the reference it hands out stays valid.
const std::string kEmpty;

} // namespace

// Doubles each ampersand: "Save & Exit" becomes "Save && Exit", which shows one "&" and sets no
// access key.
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

// Matches names without regard to case: "backcolor" gives Property::BackColor. Unknown names give
// nullopt.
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
  // Every kind gets a slot for every property, typed by isFlagProperty and isTextProperty, so
  // later reads find the type they expect even for properties the kind lacks.
  for (std::size_t i = 0; i < values_.size(); ++i) {
    const auto property = static_cast<Property>(i);
    if (isFlagProperty(property, kind_))
      values_[i] = false;
    else if (isTextProperty(property))
      values_[i] = std::string();
    else
      values_[i] = 0.0;
  }
  // Visible and Enabled start true for every kind; every other flag starts false.
  values_[slot(Property::Visible)] = true;
  values_[slot(Property::Enabled)] = true;
  // A new scroll bar runs 0..32767 and moves 1 per small or large change.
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

// A flag reads as -1 when true and 0 when false; a text slot reads as 0.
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

// A number slot counts as true when it is nonzero.
bool Control::flag(Property property) const {
  const auto& value = values_[slot(property)];
  if (const auto* b = std::get_if<bool>(&value)) return *b;
  if (const auto* d = std::get_if<double>(&value)) return *d != 0;
  return false;
}

// Observers hear only of real changes: setting an equal value returns early. A slot holding
// another type is overwritten and takes the new type.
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

// Option buttons keep Value as a flag. A scroll bar's value is clamped first, and its Change event
// is raised only after observers have heard of a real change. With Min 0 and Max 100,
// setValue(150) stores 100 and raises "<name>_Change" with the control's index.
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

// Reapplying Value lets the clamp move it. With Value 50, setMin(60) moves Value to 60 and raises
// Change.
void Control::setMin(double v) {
  setNumber(Property::Min, v);
  if (kind_ == ControlKind::HScrollBar) setValue(Value());
}

void Control::setMax(double v) {
  setNumber(Property::Max, v);
  if (kind_ == ControlKind::HScrollBar) setValue(Value());
}

// Min may exceed Max. With Min 10 and Max 0, the range is still 0..10.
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

// The form's active control is set before observers are told, so they see the new focus.
void Control::SetFocus() {
  form_.setActiveControl(this);
  form_.forms().each([&](FormsObserver& o) { o.focusRequested(form_, this); });
}

void Control::Move(double left, double top) {
  setLeft(left);
  setTop(top);
}

// Picture reads as its source string and List as its entry count, since neither lives in values_.
Variant Control::get(Property property) const {
  if (property == Property::Picture) return picture_.source;
  if (property == Property::List) return static_cast<double>(list_.size());
  return values_[slot(property)];
}

// Checks run in this order: membership, Picture (from a string only), List (never assigned here),
// then text (from a string only). Any other property takes a number or a bool, with a bool
// becoming -1 or 0.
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
  // Value, Min and Max go through their setters so that clamping and Change events apply. Flags
  // store any nonzero number as true.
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

// Each observer registered with the form's collection hears of every change, whichever setter made
// it.
void Control::changed(Property property) {
  form_.forms().each([&](FormsObserver& o) { o.controlChanged(*this, property); });
}

} // namespace qb
