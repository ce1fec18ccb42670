// Finding a button by what the user types: the current section first, then
// the others, by text or tooltip; the search shows in the bottom row while
// it lasts.

#include "bar/form1.h"
#include "settings/module1.h"

namespace qb {

void Form1::TypeToFind(const std::string& typed) {
  search_.type(typed, m.platform.clock.monotonicMilliseconds());
  FindTyped();
}

void Form1::FindTyped() {
  const std::string text = search_.text(m.platform.clock.monotonicMilliseconds());
  if (text.empty()) return;
  // The current section first, then the others in their order.
  std::vector<int> sections{m.CurrentSection};
  for (int n = 1; n <= m.SectionCount; ++n) {
    if (n != m.CurrentSection) sections.push_back(n);
  }
  for (int section : sections) {
    for (int s = 0; s < m.ButtonCount && s <= kMaxButtons; ++s) {
      const auto slot = static_cast<std::size_t>(s);
      if (m.ButtonSection[slot] != section) continue;
      if (!containsIgnoringCase(m.ButtonText[slot], text) &&
          !containsIgnoringCase(buttonObj(s).ToolTipText(), text))
        continue;
      if (section != m.CurrentSection && (!ClickFromKeyboard(sectionButton(section - 1), 0) || !Loaded()))
        return;
      FocusButton(s);
      return;
    }
  }
}

std::optional<FormHint> Form1::note() const {
  // The clock is read only while there is a search to show.
  if (!Loaded() || search_.empty()) return std::nullopt;
  const std::int64_t now = m.platform.clock.monotonicMilliseconds();
  const std::string text = search_.text(now);
  if (text.empty()) return std::nullopt;
  // In the bottom row, between the edit-mode button and the system buttons.
  const Control& edit = reOrgBut();
  const double left = edit.Left() + edit.Width() + 60;
  const double right = buttonLogoff().Visible() ? buttonLogoff().Left() - 60 : Width() - 210;
  if (right <= left) return std::nullopt;
  return FormHint{left, edit.Top(), right - left, edit.Height(), text, search_.remaining(now)};
}

} // namespace qb
