// Edit mode from the keyboard: each key moves the focused button or section
// exactly as the matching drag drops it, so the move is kept and saved the
// same way. Ctrl+arrows move a button within its section's grid,
// Ctrl+Shift+Page Up and Page Down move it to the previous or next section,
// and Ctrl+Left and Ctrl+Right move a section button along the row.

#include <algorithm>

#include "bar/form1.h"
#include "bar/key_codes.h"
#include "settings/module1.h"

namespace qb {

bool Form1::EditModeKey(int KeyCode, int Shift, Control* focused) {
  if (!m.EditMode || !focused || (Shift & kControlMask) == 0 || (Shift & kAltMask) != 0) return false;
  const bool shift = (Shift & kShiftMask) != 0;
  const bool arrow = KeyCode >= kLeftKey && KeyCode <= kDownKey;
  const bool page = KeyCode == kPageUpKey || KeyCode == kPageDownKey;
  if (focused->name() == "sectionButton") {
    if (shift || (KeyCode != kLeftKey && KeyCode != kRightKey)) return false;
    const int to = focused->index() + (KeyCode == kLeftKey ? -1 : 1);
    if (to >= 0 && to < m.SectionCount) {
      sectionButton_DragDrop(to, focused, 0, 0);
      if (Loaded()) sectionButton(to).SetFocus();
    }
    return true;
  }
  if (focused->name() != "buttonObj") return false;
  const std::vector<int> slots = ShownSectionSlots();
  const auto at = std::find(slots.begin(), slots.end(), focused->index());
  if (at == slots.end()) return false;
  const int place = static_cast<int>(at - slots.begin());
  if (arrow && !shift) {
    const GridMove moves[] = {GridMove::Left, GridMove::Up, GridMove::Right, GridMove::Down};
    const int target =
        moveInGrid(place, static_cast<int>(slots.size()), shownGrid_, moves[KeyCode - kLeftKey]);
    if (target == place) return true;
    const int slot = slots[static_cast<std::size_t>(target)];
    buttonObj_DragDrop(slot, focused, 0, 0);
    // The button now stands in that slot: the focus goes with it.
    if (Loaded()) FocusButton(slot);
    return true;
  }
  if (page && shift) {
    const int to = m.CurrentSection - 1 + (KeyCode == kPageUpKey ? -1 : 1);
    if (to < 0 || to >= m.SectionCount) return true;
    sectionButton_DragDrop(to, focused, 0, 0);
    if (!Loaded()) return true;
    // The button left the view: the focus goes to the one now in its place.
    const std::vector<int> left = ShownSectionSlots();
    if (left.empty())
      sectionButton(m.CurrentSection - 1).SetFocus();
    else
      FocusButton(left[static_cast<std::size_t>(std::min(place, static_cast<int>(left.size()) - 1))]);
    return true;
  }
  return false;
}

} // namespace qb
