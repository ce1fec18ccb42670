/*
 * Presents a form window to screen readers with each group of controls gathered under one
 * accessible object. FormWindowAccessible lists the window's children but puts a group in place of
 * its visible members. It makes that GroupAccessible on first request and registers it, so its id
 * lasts as long as the window's interface. A GroupAccessible holds only a guarded window pointer
 * and a name, and works out its members again on every query, so showing or hiding a control
 * counts at once.
 */
#include "platform/qt/accessible_groups.h"

#include <QPointer>
#include <algorithm>

#include "platform/forms.h"
#include "platform/qt/widgets.h"

namespace qb {

namespace {

// A null object, or one without the property, gives an empty name, which every caller here takes
// as ungrouped.
QString groupNameOf(const QObject* object) {
  return object ? object->property(kGroupProperty).toString() : QString();
}

// The controls of `window` in the group `name` that are not hidden, by
// their place there.
QList<QWidget*> membersOf(const QWidget* window, const QString& name) {
  QList<QWidget*> found;
  // No window, or an empty name, matches nothing.
  if (!window || name.isEmpty()) return found;
  // Only direct children count; top-level windows and hidden controls are left out.
  for (QObject* child : window->children()) {
    auto* widget = qobject_cast<QWidget*>(child);
    if (widget && !widget->isWindow() && !widget->isHidden() && groupNameOf(widget) == name)
      found.append(widget);
  }
  // Stable, so members with equal positions, or with none set (read as 0), keep their order among
  // the window's children.
  std::stable_sort(found.begin(), found.end(), [](const QWidget* a, const QWidget* b) {
    return a->property(kGroupPositionProperty).toInt() < b->property(kGroupPositionProperty).toInt();
  });
  return found;
}

bool isTab(const QWidget* widget) {
  return widget->property(kAccessibleRoleProperty).toInt() == static_cast<int>(AccessibleInfo::Role::Tab);
}

} // namespace

class GroupAccessible : public QAccessibleInterface {
public:
  GroupAccessible(FormWindow* window, QString name) : window_(window), name_(std::move(name)) {}

  bool isValid() const override { return window_; }
  QObject* object() const override { return nullptr; }
  QWindow* window() const override { return window_ ? window_->windowHandle() : nullptr; }
  QAccessibleInterface* parent() const override {
    return window_ ? QAccessible::queryAccessibleInterface(window_) : nullptr;
  }
  int childCount() const override { return static_cast<int>(members().size()); }
  // Each call builds the member list afresh, so an index holds only against the controls shown at
  // that moment.
  QAccessibleInterface* child(int index) const override {
    const QList<QWidget*> shown = members();
    if (index < 0 || index >= shown.size()) return nullptr;
    return QAccessible::queryAccessibleInterface(shown[index]);
  }
  int indexOfChild(const QAccessibleInterface* child) const override {
    if (!child) return -1;
    // An interface whose object is not a member widget, including another group's, gives -1.
    return static_cast<int>(members().indexOf(qobject_cast<QWidget*>(child->object())));
  }
  // x and y are screen coordinates; the first member in position order whose global rectangle
  // holds the point is answered.
  QAccessibleInterface* childAt(int x, int y) const override {
    for (QWidget* member : members()) {
      if (QRect(member->mapToGlobal(QPoint(0, 0)), member->size()).contains(x, y))
        return QAccessible::queryAccessibleInterface(member);
    }
    return nullptr;
  }
  QString text(QAccessible::Text kind) const override {
    return kind == QAccessible::Name ? name_ : QString();
  }
  void setText(QAccessible::Text, const QString&) override {}
  QRect rect() const override {
    QRect area;
    for (QWidget* member : members()) area |= QRect(member->mapToGlobal(QPoint(0, 0)), member->size());
    return area;
  }
  // A row of tabs is a page tab list; other groups are panels.
  QAccessible::Role role() const override {
    const QList<QWidget*> shown = members();
    return !shown.isEmpty() && isTab(shown.front()) ? QAccessible::PageTabList : QAccessible::Pane;
  }
  QAccessible::State state() const override {
    QAccessible::State state;
    if (!window_ || !window_->isVisible() || members().isEmpty()) state.invisible = true;
    return state;
  }

private:
  QList<QWidget*> members() const { return membersOf(window_, name_); }

  QPointer<FormWindow> window_;
  QString name_;
};

FormWindowAccessible::FormWindowAccessible(FormWindow* window)
    : QAccessibleWidget(window, window->readsAsDialog() ? QAccessible::Dialog : QAccessible::Window) {}

// Each group interface belongs to Qt's registry once group() registers it, so it is deleted here
// through its id.
FormWindowAccessible::~FormWindowAccessible() {
  for (const auto& [name, id] : groups_) QAccessible::deleteAccessibleInterface(id);
}

QAccessible::Role FormWindowAccessible::role() const {
  return static_cast<const FormWindow*>(widget())->readsAsDialog() ? QAccessible::Dialog
                                                                   : QAccessible::Window;
}

QAccessibleInterface* FormWindowAccessible::group(const QString& name) const {
  if (const auto found = groups_.find(name); found != groups_.end())
    return QAccessible::accessibleInterface(found->second);
  // Cached by name in the mutable map, which is how a const method can make one; registering hands
  // the object to Qt's registry.
  auto* made = new GroupAccessible(static_cast<FormWindow*>(widget()), name);
  groups_[name] = QAccessible::registerAccessibleInterface(made);
  return made;
}

// For example, children A in group x, B ungrouped and C in group x read as [group x, B]: a group
// sits where its first visible member was. A hidden grouped control keeps its own interface, since
// its name is read as empty.
QList<QAccessibleInterface*> FormWindowAccessible::readChildren() const {
  QList<QAccessibleInterface*> read;
  const int count = QAccessibleWidget::childCount();
  for (int i = 0; i < count; ++i) {
    QAccessibleInterface* child = QAccessibleWidget::child(i);
    const auto* widget = child ? qobject_cast<const QWidget*>(child->object()) : nullptr;
    const QString name = widget && !widget->isHidden() ? groupNameOf(widget) : QString();
    QAccessibleInterface* shown = name.isEmpty() ? child : group(name);
    if (!read.contains(shown)) read.append(shown);
  }
  return read;
}

int FormWindowAccessible::childCount() const {
  return static_cast<int>(readChildren().size());
}

QAccessibleInterface* FormWindowAccessible::child(int index) const {
  const QList<QAccessibleInterface*> read = readChildren();
  return index >= 0 && index < read.size() ? read[index] : nullptr;
}

int FormWindowAccessible::indexOfChild(const QAccessibleInterface* child) const {
  return static_cast<int>(readChildren().indexOf(const_cast<QAccessibleInterface*>(child)));
}

QAccessibleInterface* FormWindowAccessible::childAt(int x, int y) const {
  // A grouped control under the point is answered with its group, the object readChildren lists in
  // its place.
  QAccessibleInterface* hit = QAccessibleWidget::childAt(x, y);
  const QString name = hit ? groupNameOf(hit->object()) : QString();
  return name.isEmpty() ? hit : group(name);
}

QAccessibleInterface* groupOf(const QWidget* widget) {
  const QString name = groupNameOf(widget);
  // Ungrouped, hidden and parentless widgets have no group, and neither does one whose parent's
  // interface is not a FormWindowAccessible.
  if (name.isEmpty() || widget->isHidden() || !widget->parentWidget()) return nullptr;
  auto* window =
      dynamic_cast<FormWindowAccessible*>(QAccessible::queryAccessibleInterface(widget->parentWidget()));
  return window ? window->group(name) : nullptr;
}

} // namespace qb
