#pragma once
// Keeps Qt's notices about what it handles itself off standard error, so
// that what the bar prints there is a real problem.

namespace qb {

// Drops Qt's notice that XDG_RUNTIME_DIR is not set (a start outside a login
// session: su, a service, a virtual display) and that it uses a folder of
// its own instead; every other message goes on as before.
void installQuietMessages();

} // namespace qb
