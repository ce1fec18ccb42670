#pragma once
// Local sockets only this user can make, reach or answer: the folder they
// live in, and a connection that never waits past its time limit on the
// other end, nor after the program was asked to end.

#include <chrono>
#include <functional>
#include <string>
#include <string_view>

#include <sys/socket.h>
#include <sys/un.h>

namespace qb {

using SocketClock = std::chrono::steady_clock;
// True once the program was asked to end: every wait stops at once.
using StopQuery = std::function<bool()>;

// The user's runtime folder when it is private, else the user's own folder
// `quillbay-UID` under the temporary folder, made when missing and closed
// when it is the user's; empty when neither can be trusted (another user
// made the folder first, or a link stands in its place).
std::string privateSocketFolder();

// The address of a socket file; its length 0 when the path does not fit.
struct SocketAddress {
  sockaddr_un socket{};
  socklen_t length = 0;
};
SocketAddress socketAddress(std::string_view path);

// True when the process at the other end of a connected socket runs as
// this user.
bool peerIsThisUser(int descriptor);

// What a connection attempt found.
enum class Reached {
  ThisUser,  // connected to a process of this user
  OtherUser, // someone else's: closed at once
  Busy,      // a listener that does not take connections now (its queue is full)
  Nobody,    // nothing listens there
};

// Connects without waiting: `connected` is the non-blocking socket when a
// process of this user was reached, else -1.
Reached connectAtOnce(const SocketAddress& address, int& connected);

// Sends all of `bytes` on a non-blocking socket; false when the other end
// does not take them by `deadline`, or `stop` says so.
bool sendWithin(int descriptor, std::string_view bytes, SocketClock::time_point deadline,
                const StopQuery& stop);

// Waits until the other end closes the connection, `deadline` passes or
// `stop` says so; what arrives meanwhile is dropped.
void awaitClose(int descriptor, SocketClock::time_point deadline, const StopQuery& stop);

} // namespace qb
