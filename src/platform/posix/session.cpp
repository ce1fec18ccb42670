#include "platform/posix/session.h"

#include <gio/gio.h>
#include <unistd.h>

#include <cstdlib>
#include <utility>

#include "platform/values.h"

namespace qb {

namespace {

constexpr const char* kLogind = "org.freedesktop.login1";
constexpr const char* kLogindPath = "/org/freedesktop/login1";
constexpr const char* kLogindManager = "org.freedesktop.login1.Manager";
constexpr const char* kGnomeSession = "org.gnome.SessionManager";

// Logout modes of the GNOME session manager: 1 asks nobody, 2 also
// overrides the programs that hold the session open (the force flag).
constexpr guint32 kLogoutNoConfirmation = 1;
constexpr guint32 kLogoutForce = 2;

constexpr std::uint32_t kShutdown = 1;
constexpr std::uint32_t kReboot = 2;
constexpr std::uint32_t kForce = 4;
constexpr std::uint32_t kPowerOff = 8;

enum class Ending { LogOff, Reboot, PowerOff };

struct ManagerRequest {
  const char* method;
  GVariant* (*arguments)(bool force);
};

// A desktop's session manager and its three requests. Each ends the session
// its own way: it tells every program, which may save its work, and then
// logs off, restarts or powers off. None shows a dialog of its own.
struct SessionManager {
  const char* name;
  const char* path;
  const char* interface;
  ManagerRequest logOff, reboot, powerOff;

  const ManagerRequest& request(Ending ending) const {
    return ending == Ending::Reboot ? reboot : ending == Ending::PowerOff ? powerOff : logOff;
  }
};

GVariant* noArguments(bool) {
  return nullptr;
}

// GNOME's (which MATE and Budgie also speak) first. Only GNOME's log-off can
// override the programs that hold the session; the other requests always
// leave them a say.
constexpr SessionManager kSessionManagers[] = {
    {kGnomeSession,
     "/org/gnome/SessionManager",
     kGnomeSession,
     {"Logout",
      [](bool force) { return g_variant_new("(u)", force ? kLogoutForce : kLogoutNoConfirmation); }},
     // Its Reboot and Shutdown ask the user first; these do not.
     {"RequestReboot", noArguments},
     {"RequestShutdown", noArguments}},
    {"org.kde.Shutdown",
     "/Shutdown",
     "org.kde.Shutdown",
     {"logout", noArguments},
     {"logoutAndReboot", noArguments},
     {"logoutAndShutdown", noArguments}},
    // No dialog; the session is saved as the user has set it up.
    {"org.xfce.SessionManager",
     "/org/xfce/SessionManager",
     "org.xfce.Session.Manager",
     {"Logout", [](bool) { return g_variant_new("(bb)", FALSE, TRUE); }},
     {"Restart", [](bool) { return g_variant_new("(b)", TRUE); }},
     {"Shutdown", [](bool) { return g_variant_new("(b)", TRUE); }}},
};

// A program's blocking lock on shut-down, in the words logind uses when it
// refuses for one; empty when nobody holds one.
std::string shutdownHolder(BusConnection& system, const Deadline& deadline, const Catalog& catalog) {
  BusReply reply =
      system.call(kLogind, kLogindPath, kLogindManager, "ListInhibitors", nullptr, "(a(ssssuu))", deadline);
  if (!reply) return {};
  GVariantIter* locks = nullptr;
  g_variant_get(reply.value.get(), "(a(ssssuu))", &locks);
  const gchar* what = nullptr;
  const gchar* who = nullptr;
  const gchar* why = nullptr;
  const gchar* mode = nullptr;
  std::string holder;
  while (holder.empty() &&
         g_variant_iter_next(locks, "(&s&s&s&suu)", &what, &who, &why, &mode, nullptr, nullptr)) {
    // `what` lists the operations the lock holds off, separated by colons.
    gchar** operations = g_strsplit(what, ":", -1);
    if (g_str_equal(mode, "block") && g_strv_contains(operations, "shutdown"))
      holder = withArguments(catalog.tr("Operation inhibited by \"%s\", reason is \"%s\"."), {who, why});
    g_strfreev(operations);
  }
  g_variant_iter_free(locks);
  return holder;
}

ServiceResult answerOf(const BusReply& reply) {
  return reply ? ServiceResult::done() : ServiceResult::refusedFor(reply.error);
}

ServiceResult endSessionThroughLogind(BusConnection& system, const Deadline& deadline) {
  const char* id = std::getenv("XDG_SESSION_ID");
  if (id && *id)
    return answerOf(system.call(kLogind, kLogindPath, kLogindManager, "TerminateSession",
                                g_variant_new("(s)", id), "()", deadline));
  // Started outside the login's environment: logind still knows our session
  // by our process.
  BusReply session = system.call(kLogind, kLogindPath, kLogindManager, "GetSessionByPID",
                                 g_variant_new("(u)", static_cast<guint32>(getpid())), "(o)", deadline);
  if (!session) return answerOf(session);
  const gchar* path = nullptr;
  g_variant_get(session.value.get(), "(&o)", &path);
  return answerOf(
      system.call(kLogind, path, "org.freedesktop.login1.Session", "Terminate", nullptr, "()", deadline));
}

ServiceResult throughLogind(const std::string& address, Ending ending, bool force, const Deadline& deadline,
                            const Catalog& catalog) {
  BusConnection system(BusConnection::Kind::System, address, deadline, busWordsIn(catalog));
  if (!system || !system.hasOwner(kLogind, deadline))
    return ServiceResult::refusedFor(
        catalog.tr("Neither the desktop's session manager nor systemd-logind is running."));
  if (ending == Ending::LogOff) return endSessionThroughLogind(system, deadline);
  // Without the force flag a program that holds the session keeps it, as a
  // program may refuse to end on the platform the bar comes from.
  if (!force) {
    const std::string holder = shutdownHolder(system, deadline, catalog);
    if (!holder.empty()) return ServiceResult::refusedFor(holder);
  }
  // interactive = false: the bar never waits on a password prompt; polkit
  // either allows the request or refuses it.
  return answerOf(system.call(kLogind, kLogindPath, kLogindManager,
                              ending == Ending::Reboot ? "Reboot" : "PowerOff", g_variant_new("(b)", FALSE),
                              "()", deadline));
}

} // namespace

LogindSession::LogindSession(BusAddresses buses) : buses_(std::move(buses)) {}

std::uint32_t LogindSession::version() {
  return 0x0A280105;
}

std::uint32_t LogindSession::privilegeStep(PrivilegeStep) {
  return 0;
}

void LogindSession::clearLastError() {}

ServiceResult LogindSession::exitWindows(std::uint32_t flags, std::uint32_t) {
  const Ending ending = (flags & kReboot)                   ? Ending::Reboot
                        : (flags & (kShutdown | kPowerOff)) ? Ending::PowerOff
                                                            : Ending::LogOff;
  const bool force = (flags & kForce) != 0;
  const Deadline deadline(kAnswerTime);
  {
    BusConnection session(BusConnection::Kind::Session, buses_.session, deadline);
    for (const SessionManager& manager : kSessionManagers) {
      if (!session || !session.hasOwner(manager.name, deadline)) continue;
      const ManagerRequest& request = manager.request(ending);
      BusReply reply = session.call(manager.name, manager.path, manager.interface, request.method,
                                    request.arguments(force), "()", deadline);
      // A session manager that asks the programs first may answer only once
      // they have let the session end. A refusal is not gone round through
      // logind.
      if (reply.timedOut) return ServiceResult::done();
      return answerOf(reply);
    }
  }
  return throughLogind(buses_.system, ending, force, deadline, *catalog_);
}

} // namespace qb
