#pragma once
// A form's window as a screen reader reads it: a frame, or a dialog where
// the form says so, whose controls the form puts in groups (the row of
// section buttons, the page of buttons shown) sit in an accessible object
// of their group's, so that a reader says which of how many a control is and
// names the group when the focus comes into it. Qt has no widget for a
// group: each is an object of its own, in its controls' place among the
// window's children; another section or page is another group, which a
// reader announces.

#include <QAccessibleWidget>
#include <QList>
#include <QString>
#include <map>

namespace qb {

class FormWindow;
class GroupAccessible;

// The widget properties that hold a control's accessible role, its group
// and its place there.
inline constexpr const char* kAccessibleRoleProperty = "quillbayAccessibleRole";
inline constexpr const char* kGroupProperty = "quillbayGroup";
inline constexpr const char* kGroupPositionProperty = "quillbayGroupPosition";

class FormWindowAccessible : public QAccessibleWidget {
public:
  explicit FormWindowAccessible(FormWindow* window);
  ~FormWindowAccessible() override;
  FormWindowAccessible(const FormWindowAccessible&) = delete;
  FormWindowAccessible& operator=(const FormWindowAccessible&) = delete;

  QAccessible::Role role() const override;
  int childCount() const override;
  QAccessibleInterface* child(int index) const override;
  int indexOfChild(const QAccessibleInterface* child) const override;
  QAccessibleInterface* childAt(int x, int y) const override;

  // The object of the group named `name`, made when first asked for and
  // kept with the window: a reader that comes back to a group finds the
  // object it knew.
  QAccessibleInterface* group(const QString& name) const;

private:
  // The window's children as read: each group's controls replaced by it.
  QList<QAccessibleInterface*> readChildren() const;

  mutable std::map<QString, QAccessible::Id> groups_;
};

// The group object `widget` is read in, if any.
QAccessibleInterface* groupOf(const QWidget* widget);

} // namespace qb
