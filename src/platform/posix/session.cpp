#include "platform/posix/session.h"

#include <gio/gio.h>
#include <unistd.h>

#include <cstdlib>
#include <utility>

namespace qb {

void VariantUnref::operator()(GVariant* value) const {
  g_variant_unref(value);
}

BusConnection::BusConnection(Kind kind, const std::string& address) {
  const GBusType type = kind == Kind::System ? G_BUS_TYPE_SYSTEM : G_BUS_TYPE_SESSION;
  gchar* found =
      address.empty() ? g_dbus_address_get_for_bus_sync(type, nullptr, nullptr) : g_strdup(address.c_str());
  if (!found) return;
  connection_ = g_dbus_connection_new_for_address_sync(
      found,
      static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                        G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
      nullptr, nullptr, nullptr);
  g_free(found);
}

BusConnection::~BusConnection() {
  if (!connection_) return;
  g_dbus_connection_close_sync(connection_, nullptr, nullptr);
  g_object_unref(connection_);
}

VariantPtr BusConnection::call(const char* name, const char* path, const char* interface, const char* method,
                               GVariant* arguments, const char* replyType, int timeoutMilliseconds) {
  if (!connection_) {
    if (arguments) g_variant_unref(g_variant_ref_sink(arguments));
    return nullptr;
  }
  return VariantPtr(g_dbus_connection_call_sync(connection_, name, path, interface, method, arguments,
                                                G_VARIANT_TYPE(replyType), G_DBUS_CALL_FLAGS_NONE,
                                                timeoutMilliseconds, nullptr, nullptr));
}

bool BusConnection::hasOwner(const char* name) {
  VariantPtr reply = call("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                          "NameHasOwner", g_variant_new("(s)", name), "(b)");
  gboolean owned = FALSE;
  if (reply) g_variant_get(reply.get(), "(b)", &owned);
  return owned;
}

namespace {

constexpr const char* kLogind = "org.freedesktop.login1";
constexpr const char* kLogindPath = "/org/freedesktop/login1";
constexpr const char* kLogindManager = "org.freedesktop.login1.Manager";
constexpr const char* kGnomeSession = "org.gnome.SessionManager";

// Logout modes of the GNOME session manager: 1 asks nobody, 2 also
// overrides the programs that hold the session open (the force flag).
constexpr guint32 kLogoutNoConfirmation = 1;
constexpr guint32 kLogoutForce = 2;
// The session manager's inhibitor of logging out, which also holds off a
// restart or power-off.
constexpr guint32 kInhibitLogout = 1;

constexpr std::uint32_t kShutdown = 1;
constexpr std::uint32_t kReboot = 2;
constexpr std::uint32_t kForce = 4;
constexpr std::uint32_t kPowerOff = 8;

} // namespace

LogindSession::LogindSession(BusAddresses buses) : buses_(std::move(buses)) {}

std::uint32_t LogindSession::version() {
  return 0x0A280105;
}

std::uint32_t LogindSession::privilegeStep(PrivilegeStep) {
  return 0;
}

void LogindSession::clearLastError() {}

int LogindSession::exitWindows(std::uint32_t flags, std::uint32_t) {
  // interactive = false: the bar never waits on a password prompt; polkit
  // either allows the request or refuses it.
  const char* method = (flags & kReboot)                   ? "Reboot"
                       : (flags & (kShutdown | kPowerOff)) ? "PowerOff"
                                                           : nullptr;
  if (!method) return logOff((flags & kForce) != 0) ? 1 : 0;
  // Without the force flag a program that holds the session keeps it, as a
  // program may refuse to end on the platform the bar comes from.
  if (!(flags & kForce) && sessionHeld()) return 0;
  BusConnection system(BusConnection::Kind::System, buses_.system);
  return system.call(kLogind, kLogindPath, kLogindManager, method, g_variant_new("(b)", FALSE), "()") ? 1 : 0;
}

bool LogindSession::sessionHeld() {
  {
    BusConnection session(BusConnection::Kind::Session, buses_.session);
    if (session && session.hasOwner(kGnomeSession)) {
      VariantPtr reply = session.call(kGnomeSession, "/org/gnome/SessionManager", kGnomeSession,
                                      "IsInhibited", g_variant_new("(u)", kInhibitLogout), "(b)");
      gboolean inhibited = FALSE;
      if (reply) g_variant_get(reply.get(), "(b)", &inhibited);
      if (inhibited) return true;
    }
  }
  BusConnection system(BusConnection::Kind::System, buses_.system);
  VariantPtr reply =
      system.call(kLogind, kLogindPath, kLogindManager, "ListInhibitors", nullptr, "(a(ssssuu))");
  if (!reply) return false;
  GVariantIter* locks = nullptr;
  g_variant_get(reply.get(), "(a(ssssuu))", &locks);
  const gchar* what = nullptr;
  const gchar* mode = nullptr;
  bool held = false;
  while (!held &&
         g_variant_iter_next(locks, "(&s&s&s&suu)", &what, nullptr, nullptr, &mode, nullptr, nullptr)) {
    // `what` lists the operations the lock holds off, separated by colons.
    gchar** operations = g_strsplit(what, ":", -1);
    held = g_str_equal(mode, "block") && g_strv_contains(operations, "shutdown");
    g_strfreev(operations);
  }
  g_variant_iter_free(locks);
  return held;
}

namespace {

// A desktop's session manager, as it is asked to log the user off.
struct SessionManager {
  const char* name;
  const char* path;
  const char* interface;
  const char* method;
  GVariant* (*arguments)(bool force);
};

// GNOME's (which MATE and Budgie also speak) first; Plasma's and Xfce's
// have no way to override the programs that hold the session.
constexpr SessionManager kSessionManagers[] = {
    {kGnomeSession, "/org/gnome/SessionManager", kGnomeSession, "Logout",
     [](bool force) { return g_variant_new("(u)", force ? kLogoutForce : kLogoutNoConfirmation); }},
    {"org.kde.Shutdown", "/Shutdown", "org.kde.Shutdown", "logout",
     [](bool) -> GVariant* { return nullptr; }},
    // No dialog; the session is saved as the user has set it up.
    {"org.xfce.SessionManager", "/org/xfce/SessionManager", "org.xfce.Session.Manager", "Logout",
     [](bool) { return g_variant_new("(bb)", FALSE, TRUE); }},
};

} // namespace

bool LogindSession::logOff(bool force) {
  {
    BusConnection session(BusConnection::Kind::Session, buses_.session);
    for (const SessionManager& manager : kSessionManagers) {
      if (!session || !session.hasOwner(manager.name)) continue;
      // A manager that refuses is not gone round through logind.
      return session.call(manager.name, manager.path, manager.interface, manager.method,
                          manager.arguments(force), "()") != nullptr;
    }
  }
  return endSessionThroughLogind();
}

bool LogindSession::endSessionThroughLogind() {
  BusConnection system(BusConnection::Kind::System, buses_.system);
  const char* id = std::getenv("XDG_SESSION_ID");
  if (id && *id)
    return system.call(kLogind, kLogindPath, kLogindManager, "TerminateSession", g_variant_new("(s)", id),
                       "()") != nullptr;
  // Started outside the login's environment: logind still knows our session
  // by our process.
  VariantPtr reply = system.call(kLogind, kLogindPath, kLogindManager, "GetSessionByPID",
                                 g_variant_new("(u)", static_cast<guint32>(getpid())), "(o)");
  if (!reply) return false;
  const gchar* path = nullptr;
  g_variant_get(reply.get(), "(&o)", &path);
  return system.call(kLogind, path, "org.freedesktop.login1.Session", "Terminate", nullptr, "()") != nullptr;
}

} // namespace qb
