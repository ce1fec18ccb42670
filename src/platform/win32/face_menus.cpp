// Pop-up menus on the Win32 face: a form's menu at the pointer through
// TrackPopupMenu, and the Click of the item chosen.

#include <windows.h>

#include <cstdint>
#include <vector>

#include "platform/win32/face.h"
#include "platform/win32/face_units.h"
#include "platform/win32/face_view.h"
#include "platform/win32/text.h"

namespace qb {

namespace {

// Adds the visible items of `parent`; each item's command is its place in
// `items` plus one.
void addMenuItems(HMENU menu, const Control& parent, std::vector<Control*>& items) {
  for (Control* item : parent.items()) {
    if (!item->Visible()) continue;
    if (item->Caption() == "-") {
      ::AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
      continue;
    }
    const UINT state = item->Enabled() ? MF_ENABLED : MF_GRAYED;
    if (!item->items().empty()) {
      const HMENU submenu = ::CreatePopupMenu();
      addMenuItems(submenu, *item, items);
      ::AppendMenuW(menu, MF_POPUP | MF_STRING | state, reinterpret_cast<UINT_PTR>(submenu),
                    widen(item->Caption()).c_str());
      continue;
    }
    items.push_back(item);
    ::AppendMenuW(menu, MF_STRING | state | (item->Checked() ? MF_CHECKED : MF_UNCHECKED), items.size(),
                  widen(item->Caption()).c_str());
  }
}

} // namespace

void Win32Face::popup(Form& form, Control& menu) {
  if (ended()) return;
  // A menu of a form not shown yet is owned by the form's window all the same.
  if (!viewOf(form) && form.Loaded()) createWindow(form);
  const FormView* before = viewOf(form);
  if (!before) return;
  const HWND owner = before->window;
  const std::uint64_t generation = before->generation;
  std::vector<Control*> items;
  const HMENU shown = ::CreatePopupMenu();
  addMenuItems(shown, menu, items);
  if (items.empty()) {
    ::DestroyMenu(shown);
    return;
  }
  // A menu opened from the keyboard opens below the focused control.
  POINT at{};
  if (keyAnchor_) {
    RECT anchor{};
    ::GetWindowRect(keyAnchor_, &anchor);
    at = POINT{anchor.left, anchor.bottom};
  } else {
    ::GetCursorPos(&at);
  }
  // The menu closes when the user clicks elsewhere only while its owner is
  // the foreground window.
  ::SetForegroundWindow(owner);
  const auto chosen = static_cast<std::size_t>(::TrackPopupMenuEx(
      shown, TPM_RETURNCMD | TPM_RIGHTBUTTON | TPM_NONOTIFY | TPM_LEFTALIGN, at.x, at.y, owner, nullptr));
  ::PostMessageW(owner, WM_NULL, 0, 0);
  ::DestroyMenu(shown);
  if (chosen == 0 || chosen > items.size() || ended()) return;
  // The menu's loop may have run an unload; its items went with the form.
  const FormView* after = viewOf(form);
  if (!after || after->generation != generation) return;
  EventArgs args;
  args.index = items[chosen - 1]->index();
  form.raise(items[chosen - 1]->name() + "_Click", args);
}

} // namespace qb
