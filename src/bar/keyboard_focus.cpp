// Where the keyboard's focus goes: Tab's order, the arrow keys in the grid
// of buttons, the page keys and the section switches, each moving the focus
// straight to its target.

#include <algorithm>

#include "bar/form1.h"
#include "settings/module1.h"

namespace qb {

std::vector<Control*> Form1::TabOrder() const {
  std::vector<Control*> order;
  const auto take = [&order](Control& control) {
    if (control.Visible() && control.Enabled()) order.push_back(&control);
  };
  for (int i = 0; i < m.SectionCount && i < kMaxSections; ++i) take(sectionButton(i));
  for (int slot : ShownSectionSlots()) take(buttonObj(slot));
  for (Control* control :
       {&oButton(), &aButton(), &MinBut(), &reOrgBut(), &buttonLogoff(), &buttonShutdown(), &buttonRestart()})
    take(*control);
  return order;
}

void Form1::MoveFocus(bool forward) {
  const std::vector<Control*> order = TabOrder();
  if (order.empty()) return;
  const auto at = std::find(order.begin(), order.end(), ActiveControl());
  std::size_t next = 0;
  if (at == order.end())
    next = forward ? 0 : order.size() - 1;
  else if (forward)
    next = (static_cast<std::size_t>(at - order.begin()) + 1) % order.size();
  else
    next = (static_cast<std::size_t>(at - order.begin()) + order.size() - 1) % order.size();
  order[next]->SetFocus();
}

std::vector<int> Form1::ShownSectionSlots() const {
  std::vector<int> slots;
  for (int s = 0; s < m.ButtonCount && s <= kMaxButtons; ++s) {
    if (m.ButtonSection[static_cast<std::size_t>(s)] == m.CurrentSection) slots.push_back(s);
  }
  return slots;
}

void Form1::FocusButton(int Index) {
  const std::vector<int> slots = ShownSectionSlots();
  const auto at = std::find(slots.begin(), slots.end(), Index);
  if (at == slots.end()) return;
  Control& scroll = HScroll1();
  Control& target = buttonObj(Index);
  const int page = pageOf(static_cast<int>(at - slots.begin()), shownGrid_);
  // Paging as the scroll bar does: its Change arranges the bar. The focus
  // follows once the page shows its target: a button that takes the focus
  // out of sight takes it again as it comes into sight, and a screen reader
  // hears it twice.
  if (scroll.Visible() && page != static_cast<int>(scroll.Value())) scroll.setValue(page);
  if (Loaded() && target.Visible() && ActiveControl() != &target) target.SetFocus();
}

void Form1::FocusFirstButton() {
  if (!Loaded() || m.CurrentSection < 1 || m.CurrentSection > m.SectionCount) return;
  for (int slot : ShownSectionSlots()) {
    if (buttonObj(slot).Visible() && buttonObj(slot).Enabled()) {
      buttonObj(slot).SetFocus();
      return;
    }
  }
  sectionButton(m.CurrentSection - 1).SetFocus();
}

void Form1::MoveAmongButtons(int Index, GridMove move) {
  const std::vector<int> slots = ShownSectionSlots();
  const auto at = std::find(slots.begin(), slots.end(), Index);
  if (at == slots.end()) return;
  const int place = static_cast<int>(at - slots.begin());
  const int target = moveInGrid(place, static_cast<int>(slots.size()), shownGrid_, move);
  if (target != place) FocusButton(slots[static_cast<std::size_t>(target)]);
}

void Form1::PageButtons(int pages) {
  Control& scroll = HScroll1();
  if (!scroll.Visible()) return;
  const auto current = static_cast<int>(scroll.Value());
  const int last = static_cast<int>(std::max(scroll.Min(), scroll.Max()));
  const int page = std::clamp(current + pages, static_cast<int>(std::min(scroll.Min(), scroll.Max())), last);
  if (page == current) return;
  Control* focused = ActiveControl();
  const std::vector<int> slots = ShownSectionSlots();
  if (slots.empty()) {
    scroll.setValue(page);
    return;
  }
  const auto at = focused && focused->name() == "buttonObj"
                      ? std::find(slots.begin(), slots.end(), focused->index())
                      : slots.end();
  // From a button, the same place on the new page, or its last button; from
  // elsewhere (a section button, the bottom row), the new page's first
  // button, so that the page turned to is heard. FocusButton turns the page
  // to it.
  const int cells = shownGrid_.rows * shownGrid_.columns;
  const int place =
      at != slots.end() ? static_cast<int>(at - slots.begin()) + (page - current) * cells : page * cells;
  FocusButton(slots[static_cast<std::size_t>(std::clamp(place, 0, static_cast<int>(slots.size()) - 1))]);
}

void Form1::SwitchSection(int step, bool focusButtons) {
  if (m.SectionCount < 1) return;
  const int count = m.SectionCount;
  const int next = ((m.CurrentSection - 1 + step) % count + count) % count;
  Control& section = sectionButton(next);
  if (!ClickFromKeyboard(section, 0) || !Loaded()) return;
  if (focusButtons)
    FocusFirstButton();
  else if (section.Visible() && ActiveControl() != &section)
    section.SetFocus();
}

} // namespace qb
