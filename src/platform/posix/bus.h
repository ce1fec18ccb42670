#pragma once
// Private connections to the message buses, where every request waits a
// bounded time for its answer, and says in the service's words why it failed.

#include <chrono>
#include <memory>
#include <string>

#include "platform/services.h"

// GLib's own declarations, so that this header stays free of GLib's headers
// (which clash with the toolkit's keywords).
typedef struct _GDBusConnection GDBusConnection;
typedef struct _GVariant GVariant;

namespace qb {

// Where the two message buses are; empty means the host's own.
struct BusAddresses {
  std::string system;
  std::string session;
};

struct VariantUnref {
  void operator()(GVariant* value) const;
};
using VariantPtr = std::unique_ptr<GVariant, VariantUnref>;

// The time left for one request to the desktop's services, however many
// calls it takes.
class Deadline {
public:
  explicit Deadline(std::chrono::milliseconds budget) : end_(std::chrono::steady_clock::now() + budget) {}
  // Milliseconds left, 0 once the time is up.
  int remainingMilliseconds() const;

private:
  std::chrono::steady_clock::time_point end_;
};

// A method call's answer: the reply, or why there is none.
struct BusReply {
  VariantPtr value;
  std::string error; // the service's message, or the bus's
  bool timedOut = false;

  explicit operator bool() const { return value != nullptr; }
};

// The reasons a call gives that the bus gives itself rather than a service,
// in the language of `catalog`.
struct BusWords {
  std::string noAnswer;
  std::string noBus;
};
BusWords busWordsIn(const Catalog& catalog);

// A private connection to a message bus, closed with this object. Private,
// so that a bus going away never ends the program, as GLib's shared
// connections do.
class BusConnection {
public:
  enum class Kind { System, Session };
  // Gives up connecting once `deadline` has passed.
  BusConnection(Kind kind, const std::string& address, const Deadline& deadline,
                BusWords words = busWordsIn(EnglishCatalog::instance()));
  BusConnection(const BusConnection&) = delete;
  BusConnection& operator=(const BusConnection&) = delete;
  ~BusConnection();

  explicit operator bool() const { return connection_ != nullptr; }

  // A method call that waits at most until `deadline`. `arguments` (may be
  // floating or null) is always consumed.
  BusReply call(const char* name, const char* path, const char* interface, const char* method,
                GVariant* arguments, const char* replyType, const Deadline& deadline);
  bool hasOwner(const char* name, const Deadline& deadline);

private:
  GDBusConnection* connection_ = nullptr;
  BusWords words_;
};

} // namespace qb
