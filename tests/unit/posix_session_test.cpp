// Log-off, restart and shut-down requests against stand-ins for the
// desktop's session managers and systemd-logind, on a private message bus.

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "platform/message_catalog.h"
#include "platform/posix/session.h"
#include "support/private_bus.h"

namespace qb {
namespace {

using test::Answer;
using test::Call;
using test::PrivateBus;
using test::ScopedEnv;
using test::StandIn;

constexpr const char* kLogind = "org.freedesktop.login1";
constexpr const char* kGnome = "org.gnome.SessionManager";
// Passed as the second argument of every exitWindows call; the tests vary only the first.
constexpr std::uint32_t kReserved = 0xFFFFFFFFu;

// Every test here starts a private bus, so all of them are skipped where no bus daemon exists.
class LogindSessionTest : public ::testing::Test {
protected:
  void SetUp() override {
    if (!test::haveBusDaemon()) GTEST_SKIP() << "dbus-daemon is not installed";
  }
};

TEST(LogindSession, IsTheNtFamilyAndNeedsNoPrivilege) {
  // The addresses point at sockets that do not exist; nothing below needs a bus.
  LogindSession session({"unix:path=/nonexistent/system", "unix:path=/nonexistent/session"});
  EXPECT_EQ(session.version() & 0x80000000u, 0u);
  using Step = Session::PrivilegeStep;
  // privilegeStep returns 0 for each of the four steps, and still does after clearLastError.
  for (Step step : {Step::GetCurrentProcess, Step::OpenProcessToken, Step::LookupPrivilegeValue,
                    Step::AdjustTokenPrivileges})
    EXPECT_EQ(session.privilegeStep(step), 0u);
  session.clearLastError();
  EXPECT_EQ(session.privilegeStep(Step::AdjustTokenPrivileges), 0u);
}

// A desktop's session manager as the bar must call it.
struct Manager {
  // A call must reach this well-known name, at this object path, on this interface. Xfce's
  // interface is not spelled like its name.
  const char* name;
  const char* path;
  const char* interface;
};
constexpr Manager kGnomeManager{kGnome, "/org/gnome/SessionManager", kGnome};
constexpr Manager kPlasma{"org.kde.Shutdown", "/Shutdown", "org.kde.Shutdown"};
constexpr Manager kXfce{"org.xfce.SessionManager", "/org/xfce/SessionManager", "org.xfce.Session.Manager"};

TEST_F(LogindSessionTest, EveryRequestGoesThroughTheDesktopsSessionManager) {
  struct Case {
    Manager manager;
    std::uint32_t flags;
    const char* method;
    const char* arguments;
  };
  // Flags 0 and 4 log off, 2 restarts, and 5 and 8 shut down. For GNOME, the flags 4 case differs
  // from 0 only in Logout's argument.
  const Case cases[] = {
      // GNOME: 1 logs off asking nobody, 2 also over the programs that hold
      // the session (the force flag).
      {kGnomeManager, 0, "Logout", "(uint32 1,)"},
      {kGnomeManager, 4, "Logout", "(uint32 2,)"},
      // The requests that show no dialog.
      {kGnomeManager, 2, "RequestReboot", ""},
      {kGnomeManager, 5, "RequestShutdown", ""},
      {kGnomeManager, 8, "RequestShutdown", ""},
      {kPlasma, 0, "logout", ""},
      {kPlasma, 4, "logout", ""},
      {kPlasma, 2, "logoutAndReboot", ""},
      {kPlasma, 5, "logoutAndShutdown", ""},
      // Xfce: no dialog, and the session saved as the user set it up.
      {kXfce, 4, "Logout", "(false, true)"},
      {kXfce, 2, "Restart", "(true,)"},
      {kXfce, 5, "Shutdown", "(true,)"},
  };
  for (const Case& c : cases) {
    PrivateBus bus;
    // logind is on the bus too and answers, so the cases show the session manager is chosen over
    // it and not merely used for lack of it.
    StandIn logind(bus.address(), {kLogind}, test::empty);
    StandIn manager(bus.address(), {c.manager.name}, test::empty);
    LogindSession session({bus.address(), bus.address()});
    const ServiceResult result = session.exitWindows(c.flags, kReserved);
    EXPECT_FALSE(result.refused) << c.manager.name << " " << c.flags << ": " << result.reason;
    const std::vector<Call> calls = manager.calls();
    // Exactly one call: the request is neither repeated nor preceded by other calls to the
    // manager.
    ASSERT_EQ(calls.size(), 1u) << c.manager.name << " " << c.flags;
    EXPECT_EQ(calls[0].destination, c.manager.name);
    EXPECT_EQ(calls[0].path, c.manager.path);
    EXPECT_EQ(calls[0].interface, c.manager.interface);
    EXPECT_EQ(calls[0].member, c.method) << c.manager.name << " " << c.flags;
    EXPECT_EQ(calls[0].arguments, c.arguments) << c.manager.name << " " << c.flags;
    // Past the session manager, programs could not save their work.
    EXPECT_TRUE(logind.calls().empty()) << c.manager.name << " " << c.flags;
  }
}

// The reason is the message of the D-Bus error, with the error name dropped. The refusal stops the
// request: the manager is called once and logind never.
TEST_F(LogindSessionTest, ARefusalIsToldInTheServicesOwnWordsAndNotGoneRoundThroughLogind) {
  struct Case {
    Manager manager;
    std::uint32_t flags;
    const char* error;
    const char* words;
  };
  const Case cases[] = {
      {kGnomeManager, 4, "org.gnome.SessionManager.NotInRunning",
       "Logout is only allowed in the running phase"},
      {kGnomeManager, 2, "org.gnome.SessionManager.LockedDown", "Logout has been locked down"},
      {kPlasma, 5, "org.freedesktop.DBus.Error.Failed", "A shutdown is already in progress"},
      {kXfce, 2, "org.xfce.SessionManager.Error.Failed", "Restart is not allowed by the administrator"},
  };
  for (const Case& c : cases) {
    PrivateBus bus;
    StandIn logind(bus.address(), {kLogind}, test::empty);
    StandIn manager(bus.address(), {c.manager.name},
                    [&](const Call&) { return test::refuse(c.error, c.words); });
    LogindSession session({bus.address(), bus.address()});
    const ServiceResult result = session.exitWindows(c.flags, kReserved);
    EXPECT_TRUE(result.refused) << c.manager.name;
    EXPECT_EQ(result.reason, c.words);
    EXPECT_EQ(manager.calls().size(), 1u);
    EXPECT_TRUE(logind.calls().empty()) << c.manager.name;
  }
}

// A logind that holds no lock.
Answer unheld(const Call& call) {
  // Only ListInhibitors gets a real answer, an empty array of locks; any other call gets the
  // default empty Answer.
  if (call.member == "ListInhibitors") return {{}, g_variant_new_parsed("(@a(ssssuu) [],)")};
  return {};
}

TEST_F(LogindSessionTest, WithoutASessionManagerLogindRestartsAndPowersOff) {
  struct Case {
    std::uint32_t flags;
    const char* method;
    bool force;
  };
  // Flags 2 and 6 restart, while 1, 5, 8 and 12 power off. The forced cases are 6, 5 and 12, the
  // ones with bit 4 set; 6 is 2 | 4, for example.
  const Case cases[] = {{2, "Reboot", false},  {6, "Reboot", true},    {1, "PowerOff", false},
                        {5, "PowerOff", true}, {8, "PowerOff", false}, {12, "PowerOff", true}};
  for (const Case& c : cases) {
    PrivateBus bus;
    StandIn logind(bus.address(), {kLogind}, unheld);
    LogindSession session({bus.address(), bus.address()});
    EXPECT_FALSE(session.exitWindows(c.flags, kReserved).refused) << c.flags;
    const std::vector<Call> calls = logind.calls();
    ASSERT_FALSE(calls.empty()) << c.flags;
    EXPECT_EQ(calls.back().destination, kLogind);
    EXPECT_EQ(calls.back().path, "/org/freedesktop/login1");
    EXPECT_EQ(calls.back().interface, "org.freedesktop.login1.Manager");
    EXPECT_EQ(calls.back().member, c.method) << c.flags;
    // Never interactive: the bar does not wait on a password prompt.
    EXPECT_EQ(calls.back().arguments, "(false,)") << c.flags;
    // Only without the force flag are the programs that hold the session asked after.
    const std::vector<std::string> asked =
        c.force ? std::vector<std::string>{} : std::vector<std::string>{"ListInhibitors"};
    const std::vector<std::string> members = logind.members();
    // Drops the final call, already checked above. This relies on the ASSERT that calls is not
    // empty; otherwise end() - 1 would come before begin().
    EXPECT_EQ(std::vector<std::string>(members.begin(), members.end() - 1), asked) << c.flags;
  }
}

TEST_F(LogindSessionTest, AProgramHoldingTheSessionKeepsItOnlyWithoutForce) {
  struct Case {
    const char* name;
    const char* locks; // logind's ListInhibitors answer
    const char* words; // the refusal without force, empty when none
  };
  // Only a 'block' lock whose list names 'shutdown' refuses, and its refusal quotes who holds it
  // and why. A 'delay' lock and a lock on 'sleep:idle' alone let the restart go ahead.
  const Case cases[] = {
      {"blocking lock", "[('sleep:shutdown', 'editor', 'saving', 'block', 1000, 42)]",
       "Operation inhibited by \"editor\", reason is \"saving\"."},
      {"delaying lock", "[('shutdown', 'editor', 'saving', 'delay', 1000, 42)]", ""},
      {"lock on sleep only", "[('sleep:idle', 'player', 'playing', 'block', 1000, 42)]", ""},
      {"nobody", "[]", ""},
  };
  for (const Case& c : cases) {
    for (const std::uint32_t flags : {2u, 6u}) {
      PrivateBus bus;
      // Builds the parsed GVariant text, such as "(@a(ssssuu) [],)" for nobody. The @ type lets an
      // empty array parse.
      const std::string locks = std::string("(@a(ssssuu) ") + c.locks + ",)";
      StandIn logind(bus.address(), {kLogind}, [&](const Call& call) {
        if (call.member == "ListInhibitors") return Answer{{}, g_variant_new_parsed(locks.c_str())};
        return Answer{};
      });
      LogindSession session({bus.address(), bus.address()});
      // Bit 4 is the force flag: 2 is a plain restart and 6 a forced one, which no lock refuses.
      const bool force = flags & 4;
      const std::string words = force ? "" : c.words;
      const ServiceResult result = session.exitWindows(flags, kReserved);
      EXPECT_EQ(result.refused, !words.empty()) << c.name << " " << flags;
      EXPECT_EQ(result.reason, words) << c.name << " " << flags;
      const std::vector<std::string> members = logind.members();
      // Reboot is asked for once when nothing refuses, and never once a lock refuses.
      EXPECT_EQ(std::count(members.begin(), members.end(), "Reboot"), words.empty() ? 1 : 0)
          << c.name << " " << flags;
    }
  }
}

TEST_F(LogindSessionTest, WithoutAnAnswerAboutHoldersTheRestartIsAskedFor) {
  PrivateBus bus;
  StandIn logind(bus.address(), {kLogind}, [](const Call& call) {
    // An error in place of the lock list counts as no lock, not as a refusal, and the restart
    // still goes ahead.
    if (call.member == "ListInhibitors") return Answer{"org.freedesktop.DBus.Error.UnknownMethod", nullptr};
    return Answer{};
  });
  LogindSession session({bus.address(), bus.address()});
  EXPECT_FALSE(session.exitWindows(2, kReserved).refused);
  EXPECT_EQ(logind.members(), (std::vector<std::string>{"ListInhibitors", "Reboot"}));
}

TEST_F(LogindSessionTest, WithoutASessionManagerLogindEndsTheSessionNamedInTheEnvironment) {
  // With no session manager and XDG_SESSION_ID set, log-off (flags 4) is the one TerminateSession
  // call. It asks after no locks and makes no lookup by process.
  ScopedEnv id("XDG_SESSION_ID", "c7");
  PrivateBus bus;
  StandIn logind(bus.address(), {kLogind}, test::empty);
  LogindSession session({bus.address(), bus.address()});
  EXPECT_FALSE(session.exitWindows(4, kReserved).refused);
  const std::vector<Call> calls = logind.calls();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].interface, "org.freedesktop.login1.Manager");
  EXPECT_EQ(calls[0].member, "TerminateSession");
  EXPECT_EQ(calls[0].arguments, "('c7',)");
}

TEST_F(LogindSessionTest, WithoutASessionIdLogindFindsTheSessionByProcess) {
  // A null value leaves the variable unset for this test.
  ScopedEnv id("XDG_SESSION_ID", nullptr);
  PrivateBus bus;
  StandIn logind(bus.address(), {kLogind}, [](const Call& call) {
    if (call.member == "GetSessionByPID")
      return Answer{{}, g_variant_new("(o)", "/org/freedesktop/login1/session/_33")};
    return Answer{};
  });
  LogindSession session({bus.address(), bus.address()});
  EXPECT_FALSE(session.exitWindows(4, kReserved).refused);
  const std::vector<Call> calls = logind.calls();
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].member, "GetSessionByPID");
  // The bar's own process id goes out as a uint32, and the object path in the answer is the one
  // the Terminate call then goes to.
  EXPECT_EQ(calls[0].arguments, "(uint32 " + std::to_string(getpid()) + ",)");
  EXPECT_EQ(calls[1].path, "/org/freedesktop/login1/session/_33");
  EXPECT_EQ(calls[1].interface, "org.freedesktop.login1.Session");
  EXPECT_EQ(calls[1].member, "Terminate");
}

TEST_F(LogindSessionTest, LogindsRefusalsAreToldInItsWords) {
  PrivateBus bus;
  const char* words = "Not authorized because other users are logged in.";
  // The lock list is answered as empty, so each request reaches its logind method and meets that
  // method's refusal.
  StandIn logind(bus.address(), {kLogind}, [&](const Call& call) {
    if (call.member == "ListInhibitors") return unheld(call);
    return test::refuse("org.freedesktop.DBus.Error.AccessDenied", words);
  });
  LogindSession session({bus.address(), bus.address()});
  // With a session id set, flags 4 goes straight to TerminateSession. Flags 5 is forced and asks
  // after no locks, which is why ListInhibitors appears only once, for flags 2.
  ScopedEnv id("XDG_SESSION_ID", "c7");
  for (const std::uint32_t flags : {2u, 5u, 4u}) {
    const ServiceResult result = session.exitWindows(flags, kReserved);
    EXPECT_TRUE(result.refused) << flags;
    EXPECT_EQ(result.reason, words) << flags;
  }
  EXPECT_EQ(logind.members(),
            (std::vector<std::string>{"ListInhibitors", "Reboot", "PowerOff", "TerminateSession"}));
}

TEST_F(LogindSessionTest, WithNoServiceAtAllTheRequestIsRefusedSayingSo) {
  // A bus with no owners and a bus that cannot be reached give the same refusal for every flags
  // value.
  PrivateBus bus; // nobody owns a name on it
  LogindSession unowned({bus.address(), bus.address()});
  LogindSession nowhere({"unix:path=/nonexistent/system", "unix:path=/nonexistent/session"});
  for (LogindSession* session : {&unowned, &nowhere}) {
    for (std::uint32_t flags : {0u, 2u, 4u, 5u}) {
      const ServiceResult result = session->exitWindows(flags, kReserved);
      EXPECT_TRUE(result.refused) << flags;
      EXPECT_EQ(result.reason, "Neither the desktop's session manager nor systemd-logind is running.");
    }
  }
}

TEST_F(LogindSessionTest, TheBussOwnReasonsAreInTheUsersLanguage) {
  const PseudoCatalog pseudo;
  // Each reason from the bus connection goes through busWordsIn(pseudo), so it comes out as the
  // pseudo-catalog's form of the English text.
  BusConnection nowhere(BusConnection::Kind::System, "unix:path=/nonexistent/system",
                        Deadline(std::chrono::seconds(1)), busWordsIn(pseudo));
  EXPECT_EQ(nowhere
                .call("org.example.Nobody", "/", "org.example.Nobody", "Call", nullptr, "()",
                      Deadline(std::chrono::seconds(1)))
                .error,
            pseudoText("The message bus is not there."));
  PrivateBus bus;
  BusConnection there(BusConnection::Kind::Session, bus.address(), Deadline(std::chrono::seconds(5)),
                      busWordsIn(pseudo));
  // The connection tests true only once it has connected; if it did not, the test stops here.
  ASSERT_TRUE(there);
  EXPECT_EQ(there
                .call("org.example.Nobody", "/", "org.example.Nobody", "Call", nullptr, "()",
                      Deadline(std::chrono::milliseconds(0)))
                .error,
            pseudoText("No answer in time."));
}

TEST_F(LogindSessionTest, TheBarsOwnRefusalIsInTheUsersLanguage) {
  const PseudoCatalog pseudo;
  LogindSession nowhere({"unix:path=/nonexistent/system", "unix:path=/nonexistent/session"});
  nowhere.setCatalog(pseudo);
  EXPECT_EQ(nowhere.exitWindows(2, kReserved).reason,
            pseudoText("Neither the desktop's session manager nor systemd-logind is running."));
}

TEST_F(LogindSessionTest, AServiceThatNeverAnswersHoldsTheBarOnlyForTheBound) {
  // kAnswerTime is how long a request may wait; 1.5 s on top allows for starting and ending the
  // call.
  const auto bound = LogindSession::kAnswerTime + std::chrono::milliseconds(1500);
  {
    // A session manager may answer only once the session has ended: its
    // silence is no refusal.
    PrivateBus bus;
    StandIn gnome(bus.address(), {kGnome}, test::never);
    LogindSession session({bus.address(), bus.address()});
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(session.exitWindows(2, kReserved).refused);
    EXPECT_LT(std::chrono::steady_clock::now() - start, bound);
    EXPECT_EQ(gnome.members(), std::vector<std::string>{"RequestReboot"});
  }
  {
    PrivateBus bus;
    StandIn logind(bus.address(), {kLogind}, test::never);
    LogindSession session({bus.address(), bus.address()});
    const auto start = std::chrono::steady_clock::now();
    // A forced power-off asks after no locks, so the one wait is on PowerOff. logind's silence,
    // unlike the manager's, is a refusal.
    EXPECT_TRUE(session.exitWindows(5, kReserved).refused);
    EXPECT_LT(std::chrono::steady_clock::now() - start, bound);
  }
}

} // namespace
} // namespace qb
