// What screen readers are told after each run of changes on the Win32 face:
// a control's new name or state, the tab chosen now, and the new name of a
// group (another page, another section).

#include <windows.h>

#include <oleacc.h>

#include <array>
#include <optional>
#include <string>
#include <utility>

#include "platform/win32/face.h"
#include "platform/win32/face_accessible.h"
#include "platform/win32/face_view.h"

namespace qb {

void Win32Face::refreshAccessible(FormView& view) {
  if (ended()) return;
  std::array<std::string, kAccessibleGroups> groups;
  for (Control* control : view.controls) {
    ControlView* shown = controlViewOf(*control);
    if (!shown) continue;
    AccessibleInfo info = view.form->accessibleOf(*control);
    if (const std::optional<AccessibleGroup> group = groupOf(shown->window, info)) {
      std::string& name = groups[static_cast<std::size_t>(*group) - 1];
      if (name.empty()) name = info.group;
    }
    const std::optional<AccessibleInfo> before = std::move(shown->spoken);
    shown->spoken = info;
    if (!before) continue;
    if (before->name != info.name)
      ::NotifyWinEvent(EVENT_OBJECT_NAMECHANGE, shown->window, OBJID_CLIENT, CHILDID_SELF);
    if (before->role != info.role || before->selected != info.selected)
      ::NotifyWinEvent(EVENT_OBJECT_STATECHANGE, shown->window, OBJID_CLIENT, CHILDID_SELF);
    // The list says which of its tabs is chosen now.
    if (info.role == AccessibleInfo::Role::Tab && info.selected && !before->selected)
      ::NotifyWinEvent(EVENT_OBJECT_SELECTION, shown->window, OBJID_CLIENT, CHILDID_SELF);
  }
  for (std::size_t slot = 0; slot < groups.size(); ++slot) {
    const std::optional<std::string> before = std::exchange(view.spokenGroups[slot], groups[slot]);
    if (before && *before != groups[slot] && !groups[slot].empty())
      ::NotifyWinEvent(EVENT_OBJECT_NAMECHANGE, view.window, static_cast<LONG>(slot + 1), CHILDID_SELF);
  }
}

} // namespace qb
