#pragma once
// Controls: a form's buttons, pictures, lists and menus as data, with their
// properties held exactly as the program set them, and the pictures they
// show.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace qb {

class Form;

// Pixels worked out only when they are first wanted: a face asks for them
// when it shows the picture, or earlier when it has nothing else to do.
class PictureDrawing {
public:
  virtual ~PictureDrawing() = default;
  // The pixels (0xAARRGGBB, row by row), drawn on the first call.
  virtual std::shared_ptr<const std::vector<std::uint32_t>> pixels() = 0;
};

// A picture held by a control: the icon source it was drawn from and, when a
// real icon service drew it, its pixels (0xAARRGGBB, row by row), or the
// drawing that makes them when they are first wanted.
struct Picture {
  std::string source;
  int width = 0;
  int height = 0;
  std::shared_ptr<const std::vector<std::uint32_t>> pixels;
  // The twips one pixel covers: 15 for the desktop's icons, drawn for 96 dpi.
  double twipsPerPixel = 15;
  std::shared_ptr<PictureDrawing> drawing;
  bool empty() const { return source.empty() && !pixels && !drawing; }
};

// A property value as the program's code sees it.
using Variant = std::variant<bool, double, std::string>;

enum class ControlKind {
  CommandButton,
  PictureBox,
  HScrollBar,
  Label,
  CheckBox,
  OptionButton,
  DriveListBox,
  Image,
  Menu,
  MenuItem,
};

enum class Property {
  Left,
  Top,
  Width,
  Height,
  Caption,
  ToolTipText,
  Visible,
  Enabled,
  BackColor,
  ForeColor,
  FontName,
  FontSize,
  FontBold,
  FontItalic,
  Value,
  Min,
  Max,
  SmallChange,
  LargeChange,
  DragMode,
  Default,
  Style,
  AutoRedraw,
  Checked,
  Picture,
  List,
  Count, // not a property: the number of them
};

std::string_view propertyName(Property property);

// A caption that shows `text` as it stands: each "&" doubled, so that none of
// the user's own text becomes an access key.
std::string literalCaption(std::string_view text);
std::optional<Property> propertyFromName(std::string_view name);

class Control {
public:
  Control(Form& form, ControlKind kind, std::string name, int index);
  Control(const Control&) = delete;
  Control& operator=(const Control&) = delete;

  Form& form() const { return form_; }
  ControlKind kind() const { return kind_; }
  const std::string& name() const { return name_; }
  int index() const { return index_; }
  // "buttonObj(3)" or "hider".
  std::string path() const;
  bool has(Property property) const;

  double Left() const { return number(Property::Left); }
  double Top() const { return number(Property::Top); }
  double Width() const { return number(Property::Width); }
  double Height() const { return number(Property::Height); }
  void setLeft(double v) { setNumber(Property::Left, v); }
  void setTop(double v) { setNumber(Property::Top, v); }
  void setWidth(double v) { setNumber(Property::Width, v); }
  void setHeight(double v) { setNumber(Property::Height, v); }

  const std::string& Caption() const { return text(Property::Caption); }
  void setCaption(std::string v) { setText(Property::Caption, std::move(v)); }
  const std::string& ToolTipText() const { return text(Property::ToolTipText); }
  void setToolTipText(std::string v) { setText(Property::ToolTipText, std::move(v)); }
  bool Visible() const { return flag(Property::Visible); }
  void setVisible(bool v) { setFlag(Property::Visible, v); }
  bool Enabled() const { return flag(Property::Enabled); }
  void setEnabled(bool v) { setFlag(Property::Enabled, v); }
  std::int32_t BackColor() const { return static_cast<std::int32_t>(number(Property::BackColor)); }
  void setBackColor(std::int32_t v) { setNumber(Property::BackColor, v); }

  const std::string& FontName() const { return text(Property::FontName); }
  void setFontName(std::string v) { setText(Property::FontName, std::move(v)); }
  double FontSize() const { return number(Property::FontSize); }
  void setFontSize(double v) { setNumber(Property::FontSize, v); }
  bool FontBold() const { return flag(Property::FontBold); }
  void setFontBold(bool v) { setFlag(Property::FontBold, v); }
  bool FontItalic() const { return flag(Property::FontItalic); }
  void setFontItalic(bool v) { setFlag(Property::FontItalic, v); }

  // Scroll bar position (raises its Change when it changes), check-box state
  // 0/1/2, a command button shown pressed at 1; an option button's Value is a
  // flag (see OptionValue).
  double Value() const { return number(Property::Value); }
  void setValue(double v);
  bool OptionValue() const { return flag(Property::Value); }
  void setOptionValue(bool v);
  // A scroll bar's Value stays between Min and Max: a new Min or Max that
  // leaves it outside moves it to the nearer end, raising Change.
  double Min() const { return number(Property::Min); }
  void setMin(double v);
  double Max() const { return number(Property::Max); }
  void setMax(double v);

  int DragMode() const { return static_cast<int>(number(Property::DragMode)); }
  void setDragMode(int v) { setNumber(Property::DragMode, v); }
  bool Default() const { return flag(Property::Default); }
  void setDefault(bool v) { setFlag(Property::Default, v); }
  bool Checked() const { return flag(Property::Checked); }
  void setChecked(bool v) { setFlag(Property::Checked, v); }
  bool AutoRedraw() const { return flag(Property::AutoRedraw); }
  void setAutoRedraw(bool v) { setFlag(Property::AutoRedraw, v); }

  const qb::Picture& Picture() const { return picture_; }
  void setPicture(qb::Picture picture);

  // Drive list box entries ("a:", "c: [label]").
  const std::vector<std::string>& List() const { return list_; }
  int ListCount() const { return static_cast<int>(list_.size()); }
  void setList(std::vector<std::string> entries);

  // Menu items in order, for a menu.
  std::vector<Control*>& items() { return items_; }
  const std::vector<Control*>& items() const { return items_; }

  // Gives this control the keyboard focus.
  void SetFocus();
  // Moves the control: Left, Top and optionally Width and Height.
  void Move(double left, double top);

  // Generic access by property, for the face and the headless driver.
  Variant get(Property property) const;
  // Assigns as the program's code would; false when the property does not
  // belong to this kind or the value has the wrong type.
  bool set(Property property, const Variant& value);

  double number(Property property) const;
  const std::string& text(Property property) const;
  bool flag(Property property) const;
  void setNumber(Property property, double v);
  void setText(Property property, std::string v);
  void setFlag(Property property, bool v);

private:
  void changed(Property property);
  // The scroll bar's Value brought into Min..Max (either may be the larger).
  double withinRange(double value) const;

  Form& form_;
  ControlKind kind_;
  std::string name_;
  int index_;
  std::vector<Variant> values_;
  qb::Picture picture_;
  std::vector<std::string> list_;
  std::vector<Control*> items_;
};

} // namespace qb
