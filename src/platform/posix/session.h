#pragma once
// Log-off, restart and shut-down requests over D-Bus: the desktop's session
// manager (GNOME's, Plasma's or Xfce's) logs the user off, systemd-logind
// ends the session when there is none; systemd-logind reboots and powers off.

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

// A private connection to a message bus, closed with this object. Private,
// so that a bus going away never ends the program, as GLib's shared
// connections do.
class BusConnection {
public:
  enum class Kind { System, Session };
  BusConnection(Kind kind, const std::string& address);
  BusConnection(const BusConnection&) = delete;
  BusConnection& operator=(const BusConnection&) = delete;
  ~BusConnection();

  explicit operator bool() const { return connection_ != nullptr; }

  // The reply of a method call, or null when it failed. `arguments` (may
  // be floating or null) is always consumed.
  VariantPtr call(const char* name, const char* path, const char* interface, const char* method,
                  GVariant* arguments, const char* replyType, int timeoutMilliseconds = 15000);
  bool hasOwner(const char* name);

private:
  GDBusConnection* connection_ = nullptr;
};

class LogindSession : public Session {
public:
  explicit LogindSession(BusAddresses buses = {});

  // The NT family, so the program takes its privilege path.
  std::uint32_t version() override;
  // Flags: 0 log off, 1 or 8 power off, 2 reboot, +4 force. Non-zero when
  // the request was accepted. Without force, a program that holds the
  // session (an inhibitor of the session manager, a blocking lock of
  // logind) keeps a restart or power-off from being asked for; with it,
  // nobody is waited for.
  int exitWindows(std::uint32_t flags, std::uint32_t reserved) override;
  // Linux has no token privilege to enable: polkit decides when logind is
  // asked, so every step succeeds and there is no error value to clear.
  std::uint32_t privilegeStep(PrivilegeStep step) override;
  void clearLastError() override;

private:
  bool logOff(bool force);
  bool sessionHeld();
  bool endSessionThroughLogind();

  BusAddresses buses_;
};

} // namespace qb
