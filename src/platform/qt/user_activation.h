#pragma once
// Bringing a window to the front for the user, on behalf of a command the
// user ran (a later copy of the program, started from a key of the
// desktop's). The toolkit's own activation carries the program's last input
// time, older than the user's key: window managers that prevent focus
// stealing, and the X server without one, then refuse it.

class QWidget;

namespace qb {

// Raises and activates `window`; on X11 also asks the window manager as a
// pager does for the user (_NET_ACTIVE_WINDOW), or without one gives the
// window the input focus directly.
void activateForUser(QWidget& window);

} // namespace qb
