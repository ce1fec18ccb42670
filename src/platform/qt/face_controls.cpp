// The Qt face's controls: a widget for each control of a form, and each
// property shown on it (geometry, captions, colours, fonts, values, pictures).

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QRadioButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <algorithm>
#include <cmath>

#include "platform/qt/face.h"
#include "platform/qt/face_events.h"
#include "platform/qt/face_view.h"
#include "platform/qt/text_fit.h"
#include "platform/qt/units.h"
#include "platform/qt/widgets.h"

namespace qb {

namespace {

// Each try in fitDesktopFonts shrinks the shared size by this many points: from 9 it tries 8.5,
// then 8, then 7.5, and so on.
constexpr double kFitStepPoints = 0.5;
// The loop never takes a step that would go below this size, so at 6 points a caption can still be
// cut.
constexpr double kSmallestFittedPoints = 6;

// Check boxes, option buttons and labels that keep the desktop's font have
// fixed sizes in twips, made for a smaller font than many desktops use: a
// caption that would be cut is drawn in a smaller size of that font.
bool fitsDesktopFont(const Control& control) {
  // Only these three kinds qualify, and only when neither a font name nor a positive size is set;
  // a control given either one goes through applyFont's own font instead.
  const ControlKind kind = control.kind();
  return (kind == ControlKind::CheckBox || kind == ControlKind::OptionButton || kind == ControlKind::Label) &&
         control.FontName().empty() && control.FontSize() <= 0;
}

bool captionFits(const QWidget* widget) {
  // A label wraps its words, so it fits when the height it needs at its present width is no more
  // than its height.
  if (const auto* label = qobject_cast<const QLabel*>(widget))
    return label->heightForWidth(label->width()) <= label->height();
  // Other widgets do not wrap, so they fit when their preferred width is no more than their width.
  return widget->sizeHint().width() <= widget->width();
}

} // namespace

// Every qualifying control of the form shares one size, so a change to any one of them fits them
// all again; controls with no made widget are left out.
void QtFace::fitDesktopFonts(const Form& form) {
  const FormView* view = viewOf(form);
  if (!view) return;
  std::vector<QWidget*> fitted;
  for (Control* control : view->controls) {
    if (!fitsDesktopFont(*control)) continue;
    if (QWidget* widget = madeWidgetOf(*control)) fitted.push_back(widget);
  }
  if (fitted.empty()) return;
  // A font that sets nothing: the widgets follow the desktop's.
  for (QWidget* widget : fitted) widget->setFont(QFont());
  // One size for all of them, the largest at which no caption is cut.
  double points = fitted.front()->font().pointSizeF();
  // The floor is checked before the captions, so once the next step would pass the floor no
  // further measuring is done.
  while (points - kFitStepPoints >= kSmallestFittedPoints &&
         !std::all_of(fitted.begin(), fitted.end(), captionFits)) {
    points -= kFitStepPoints;
    QFont smaller;
    smaller.setPointSizeF(points);
    for (QWidget* widget : fitted) widget->setFont(smaller);
  }
}

// Returns nullptr for menus, menu items and hidden command buttons; those get no binding, no
// widgets_ entry and no place in view.controls.
QWidget* QtFace::createWidget(FormView& view, Control& control) {
  QWidget* parent = view.window;
  QWidget* widget = nullptr;
  switch (control.kind()) {
  case ControlKind::CommandButton: {
    // A button the form keeps from the user (the off-screen focus holder)
    // has no widget: out of the accessible tree and the Tab order.
    if (view.form->accessibleOf(control).role == AccessibleInfo::Role::Hidden) return nullptr;
    auto* button = new CommandButtonWidget(parent);
    // With router_ as the context object, Qt drops the connection when the router is destroyed.
    QObject::connect(button, &QAbstractButton::clicked, router_.get(),
                     [this, button] { raiseClick(button); });
    button->setAssistedPress([this, button] { assistedPress(button); });
    button->setAccessibleDescriber([this, button] { return accessibleDescriptionOf(button); });
    widget = button;
    break;
  }
  case ControlKind::PictureBox:
    widget = new PictureWidget(parent, true);
    break;
  case ControlKind::Image:
    widget = new PictureWidget(parent, false);
    break;
  case ControlKind::Label: {
    auto* label = new CaptionLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    widget = label;
    break;
  }
  case ControlKind::CheckBox: {
    auto* box = new CaptionCheckBox(parent);
    // Tristate allows the partly checked state that a Value of 2 selects in applyControl.
    box->setTristate(true);
    QObject::connect(box, &QAbstractButton::clicked, router_.get(), [this, box] { raiseClick(box); });
    widget = box;
    break;
  }
  case ControlKind::OptionButton: {
    auto* option = new CaptionOptionButton(parent);
    // The program sets the other options of a group itself.
    option->setAutoExclusive(false);
    QObject::connect(option, &QAbstractButton::clicked, router_.get(),
                     [this, option] { raiseClick(option); });
    widget = option;
    break;
  }
  case ControlKind::HScrollBar: {
    auto* bar = new QScrollBar(Qt::Horizontal, parent);
    // Change comes when the thumb is let go, not while it is dragged.
    bar->setTracking(false);
    // Programmatic changes from applyControl run under a QSignalBlocker, so this lambda sees only
    // changes the user makes.
    QObject::connect(bar, &QScrollBar::valueChanged, router_.get(), [this, bar](int value) {
      const auto it = bindings_.constFind(bar);
      if (it == bindings_.cend() || !it->control) return;
      Control& scrolled = *it->control;
      // A change that must not reach the program is undone by showing the control's own Value
      // again.
      if (ended() || !scrolled.Enabled()) {
        applyControl(scrolled, bar, Property::Value);
        return;
      }
      scrolled.setValue(value);
    });
    widget = bar;
    break;
  }
  case ControlKind::DriveListBox:
    widget = new QComboBox(parent);
    break;
  case ControlKind::Menu:
  case ControlKind::MenuItem:
    return nullptr;
  }
  widget->setObjectName(fromBytes(control.path()));
  widget->setMouseTracking(true);
  widget->setAttribute(Qt::WA_NoMousePropagation);
  // Drops are accepted only where takesDrops says the form wants them for this control's name.
  widget->setAcceptDrops(takesDrops(*view.form, control.name()));
  // The binding lets the scroll bar lambda, the description lookup and drag targeting find the
  // form and control from the widget alone.
  bindings_.insert(widget, Binding{view.form, &control});
  widgets_[&control] = widget;
  // The control is bound and listed before its properties are applied, because fitDesktopFonts
  // finds the widgets through view.controls and madeWidgetOf.
  view.controls.push_back(&control);
  // Every property the control has is applied in Property order; Count only marks the end.
  for (std::size_t i = 0; i < static_cast<std::size_t>(Property::Count); ++i) {
    const auto property = static_cast<Property>(i);
    if (control.has(property)) applyControl(control, widget, property);
  }
  widget->installEventFilter(router_.get());
  return widget;
}

void QtFace::applyControl(Control& control, QWidget* widget, Property property) {
  switch (property) {
  case Property::Left:
  case Property::Top:
  case Property::Width:
  case Property::Height:
    applyControlGeometry(control, widget);
    // A new size can cut a caption or give it room again, so the form's shared desktop size is
    // worked out again.
    if (fitsDesktopFont(control)) fitDesktopFonts(control.form());
    break;
  case Property::Caption: {
    const QString caption = fromBytes(control.Caption());
    if (auto* button = qobject_cast<QAbstractButton*>(widget))
      button->setText(caption);
    else if (auto* label = qobject_cast<QLabel*>(widget))
      label->setText(withoutAccessKeys(caption));
    if (fitsDesktopFont(control)) fitDesktopFonts(control.form());
    break;
  }
  case Property::ToolTipText:
    widget->setToolTip(fromBytes(control.ToolTipText()));
    break;
  case Property::Visible:
    applyControlVisibility(control, widget);
    break;
  case Property::Enabled:
    widget->setEnabled(control.Enabled());
    break;
  case Property::BackColor:
  case Property::ForeColor:
    applyColors(control, widget);
    break;
  case Property::FontName:
  case Property::FontSize:
  case Property::FontBold:
  case Property::FontItalic:
    applyFont(control, widget);
    break;
  case Property::Value:
  case Property::Min:
  case Property::Max:
  case Property::SmallChange:
  case Property::LargeChange: {
    if (auto* bar = qobject_cast<QScrollBar*>(widget)) {
      const QSignalBlocker quiet(bar);
      const auto whole = [&](Property p) { return static_cast<int>(std::lround(control.number(p))); };
      // The bounds are rounded and put in order: Min 100 and Max 0 give a range of 0 to 100.
      bar->setRange(std::min(whole(Property::Min), whole(Property::Max)),
                    std::max(whole(Property::Min), whole(Property::Max)));
      // A step of 0 or less becomes 1, so a SmallChange of 0 still moves the bar.
      bar->setSingleStep(std::max(1, whole(Property::SmallChange)));
      bar->setPageStep(std::max(1, whole(Property::LargeChange)));
      bar->setValue(whole(Property::Value));
    } else if (auto* box = qobject_cast<QCheckBox*>(widget)) {
      const QSignalBlocker quiet(box);
      const double value = control.Value();
      // Only 1 checks and only 2 partly checks; 0 and any other value leave the box unchecked.
      box->setCheckState(value == 1 ? Qt::Checked : value == 2 ? Qt::PartiallyChecked : Qt::Unchecked);
    } else if (auto* option = qobject_cast<QRadioButton*>(widget)) {
      const QSignalBlocker quiet(option);
      option->setChecked(control.OptionValue());
    } else if (auto* button = dynamic_cast<CommandButtonWidget*>(widget)) {
      // Any nonzero Value shows the command button held down.
      button->setShownPressed(control.Value() != 0);
    }
    break;
  }
  case Property::Default:
    // This applies only to widgets that are a QPushButton; other widgets ignore Default.
    if (auto* button = qobject_cast<QPushButton*>(widget)) button->setDefault(control.Default());
    break;
  case Property::Style:
  case Property::Picture:
    applyPicture(control, widget);
    break;
  case Property::List:
    if (auto* combo = qobject_cast<QComboBox*>(widget)) {
      const QSignalBlocker quiet(combo);
      combo->clear();
      for (const std::string& entry : control.List()) combo->addItem(fromBytes(entry));
    }
    break;
  case Property::DragMode:
  // None of these properties changes the widget.
  case Property::AutoRedraw:
  case Property::Checked:
  case Property::Count:
    break;
  }
}

void QtFace::applyControlGeometry(Control& control, QWidget* widget) {
  // The unit is 1 when the form's scale is in pixels; otherwise twipsPerPixel_ is passed to
  // controlRect.
  const double unit = control.form().scalePixels() ? 1.0 : twipsPerPixel_;
  widget->setGeometry(controlRect(control.Left(), control.Top(), control.Width(), control.Height(), unit));
}

void QtFace::applyFont(Control& control, QWidget* widget) {
  // Controls that keep the desktop font are sized with the rest of their form, never from their
  // own properties.
  if (fitsDesktopFont(control)) {
    fitDesktopFonts(control.form());
    return;
  }
  // When neither a name nor a size is set, bold and italic are not applied either, and the widget
  // keeps its font.
  if (control.FontName().empty() && control.FontSize() <= 0) return;
  QFont font = widget->font();
  if (!control.FontName().empty()) font.setFamily(fromBytes(control.FontName()));
  if (control.FontSize() > 0) font.setPointSizeF(control.FontSize());
  font.setBold(control.FontBold());
  font.setItalic(control.FontItalic());
  widget->setFont(font);
}

void QtFace::applyColors(Control& control, QWidget* widget) {
  // The application's palette for this widget is what colorFromValue receives as the base for
  // resolving a value.
  const QPalette base = QApplication::palette(widget);
  // Starting from the widget's own palette keeps any colour set earlier that is not replaced
  // below.
  QPalette palette = widget->palette();
  if (control.has(Property::BackColor)) {
    const double back = control.number(Property::BackColor);
    // A picture box always paints its colour; other controls hold 0 until the
    // program gives them one, and keep the style's face until then.
    if (control.kind() == ControlKind::PictureBox || back != 0) {
      const QColor color = colorFromValue(back, base);
      palette.setColor(QPalette::Window, color);
      palette.setColor(QPalette::Button, color);
      // Command buttons do not fill their background; their colour reaches them through the Button
      // role.
      if (control.kind() != ControlKind::CommandButton) widget->setAutoFillBackground(true);
    }
  }
  if (control.has(Property::ForeColor)) {
    const double fore = control.number(Property::ForeColor);
    // A ForeColor of 0 leaves the style's text colours in place.
    if (fore != 0) {
      const QColor color = colorFromValue(fore, base);
      palette.setColor(QPalette::WindowText, color);
      palette.setColor(QPalette::ButtonText, color);
      palette.setColor(QPalette::Text, color);
    }
  }
  widget->setPalette(palette);
}

void QtFace::applyPicture(Control& control, QWidget* widget) {
  // Drawn when first painted: the picture of a hidden button costs nothing.
  const Picture& picture = control.Picture();
  PaintedPicture painted(
      [picture] {
        QImage image = imageFromPicture(picture);
        if (image.isNull() && !picture.source.empty()) image.load(fromPath(picture.source));
        return image;
      },
      // Pictures cover their own twips (icons are drawn for 96 dpi) and grow
      // with the twips.
      picture.twipsPerPixel / twipsPerPixel_);
  if (auto* button = dynamic_cast<CommandButtonWidget*>(widget)) {
    // Only a Style that rounds to 1 makes the button graphical; every other value leaves it plain.
    button->setGraphical(std::lround(control.number(Property::Style)) == 1);
    button->setPicture(std::move(painted));
  } else if (auto* box = dynamic_cast<PictureWidget*>(widget)) {
    box->setPicture(std::move(painted));
  }
}

} // namespace qb
