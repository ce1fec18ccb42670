#pragma once
// A private message bus for one test, and stand-ins that own service names
// on it, record every method call made to them and answer as the test says.

#include <gio/gio.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace qb::test {

struct Call {
  std::string destination;
  std::string path;
  std::string interface;
  std::string member;
  std::string arguments; // the body as GVariant text, types shown
};

// What a stand-in answers: an error name and message, a body (null for
// none), or nothing at all when `silent`.
struct Answer {
  std::string error;
  GVariant* body = nullptr;
  std::string message = "refused by the test";
  bool silent = false;
};
using Responder = std::function<Answer(const Call&)>;

// Answers with a plain reply and no body.
inline Answer empty(const Call&) {
  return {};
}
// Answers with an error reply whose name is `error` and whose text is `message`.
inline Answer refuse(const char* error, const char* message) {
  return Answer{error, nullptr, message};
}
// The call is still recorded, but no reply is sent, so the caller waits until its own timeout.
inline Answer never(const Call&) {
  return Answer{{}, nullptr, {}, true};
}

// The private buses need the reference message bus daemon.
inline bool haveBusDaemon() {
  gchar* found = g_find_program_in_path("dbus-daemon");
  g_free(found);
  return found != nullptr;
}

class PrivateBus {
public:
  // The daemon is brought up here, so address() is valid for the object's whole life; it goes down
  // only in the destructor, which is why copies are refused.
  PrivateBus() : bus_(g_test_dbus_new(G_TEST_DBUS_NONE)) {
    g_test_dbus_up(bus_);
    address_ = g_test_dbus_get_bus_address(bus_);
  }
  PrivateBus(const PrivateBus&) = delete;
  PrivateBus& operator=(const PrivateBus&) = delete;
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
  // Installs the filter before asking for any name, so no call to a name goes unrecorded, then
  // requests each name in turn, waiting up to 5000 ms for each reply. A failed connection is
  // reported to gtest and leaves connection_ null, which the destructor checks.
  StandIn(const std::string& address, const std::vector<std::string>& names, Responder responder)
      : responder_(std::move(responder)) {
    connection_ = g_dbus_connection_new_for_address_sync(
        address.c_str(),
        static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                          G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, nullptr);
    EXPECT_NE(connection_, nullptr);
    if (!connection_) return;
    filter_ = g_dbus_connection_add_filter(connection_, &StandIn::filter, this, nullptr);
    for (const std::string& name : names) {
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
    g_dbus_connection_remove_filter(connection_, filter_);
    g_dbus_connection_close_sync(connection_, nullptr, nullptr);
    g_object_unref(connection_);
  }

  // Returns a copy taken under the lock, so the test can read it while the filter keeps appending.
  std::vector<Call> calls() {
    std::lock_guard lock(mutex_);
    return calls_;
  }
  // Member names only, in the order the calls arrived.
  std::vector<std::string> members() {
    std::vector<std::string> names;
    for (const Call& call : calls()) names.push_back(call.member);
    return names;
  }

private:
  // Runs on GDBus's own thread.
  static GDBusMessage* filter(GDBusConnection* connection, GDBusMessage* message, gboolean incoming,
                              gpointer self) {
    // Signals, replies and outgoing messages pass through untouched; only incoming method calls
    // are recorded and answered.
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
      gchar* printed = g_variant_print(body, TRUE);
      call.arguments = printed;
      g_free(printed);
    }
    {
      // The lock covers only the append; the responder runs outside it, so a responder that itself
      // calls calls() does not lock the same mutex twice.
      std::lock_guard lock(standIn->mutex_);
      standIn->calls_.push_back(call);
    }
    const Answer answer = standIn->responder_(call);
    // The filter holds the message it was handed, so dropping the call means releasing it and
    // returning null, with no reply.
    if (answer.silent) {
      g_object_unref(message);
      return nullptr;
    }
    GDBusMessage* reply = nullptr;
    // A non-empty error name wins over any body.
    if (!answer.error.empty()) {
      reply = g_dbus_message_new_method_error_literal(message, answer.error.c_str(), answer.message.c_str());
    } else {
      reply = g_dbus_message_new_method_reply(message);
      if (answer.body) g_dbus_message_set_body(reply, answer.body);
    }
    g_dbus_connection_send_message(connection, reply, G_DBUS_SEND_MESSAGE_FLAGS_NONE, nullptr, nullptr);
    g_object_unref(reply);
    g_object_unref(message);
    // Returning null after the reply is sent consumes the call, so nothing else on the connection
    // handles it.
    return nullptr;
  }

  Responder responder_;
  GDBusConnection* connection_ = nullptr;
  guint filter_ = 0;
  // Guards calls_, written on the GDBus thread and read on the test's.
  std::mutex mutex_;
  std::vector<Call> calls_;
};

// Sets an environment variable for one test and puts the old value back.
class ScopedEnv {
public:
  // Saves the current value, if there is one, before replacing it; a null `value` unsets the
  // variable for the scope.
  ScopedEnv(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value)
      setenv(name, value, 1);
    else
      unsetenv(name);
  }
  // Restores the saved value, or unsets the variable when it had none before.
  ~ScopedEnv() {
    if (old_)
      setenv(name_, old_->c_str(), 1);
    else
      unsetenv(name_);
  }

private:
  // Only the pointer is kept, so the name passed in must outlive this object.
  const char* name_;
  std::optional<std::string> old_;
};

} // namespace qb::test
