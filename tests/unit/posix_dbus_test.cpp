// Session requests and ejection against stand-ins for the desktop's
// services, on a private message bus.

#include <gio/gio.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/posix/drives.h"
#include "platform/posix/ejector.h"
#include "platform/posix/session.h"

namespace qb {
namespace {

namespace fs = std::filesystem;

struct Call {
  std::string destination;
  std::string path;
  std::string interface;
  std::string member;
  std::string arguments; // the body as GVariant text, types shown
};

// What a stand-in answers: an error name, or a body (null for none).
struct Answer {
  std::string error;
  // Handed to g_dbus_message_set_body; the floating values the responders build are taken over by
  // the reply message.
  GVariant* body = nullptr;
};
using Responder = std::function<Answer(const Call&)>;

// The private buses need the reference message bus daemon.
bool haveBusDaemon() {
  // Only the pointer is compared after the free, to learn whether the daemon was found.
  gchar* found = g_find_program_in_path("dbus-daemon");
  g_free(found);
  return found != nullptr;
}

// A private message bus for one test.
class PrivateBus {
public:
  PrivateBus() : bus_(g_test_dbus_new(G_TEST_DBUS_NONE)) {
    g_test_dbus_up(bus_);
    address_ = g_test_dbus_get_bus_address(bus_);
  }
  PrivateBus(const PrivateBus&) = delete;
  PrivateBus& operator=(const PrivateBus&) = delete;
  // Stops the daemon before the last reference is dropped.
  ~PrivateBus() {
    g_test_dbus_down(bus_);
    g_object_unref(bus_);
  }
  const std::string& address() const { return address_; }

private:
  GTestDBus* bus_;
  std::string address_;
};

// Owns bus names and answers every method call made to them, recording it.
class StandIn {
public:
  StandIn(const std::string& address, const std::vector<std::string>& names, Responder responder)
      : responder_(std::move(responder)) {
    // Both flags are needed: authenticate as a client and join as a message bus peer, so the
    // connection gets a unique name before it asks for well-known names.
    connection_ = g_dbus_connection_new_for_address_sync(
        address.c_str(),
        static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                          G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, nullptr);
    EXPECT_NE(connection_, nullptr);
    if (!connection_) return;
    // The filter is added before any name is requested, so no call to those names can slip past
    // it.
    filter_ = g_dbus_connection_add_filter(connection_, &StandIn::filter, this, nullptr);
    for (const std::string& name : names) {
      // Flag 4 is the D-Bus "do not queue" flag; with it, RequestName asks for the name outright
      // rather than waiting in line for it.
      GVariant* reply = g_dbus_connection_call_sync(
          connection_, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "RequestName",
          g_variant_new("(su)", name.c_str(), 4u), G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, 5000,
          nullptr, nullptr);
      EXPECT_NE(reply, nullptr) << name;
      if (reply) g_variant_unref(reply);
    }
  }
  StandIn(const StandIn&) = delete;
  StandIn& operator=(const StandIn&) = delete;
  ~StandIn() {
    if (!connection_) return;
    // The filter is removed before the connection closes, so no callback sees a StandIn that is
    // being destroyed.
    g_dbus_connection_remove_filter(connection_, filter_);
    g_dbus_connection_close_sync(connection_, nullptr, nullptr);
    g_object_unref(connection_);
  }

  // Returns a copy under the lock, because the filter appends from GDBus's worker thread.
  std::vector<Call> calls() {
    std::lock_guard lock(mutex_);
    return calls_;
  }
  std::vector<std::string> members() {
    std::vector<std::string> names;
    for (const Call& call : calls()) names.push_back(call.member);
    return names;
  }

private:
  // Runs on GDBus's own thread.
  static GDBusMessage* filter(GDBusConnection* connection, GDBusMessage* message, gboolean incoming,
                              gpointer self) {
    // Replies, signals and outgoing messages pass through untouched; this is how the replies to
    // the constructor's RequestName calls reach g_dbus_connection_call_sync.
    if (!incoming || g_dbus_message_get_message_type(message) != G_DBUS_MESSAGE_TYPE_METHOD_CALL)
      return message;
    auto* standIn = static_cast<StandIn*>(self);
    Call call;
    const auto text = [](const char* s) { return std::string(s ? s : ""); };
    call.destination = text(g_dbus_message_get_destination(message));
    call.path = text(g_dbus_message_get_path(message));
    call.interface = text(g_dbus_message_get_interface(message));
    call.member = text(g_dbus_message_get_member(message));
    if (GVariant* body = g_dbus_message_get_body(message)) {
      // TRUE prints the type annotations, which is why the tests compare against text such as
      // "(uint32 1,)".
      gchar* printed = g_variant_print(body, TRUE);
      call.arguments = printed;
      g_free(printed);
    }
    {
      std::lock_guard lock(standIn->mutex_);
      standIn->calls_.push_back(call);
    }
    // The responder runs outside the lock, so it may take as long as it needs without blocking
    // calls().
    const Answer answer = standIn->responder_(call);
    GDBusMessage* reply = nullptr;
    if (!answer.error.empty()) {
      reply = g_dbus_message_new_method_error(message, answer.error.c_str(), "refused by the test");
    } else {
      reply = g_dbus_message_new_method_reply(message);
      if (answer.body) g_dbus_message_set_body(reply, answer.body);
    }
    // The reply is sent from within the filter; returning null then drops the call from normal
    // dispatch, so the filter unrefs the message it was given.
    g_dbus_connection_send_message(connection, reply, G_DBUS_SEND_MESSAGE_FLAGS_NONE, nullptr, nullptr);
    g_object_unref(reply);
    g_object_unref(message);
    return nullptr;
  }

  Responder responder_;
  GDBusConnection* connection_ = nullptr;
  guint filter_ = 0;
  std::mutex mutex_;
  std::vector<Call> calls_;
};

// A responder that answers every call with an empty reply.
Answer empty(const Call&) {
  return {};
}

// Sets an environment variable for one test and puts the old value back.
class ScopedEnv {
public:
  // A null value unsets the variable for the test.
  ScopedEnv(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value)
      setenv(name, value, 1);
    else
      unsetenv(name);
  }
  ~ScopedEnv() {
    if (old_)
      setenv(name_, old_->c_str(), 1);
    else
      unsetenv(name_);
  }

private:
  const char* name_;
  std::optional<std::string> old_;
};

constexpr const char* kLogind = "org.freedesktop.login1";
constexpr const char* kGnome = "org.gnome.SessionManager";

// ---- session ------------------------------------------------------------

class LogindSessionTest : public ::testing::Test {
protected:
  void SetUp() override {
    if (!haveBusDaemon()) GTEST_SKIP() << "dbus-daemon is not installed";
  }
};

// Unreachable bus addresses are enough for this test. It expects the top bit of version() to be
// clear, and 0 from each privilege step, both before and after clearLastError.
TEST(LogindSession, IsTheNtFamilyAndNeedsNoPrivilege) {
  LogindSession session({"unix:path=/nonexistent/system", "unix:path=/nonexistent/session"});
  EXPECT_EQ(session.version() & 0x80000000u, 0u);
  using Step = Session::PrivilegeStep;
  for (Step step : {Step::GetCurrentProcess, Step::OpenProcessToken, Step::LookupPrivilegeValue,
                    Step::AdjustTokenPrivileges})
    EXPECT_EQ(session.privilegeStep(step), 0u);
  session.clearLastError();
  EXPECT_EQ(session.privilegeStep(Step::AdjustTokenPrivileges), 0u);
}

// A logind that holds no lock and a session manager with no inhibitor.
Answer unheld(const Call& call) {
  // The @a(ssssuu) annotation gives the empty list a type, so logind reports no locks; IsInhibited
  // answers false.
  if (call.member == "ListInhibitors") return {{}, g_variant_new_parsed("(@a(ssssuu) [],)")};
  if (call.member == "IsInhibited") return {{}, g_variant_new("(b)", FALSE)};
  return {};
}

TEST_F(LogindSessionTest, RebootAndPowerOffGoToLogindWithoutAsking) {
  struct Case {
    std::uint32_t flags;
    const char* method;
    bool force;
  };
  // Force follows bit 4 of the flags (6 = 2|4, 5 = 1|4, 12 = 8|4); flags 1, 5, 8 and 12 all lead
  // to PowerOff.
  const Case cases[] = {{2, "Reboot", false},  {6, "Reboot", true},    {1, "PowerOff", false},
                        {5, "PowerOff", true}, {8, "PowerOff", false}, {12, "PowerOff", true}};
  for (const Case& c : cases) {
    PrivateBus bus;
    StandIn logind(bus.address(), {kLogind}, unheld);
    StandIn gnome(bus.address(), {kGnome}, unheld);
    LogindSession session({bus.address(), bus.address()});
    EXPECT_EQ(session.exitWindows(c.flags, 0xFFFFFFFFu), 1) << c.flags;
    const std::vector<Call> calls = logind.calls();
    ASSERT_FALSE(calls.empty()) << c.flags;
    EXPECT_EQ(calls.back().destination, kLogind);
    EXPECT_EQ(calls.back().path, "/org/freedesktop/login1");
    EXPECT_EQ(calls.back().interface, "org.freedesktop.login1.Manager");
    EXPECT_EQ(calls.back().member, c.method) << c.flags;
    // The action is asked for with a single false argument.
    EXPECT_EQ(calls.back().arguments, "(false,)") << c.flags;
    // Only without the force flag are the programs that hold the session asked after.
    const std::vector<std::string> asked =
        c.force ? std::vector<std::string>{} : std::vector<std::string>{"ListInhibitors"};
    const std::vector<std::string> members = logind.members();
    // Every logind call except the last must be exactly the expected checks: ListInhibitors
    // without force, and nothing with it.
    EXPECT_EQ(std::vector<std::string>(members.begin(), members.end() - 1), asked) << c.flags;
    const std::vector<Call> inhibitors = gnome.calls();
    if (c.force) {
      EXPECT_TRUE(inhibitors.empty()) << c.flags;
    } else {
      ASSERT_EQ(inhibitors.size(), 1u) << c.flags;
      EXPECT_EQ(inhibitors[0].member, "IsInhibited");
      // The session manager is asked only without force, once, with IsInhibited and argument 1.
      EXPECT_EQ(inhibitors[0].arguments, "(uint32 1,)");
    }
  }
}

TEST_F(LogindSessionTest, AProgramHoldingTheSessionKeepsItOnlyWithoutForce) {
  struct Case {
    const char* name;
    bool managerInhibited;
    const char* locks; // logind's ListInhibitors answer
    bool held;
  };
  // Only a lock that covers shutdown and is in "block" mode holds the session. A "delay" lock, or
  // a lock on sleep and idle only, does not.
  const Case cases[] = {
      {"session manager", true, "[]", true},
      {"blocking lock", false, "[('sleep:shutdown', 'editor', 'saving', 'block', 1000, 42)]", true},
      {"delaying lock", false, "[('shutdown', 'editor', 'saving', 'delay', 1000, 42)]", false},
      {"lock on sleep only", false, "[('sleep:idle', 'player', 'playing', 'block', 1000, 42)]", false},
      {"nobody", false, "[]", false},
  };
  for (const Case& c : cases) {
    for (const std::uint32_t flags : {2u, 6u}) {
      PrivateBus bus;
      const std::string locks = std::string("(@a(ssssuu) ") + c.locks + ",)";
      StandIn logind(bus.address(), {kLogind}, [&](const Call& call) {
        if (call.member == "ListInhibitors") return Answer{{}, g_variant_new_parsed(locks.c_str())};
        return Answer{};
      });
      StandIn gnome(bus.address(), {kGnome}, [&](const Call&) {
        return Answer{{}, g_variant_new("(b)", c.managerInhibited ? TRUE : FALSE)};
      });
      LogindSession session({bus.address(), bus.address()});
      // Bit 4 is the force flag, so for each case flags 2 are refused when held and flags 6 never
      // are.
      const bool force = flags & 4;
      const bool refused = c.held && !force;
      EXPECT_EQ(session.exitWindows(flags, 0xFFFFFFFFu), refused ? 0 : 1) << c.name << " " << flags;
      const std::vector<std::string> members = logind.members();
      EXPECT_EQ(std::count(members.begin(), members.end(), "Reboot"), refused ? 0 : 1)
          << c.name << " " << flags;
    }
  }
}

// When ListInhibitors fails, nothing is known to hold the session, so Reboot is still called and 1
// is returned.
TEST_F(LogindSessionTest, WithoutAnAnswerAboutHoldersTheRestartIsAskedFor) {
  PrivateBus bus;
  StandIn logind(bus.address(), {kLogind}, [](const Call& call) {
    if (call.member == "ListInhibitors") return Answer{"org.freedesktop.DBus.Error.UnknownMethod", nullptr};
    return Answer{};
  });
  LogindSession session({bus.address(), bus.address()});
  EXPECT_EQ(session.exitWindows(2, 0xFFFFFFFFu), 1);
  EXPECT_EQ(logind.members(), (std::vector<std::string>{"ListInhibitors", "Reboot"}));
}

TEST_F(LogindSessionTest, LogOffAsksTheDesktopsSessionManager) {
  struct Case {
    const char* name;
    const char* path;
    const char* interface;
    const char* method;
    const char* arguments;       // without the force flag
    const char* forcedArguments; // with it
  };
  // Each case puts one desktop's session manager on the bus; the log off goes to it with that
  // desktop's own arguments, and GNOME is the only one whose arguments change with force.
  const Case cases[] = {
      // 1: no confirmation; 2: also over programs that would hold the session.
      {kGnome, "/org/gnome/SessionManager", kGnome, "Logout", "(uint32 1,)", "(uint32 2,)"},
      {"org.kde.Shutdown", "/Shutdown", "org.kde.Shutdown", "logout", "", ""},
      // No dialog, the session saved as the user set it up.
      {"org.xfce.SessionManager", "/org/xfce/SessionManager", "org.xfce.Session.Manager", "Logout",
       "(false, true)", "(false, true)"},
  };
  for (const Case& c : cases) {
    PrivateBus bus;
    StandIn logind(bus.address(), {kLogind}, empty);
    StandIn manager(bus.address(), {c.name}, empty);
    LogindSession session({bus.address(), bus.address()});
    // Flags 0 and then 4: a log off without force and one with it, in that order, which is what
    // calls[0] and calls[1] are checked against.
    EXPECT_EQ(session.exitWindows(0, 0xFFFFFFFFu), 1) << c.name;
    EXPECT_EQ(session.exitWindows(4, 0xFFFFFFFFu), 1) << c.name;
    const std::vector<Call> calls = manager.calls();
    ASSERT_EQ(calls.size(), 2u) << c.name;
    for (const Call& call : calls) {
      EXPECT_EQ(call.destination, c.name);
      EXPECT_EQ(call.path, c.path);
      EXPECT_EQ(call.interface, c.interface);
      EXPECT_EQ(call.member, c.method);
    }
    EXPECT_EQ(calls[0].arguments, c.arguments);
    EXPECT_EQ(calls[1].arguments, c.forcedArguments);
    // While a session manager answers, logind is never used for the log off.
    EXPECT_TRUE(logind.calls().empty()) << c.name;
  }
}

TEST_F(LogindSessionTest, ARefusedLogOffIsNotForcedThroughLogind) {
  PrivateBus bus;
  StandIn logind(bus.address(), {kLogind}, empty);
  StandIn gnome(bus.address(), {kGnome}, [](const Call&) {
    return Answer{"org.gnome.SessionManager.NotInRunning", nullptr};
  });
  LogindSession session({bus.address(), bus.address()});
  // A refused log off gives 0 even with force, and the test expects no fallback call to logind.
  EXPECT_EQ(session.exitWindows(4, 0xFFFFFFFFu), 0);
  EXPECT_EQ(gnome.members(), std::vector<std::string>{"Logout"});
  EXPECT_TRUE(logind.calls().empty());
}

// With no session manager on the bus, a log off goes to logind's TerminateSession with the session
// id taken from XDG_SESSION_ID.
TEST_F(LogindSessionTest, WithoutASessionManagerLogindEndsTheSessionNamedInTheEnvironment) {
  ScopedEnv id("XDG_SESSION_ID", "c7");
  PrivateBus bus;
  StandIn logind(bus.address(), {kLogind}, empty);
  LogindSession session({bus.address(), bus.address()});
  EXPECT_EQ(session.exitWindows(4, 0xFFFFFFFFu), 1);
  const std::vector<Call> calls = logind.calls();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].interface, "org.freedesktop.login1.Manager");
  EXPECT_EQ(calls[0].member, "TerminateSession");
  EXPECT_EQ(calls[0].arguments, "('c7',)");
}

// With no XDG_SESSION_ID, logind is first asked for the session of this process's id, and
// Terminate is called on the object path it returns.
TEST_F(LogindSessionTest, WithoutASessionIdLogindFindsTheSessionByProcess) {
  ScopedEnv id("XDG_SESSION_ID", nullptr);
  PrivateBus bus;
  StandIn logind(bus.address(), {kLogind}, [](const Call& call) {
    if (call.member == "GetSessionByPID")
      return Answer{{}, g_variant_new("(o)", "/org/freedesktop/login1/session/_33")};
    return Answer{};
  });
  LogindSession session({bus.address(), bus.address()});
  EXPECT_EQ(session.exitWindows(4, 0xFFFFFFFFu), 1);
  const std::vector<Call> calls = logind.calls();
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].member, "GetSessionByPID");
  EXPECT_EQ(calls[0].arguments, "(uint32 " + std::to_string(getpid()) + ",)");
  EXPECT_EQ(calls[1].path, "/org/freedesktop/login1/session/_33");
  EXPECT_EQ(calls[1].interface, "org.freedesktop.login1.Session");
  EXPECT_EQ(calls[1].member, "Terminate");
}

TEST_F(LogindSessionTest, RefusalsAndMissingBusesGiveZero) {
  {
    PrivateBus bus;
    // Every logind call is refused, so each request returns 0. The recorded order shows that a
    // refused ListInhibitors still lets Reboot be tried, that the forced PowerOff asks nothing
    // first, and that the log off (flags 4, with no session manager) goes to TerminateSession.
    StandIn logind(bus.address(), {kLogind}, [](const Call&) {
      return Answer{"org.freedesktop.DBus.Error.AccessDenied", nullptr};
    });
    LogindSession session({bus.address(), bus.address()});
    ScopedEnv id("XDG_SESSION_ID", "c7");
    EXPECT_EQ(session.exitWindows(2, 0xFFFFFFFFu), 0);
    EXPECT_EQ(session.exitWindows(5, 0xFFFFFFFFu), 0);
    EXPECT_EQ(session.exitWindows(4, 0xFFFFFFFFu), 0);
    EXPECT_EQ(logind.members(),
              (std::vector<std::string>{"ListInhibitors", "Reboot", "PowerOff", "TerminateSession"}));
  }
  // Unreachable bus addresses give 0 for every kind of request.
  LogindSession nowhere({"unix:path=/nonexistent/system", "unix:path=/nonexistent/session"});
  for (std::uint32_t flags : {0u, 2u, 4u, 5u}) EXPECT_EQ(nowhere.exitWindows(flags, 0xFFFFFFFFu), 0) << flags;
}

// ---- ejection -----------------------------------------------------------

TEST(UdisksBlockPath, EscapesAsUdisksNamesItsObjects) {
  struct Case {
    const char* name;
    const char* path;
  };
  // Letters, digits and '_' are kept; any other byte becomes '_' followed by its two hex digits,
  // so "dm-0" gives "dm_2d0" and "x.y" gives "x_2ey".
  const Case cases[] = {
      {"sdb", "/org/freedesktop/UDisks2/block_devices/sdb"},
      {"sdb1", "/org/freedesktop/UDisks2/block_devices/sdb1"},
      {"mmcblk0p1", "/org/freedesktop/UDisks2/block_devices/mmcblk0p1"},
      {"dm-0", "/org/freedesktop/UDisks2/block_devices/dm_2d0"},
      {"a_b", "/org/freedesktop/UDisks2/block_devices/a_b"},
      {"x.y", "/org/freedesktop/UDisks2/block_devices/x_2ey"},
  };
  for (const Case& c : cases) EXPECT_EQ(udisksBlockPath(c.name), c.path);
}

constexpr const char* kStick = "/org/freedesktop/UDisks2/drives/Test_Stick";
constexpr const char* kDisc = "/org/freedesktop/UDisks2/drives/Test_Disc";

// A USB stick (sdb, two partitions mounted), a disc drive (sr0, mounted
// whole) and a card reader with no drive object (sdc).
class UdisksEjectorTest : public ::testing::Test {
protected:
  void SetUp() override {
    if (!haveBusDaemon()) GTEST_SKIP() << "dbus-daemon is not installed";
    // The process id in the folder name keeps runs in parallel apart; any leftover tree from an
    // earlier run is removed first.
    root = fs::temp_directory_path() / ("quillbay-eject-" + std::to_string(getpid()));
    fs::remove_all(root);
    auto write = [](const fs::path& path, const std::string& text) {
      fs::create_directories(path.parent_path());
      std::ofstream(path) << text;
    };
    write(root / "sys/block/sdb/removable", "1\n");
    write(root / "sys/block/sdb/sdb1/partition", "1\n");
    write(root / "sys/block/sdb/sdb2/partition", "2\n");
    write(root / "sys/block/sdc/removable", "1\n");
    write(root / "sys/block/sr0/removable", "1\n");
    write(root / "sys/block/sr0/device/type", "5\n");
    for (const char* folder : {"one", "two", "disc"}) fs::create_directories(root / "media" / folder);
    const std::string media = (root / "media").string();
    // The mounts file lists both partitions of sdb and the whole of sr0; nothing on sdc is
    // mounted.
    write(root / "mounts", "/dev/sdb1 " + media + "/one vfat rw 0 0\n/dev/sdb2 " + media +
                               "/two ext4 rw 0 0\n/dev/sr0 " + media + "/disc iso9660 ro 0 0\n");
  }
  void TearDown() override {
    if (!root.empty()) fs::remove_all(root);
  }

  // The drives read this fake sys tree and mounts file, not the machine's own.
  PosixDrives drives() { return PosixDrives((root / "sys").string(), (root / "mounts").string()); }

  // udisks2's answers: which drive each block device belongs to.
  static Answer udisks(const Call& call, bool powerOffFails) {
    if (call.member == "Get") {
      // sdb and sr0 belong to drive objects; any other block device answers "/", which stands for
      // no drive.
      const char* drive = call.path.ends_with("/sdb") ? kStick : call.path.ends_with("/sr0") ? kDisc : "/";
      return {{}, g_variant_new("(v)", g_variant_new_object_path(drive))};
    }
    if (call.member == "PowerOff" && powerOffFails) return {"org.freedesktop.UDisks2.Error.Failed", nullptr};
    return {};
  }

  fs::path root;
};

TEST_F(UdisksEjectorTest, UnmountsThenPowersOffAStick) {
  PrivateBus bus;
  StandIn service(bus.address(), {"org.freedesktop.UDisks2"}, [](const Call& c) { return udisks(c, false); });
  PosixDrives host = drives();
  // Drive letters follow the sorted device names: a is sdb, b is sdc and c is sr0.
  ASSERT_EQ(host.list(), (std::vector<std::string>{"a: [sdb]", "b: [sdc]", "c: [sr0]"}));
  UdisksEjector ejector(host, bus.address());
  // Expected order: each mounted partition is unmounted, then the whole device's Drive property is
  // read, then that drive is powered off.
  ejector.eject(1, 'A');

  const std::vector<Call> calls = service.calls();
  ASSERT_EQ(calls.size(), 4u);
  EXPECT_EQ(calls[0].path, "/org/freedesktop/UDisks2/block_devices/sdb1");
  EXPECT_EQ(calls[0].interface, "org.freedesktop.UDisks2.Filesystem");
  EXPECT_EQ(calls[0].member, "Unmount");
  EXPECT_EQ(calls[0].arguments, "(@a{sv} {},)");
  EXPECT_EQ(calls[1].path, "/org/freedesktop/UDisks2/block_devices/sdb2");
  EXPECT_EQ(calls[1].member, "Unmount");
  EXPECT_EQ(calls[2].path, "/org/freedesktop/UDisks2/block_devices/sdb");
  EXPECT_EQ(calls[2].interface, "org.freedesktop.DBus.Properties");
  EXPECT_EQ(calls[2].arguments, "('org.freedesktop.UDisks2.Block', 'Drive')");
  EXPECT_EQ(calls[3].path, kStick);
  EXPECT_EQ(calls[3].interface, "org.freedesktop.UDisks2.Drive");
  EXPECT_EQ(calls[3].member, "PowerOff");
}

TEST_F(UdisksEjectorTest, AReaderThatCannotBePoweredOffEjectsItsMedium) {
  PrivateBus bus;
  StandIn service(bus.address(), {"org.freedesktop.UDisks2"}, [](const Call& c) { return udisks(c, true); });
  PosixDrives host = drives();
  UdisksEjector ejector(host, bus.address());
  ejector.eject(1, 'a');
  // When PowerOff fails, the same drive's medium is ejected instead.
  EXPECT_EQ(service.members(), (std::vector<std::string>{"Unmount", "Unmount", "Get", "PowerOff", "Eject"}));
}

TEST_F(UdisksEjectorTest, ADiscIsUnmountedAndEjected) {
  PrivateBus bus;
  StandIn service(bus.address(), {"org.freedesktop.UDisks2"}, [](const Call& c) { return udisks(c, false); });
  PosixDrives host = drives();
  UdisksEjector ejector(host, bus.address());
  // The disc is mounted whole, so its one block device is unmounted; the drive gets Eject and is
  // not powered off.
  ejector.eject(3, 'C');
  const std::vector<Call> calls = service.calls();
  ASSERT_EQ(calls.size(), 3u);
  EXPECT_EQ(calls[0].path, "/org/freedesktop/UDisks2/block_devices/sr0");
  EXPECT_EQ(calls[0].member, "Unmount");
  EXPECT_EQ(calls[1].member, "Get");
  EXPECT_EQ(calls[2].path, kDisc);
  EXPECT_EQ(calls[2].member, "Eject");
}

TEST_F(UdisksEjectorTest, TheLetterChoosesTheDevice) {
  struct Case {
    int number;
    int code;
    std::vector<std::string> paths; // of the calls made
  };
  const std::string block = "/org/freedesktop/UDisks2/block_devices/";
  // The letter code wins over the number and is matched without regard to case; a code of 0 leaves
  // the choice to the number. For sdc, only the Drive property is read: its answer "/" ends the
  // eject. An unknown drive, or '[' just after 'Z', makes no call.
  const std::vector<Case> cases = {
      {2, 'B', {block + "sdc"}}, // nothing mounted, no drive object
      {0, 'b', {block + "sdc"}}, // the code decides
      {2, 0, {block + "sdc"}},   // no letter code: the number does
      {4, 'D', {}},              // no such drive
      {27, 0, {}},               // neither names a drive
      {0, '[', {}},
  };
  for (const Case& c : cases) {
    PrivateBus bus;
    StandIn service(bus.address(), {"org.freedesktop.UDisks2"},
                    [](const Call& call) { return udisks(call, false); });
    PosixDrives host = drives();
    UdisksEjector ejector(host, bus.address());
    ejector.eject(c.number, c.code);
    std::vector<std::string> paths;
    for (const Call& call : service.calls()) paths.push_back(call.path);
    EXPECT_EQ(paths, c.paths) << c.number << " " << c.code;
  }
}

TEST_F(UdisksEjectorTest, WithoutUdisksTheEjectReturnsAtOnce) {
  const auto start = std::chrono::steady_clock::now();
  PosixDrives host = drives();
  UdisksEjector nowhere(host, "unix:path=/nonexistent/system");
  nowhere.eject(1, 'A');
  // A bus with nobody owning the udisks2 name; like the unreachable address above, the eject must
  // come back well within the ten-second limit.
  PrivateBus bus; // a bus where nobody answers for udisks2
  UdisksEjector unanswered(host, bus.address());
  unanswered.eject(3, 'C');
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
}

} // namespace
} // namespace qb
