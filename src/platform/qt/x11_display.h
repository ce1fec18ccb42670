#pragma once
// The toolkit's own X11 connection, the screen its display names, and atoms
// by name: what the face's X11 watchers and notices share.

#include <xcb/xcb.h>

#include <string_view>

namespace qb {

// The toolkit's X11 connection; none on another platform.
xcb_connection_t* toolkitX11Connection();
// The screen DISPLAY names (0 when it names none), on which the toolkit
// opened its display.
int toolkitX11Screen();
// The atom of `name`; XCB_ATOM_NONE when the server gives none.
xcb_atom_t atomNamed(xcb_connection_t* connection, std::string_view name);

} // namespace qb
