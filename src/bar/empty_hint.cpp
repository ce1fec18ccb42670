// The hint of an empty section: a first-time user sees where buttons come
// from. It is no control and no part of the layout; the face shows it over
// the area that the last arrangement gave the buttons, and nothing of it is
// stored.

#include "bar/form1.h"
#include "settings/module1.h"

namespace qb {

namespace {

// Says also how to add without dragging, for those who do not drag.
constexpr const char* kEmptySectionHint =
    trLater("Drop programs, files or folders here, or right-click the section's button and choose \"Add "
            "Button\u2026\"");

} // namespace

std::optional<FormHint> Form1::hint() const {
  if (!Loaded() || m.SectionCount < 1 || m.CurrentSection < 1 || m.CurrentSection > m.SectionCount)
    return std::nullopt;
  for (int s = 0; s < m.ButtonCount; ++s) {
    if (m.ButtonSection[static_cast<std::size_t>(s)] == m.CurrentSection) return std::nullopt;
  }
  // The background area keeps its place while it is hidden (no colours).
  const Control& area = buttonBG();
  if (area.Width() <= 0 || area.Height() <= 0) return std::nullopt;
  return FormHint{area.Left(), area.Top(), area.Width(), area.Height(), m.tr(kEmptySectionHint)};
}

} // namespace qb
