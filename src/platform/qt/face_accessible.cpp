// Screen readers on the Qt face: each control's widget carries the name its
// form gives it, kept current after every run of changes; the command
// buttons read as push buttons, as toggles with their state, or, where the
// form says so, as tabs with the current one selected; the form's groups of
// them (the tabs, the page of buttons) read as groups; each says what it is
// after its name; spare buttons kept out of sight are out of reach; option
// buttons read as radio buttons; and a press by an assistive tool is the
// keyboard's press.

#include <QAccessible>
#include <QAccessibleWidget>
#include <QRadioButton>
#include <QVariant>

#include "platform/qt/accessible_groups.h"
#include "platform/qt/face.h"
#include "platform/qt/face_view.h"
#include "platform/qt/units.h"
#include "platform/qt/widgets.h"

namespace qb {

namespace {

constexpr const char* kSelectedProperty = "quillbaySelected";

AccessibleInfo::Role roleOf(const QWidget* widget) {
  return static_cast<AccessibleInfo::Role>(widget->property(kAccessibleRoleProperty).toInt());
}

class CommandButtonAccessible : public QAccessibleWidget {
public:
  explicit CommandButtonAccessible(CommandButtonWidget* button)
      : QAccessibleWidget(button, QAccessible::Button), button_(button) {}

  // A button that stays pressed reads as Qt reads its own checkable buttons:
  // a check box, which carries the state to every reader.
  QAccessible::Role role() const override {
    switch (roleOf(button_)) {
    case AccessibleInfo::Role::Tab:
      return QAccessible::PageTab;
    case AccessibleInfo::Role::Toggle:
      return QAccessible::CheckBox;
    case AccessibleInfo::Role::OfItsKind:
    case AccessibleInfo::Role::Hidden:
      break;
    }
    return QAccessible::Button;
  }

  QAccessible::State state() const override {
    QAccessible::State state = QAccessibleWidget::state();
    switch (roleOf(button_)) {
    case AccessibleInfo::Role::Tab:
      state.selectable = true;
      state.selected = button_->property(kSelectedProperty).toBool();
      break;
    case AccessibleInfo::Role::Toggle:
      state.checkable = true;
      state.checked = button_->property(kSelectedProperty).toBool();
      state.pressed = state.checked;
      break;
    case AccessibleInfo::Role::Hidden:
      state.invisible = true;
      state.offscreen = true;
      break;
    case AccessibleInfo::Role::OfItsKind:
      state.pressed = button_->isDown();
      break;
    }
    return state;
  }

  QAccessibleInterface* parent() const override {
    if (QAccessibleInterface* group = groupOf(button_)) return group;
    return QAccessibleWidget::parent();
  }

  QString text(QAccessible::Text kind) const override {
    if (kind == QAccessible::Name && button_->accessibleName().isEmpty())
      return withoutAccessKeys(button_->text());
    if (kind == QAccessible::Description) return button_->describedForAssistiveTools();
    return QAccessibleWidget::text(kind);
  }

  QStringList actionNames() const override {
    QStringList names = QAccessibleWidget::actionNames();
    if (button_->isEnabled()) names.prepend(pressAction());
    return names;
  }

  void doAction(const QString& action) override {
    if (action == pressAction()) {
      if (button_->isEnabled()) button_->pressForAssistiveTools();
      return;
    }
    QAccessibleWidget::doAction(action);
  }

private:
  CommandButtonWidget* button_;
};

// A picture box: a pane, named by its form, or out of reach as decoration.
class PictureAccessible : public QAccessibleWidget {
public:
  explicit PictureAccessible(PictureWidget* picture) : QAccessibleWidget(picture, QAccessible::Pane) {}

  QAccessible::State state() const override {
    QAccessible::State state = QAccessibleWidget::state();
    if (roleOf(widget()) == AccessibleInfo::Role::Hidden) {
      state.invisible = true;
      state.offscreen = true;
    }
    return state;
  }
};

// An option button: a radio button, though the program (not Qt) makes each
// group's choice exclusive, which Qt would read as a check box.
class OptionAccessible : public QAccessibleWidget {
public:
  explicit OptionAccessible(QRadioButton* option)
      : QAccessibleWidget(option, QAccessible::RadioButton), option_(option) {}

  QAccessible::State state() const override {
    QAccessible::State state = QAccessibleWidget::state();
    state.checkable = true;
    state.checked = option_->isChecked();
    return state;
  }

  QString text(QAccessible::Text kind) const override {
    if (kind == QAccessible::Name && option_->accessibleName().isEmpty())
      return withoutAccessKeys(option_->text());
    return QAccessibleWidget::text(kind);
  }

  QStringList actionNames() const override {
    QStringList names = QAccessibleWidget::actionNames();
    if (option_->isEnabled()) names.prepend(pressAction());
    return names;
  }

  void doAction(const QString& action) override {
    if (action == pressAction()) {
      if (option_->isEnabled()) option_->click();
      return;
    }
    QAccessibleWidget::doAction(action);
  }

private:
  QRadioButton* option_;
};

QAccessibleInterface* accessibleOfWidget(const QString&, QObject* object) {
  if (auto* option = qobject_cast<QRadioButton*>(object); option && !option->autoExclusive())
    return new OptionAccessible(option);
  if (auto* button = dynamic_cast<CommandButtonWidget*>(object)) return new CommandButtonAccessible(button);
  if (auto* picture = dynamic_cast<PictureWidget*>(object)) return new PictureAccessible(picture);
  if (auto* window = dynamic_cast<FormWindow*>(object)) return new FormWindowAccessible(window);
  return nullptr;
}

} // namespace

void QtFace::installAccessibleButtons() {
  // Once for the application: Qt keeps one factory once, and it answers for
  // every face's buttons alike.
  QAccessible::installFactory(accessibleOfWidget);
}

void QtFace::refreshAccessible(FormView& view) {
  for (Control* control : view.controls) {
    QWidget* widget = madeWidgetOf(*control);
    if (!widget) continue;
    const AccessibleInfo info = view.form->accessibleOf(*control);
    const QString name = fromBytes(info.name);
    if (widget->accessibleName() != name) widget->setAccessibleName(name);
    if (widget->property(kAccessibleRoleProperty).toInt() != static_cast<int>(info.role))
      widget->setProperty(kAccessibleRoleProperty, static_cast<int>(info.role));
    const QString group = fromBytes(info.group);
    if (widget->property(kGroupProperty).toString() != group) widget->setProperty(kGroupProperty, group);
    if (widget->property(kGroupPositionProperty).toInt() != info.position)
      widget->setProperty(kGroupPositionProperty, info.position);
    if (widget->property(kSelectedProperty).toBool() != info.selected) {
      widget->setProperty(kSelectedProperty, info.selected);
      if (QAccessible::isActive()) {
        QAccessible::State changed;
        if (info.role == AccessibleInfo::Role::Toggle) {
          changed.checked = true;
          changed.pressed = true;
        } else {
          changed.selected = true;
        }
        QAccessibleStateChangeEvent event(widget, changed);
        QAccessible::updateAccessibility(&event);
        // The list says which of its tabs is chosen now.
        if (info.selected && info.role == AccessibleInfo::Role::Tab) {
          QAccessibleEvent selection(widget, QAccessible::SelectionAdd);
          QAccessible::updateAccessibility(&selection);
        }
      }
    }
  }
}

QString QtFace::accessibleDescriptionOf(const QWidget* widget) const {
  const Binding binding = bindings_.value(widget);
  if (!binding.form || !binding.control || ended()) return {};
  return fromBytes(binding.form->accessibleDescriptionOf(*binding.control));
}

} // namespace qb
