#pragma once
// The kind of window a window manager sees a window as (on X11). A window
// the program puts beyond the screen's edge is marked a dock while it is
// there: window managers frame no dock and leave it where the program puts
// it, where they pull a normal window back on the screen. The window stays
// mapped and managed all along, so that the manager never sees it anew.

#include <cstdint>
#include <vector>

class QWidget;

namespace qb {

struct PlacedWindowKind {
  // The native window marked a dock, and the kinds it had before.
  std::uintptr_t docked = 0;
  std::vector<std::uint32_t> ownKinds;
};

// Marks `window`'s native window a dock while `placedByProgram`, also after
// the toolkit has just written its kinds anew (`toolkitWroteKinds`), else
// gives it back the kinds it had, unless the toolkit has written them.
// Nothing before the native window is made, nor on another window system
// than X11.
void applyPlacedWindowKind(PlacedWindowKind& kind, QWidget& window, bool placedByProgram,
                           bool toolkitWroteKinds);

} // namespace qb
