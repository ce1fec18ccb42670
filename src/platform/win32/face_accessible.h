#pragma once
// The objects a form's window and its controls' windows give screen readers
// (see face_accessible.cpp, accessible_form.cpp and accessible_groups.cpp),
// held by the face for as long as the windows are shown.

#include <memory>

namespace qb {

class ControlAccessible;
class FormAccessible;
class GroupAccessible;

// Lets go of an accessible object: what an assistive tool still holds of it
// then answers that its window is gone.
struct ReleaseAccessible {
  void operator()(ControlAccessible* accessible) const;
  void operator()(FormAccessible* accessible) const;
  void operator()(GroupAccessible* accessible) const;
};
using AccessibleObject = std::unique_ptr<ControlAccessible, ReleaseAccessible>;
using FormAccessibleObject = std::unique_ptr<FormAccessible, ReleaseAccessible>;
using GroupAccessibleObject = std::unique_ptr<GroupAccessible, ReleaseAccessible>;

// The groups a form's shown controls are read in: its row of tabs, and the
// group of the others (the page of buttons shown). A form has at most one of
// each, whose object keeps its id on the form's window while its name
// changes, so that a reader hears the new name.
enum class AccessibleGroup : long { Tabs = 1, Others = 2 };
inline constexpr int kAccessibleGroups = 2;

} // namespace qb
