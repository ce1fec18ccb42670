/*
 * Opens private D-Bus connections and makes synchronous calls, all bounded by one shared Deadline.
 * The constructor looks up the address and hands it to connectBefore, which runs GLib's
 * asynchronous handshake in a main context of its own, with a timer that cancels it. call then
 * passes the milliseconds still left as the timeout of a synchronous call. When there is no
 * connection or no time left, it answers with BusWords texts. hasOwner is one such call, made to
 * the bus daemon itself.
 */
#include "platform/posix/bus.h"

#include <gio/gio.h>

#include <utility>

namespace qb {

void VariantUnref::operator()(GVariant* value) const {
  g_variant_unref(value);
}

// The count is truncated to whole milliseconds, and once the end has passed it is clamped to 0
// rather than going negative.
int Deadline::remainingMilliseconds() const {
  const auto left =
      std::chrono::duration_cast<std::chrono::milliseconds>(end_ - std::chrono::steady_clock::now()).count();
  return left > 0 ? static_cast<int>(left) : 0;
}

namespace {

struct PendingConnection {
  GDBusConnection* connection = nullptr;
  bool finished = false;
};

void connected(GObject*, GAsyncResult* result, gpointer data) {
  auto* pending = static_cast<PendingConnection*>(data);
  // On failure, whether an error or a cancellation, the connection stays null and the error is
  // discarded. finished ends the wait either way.
  pending->connection = g_dbus_connection_new_for_address_finish(result, nullptr);
  pending->finished = true;
}

gboolean giveUp(gpointer cancellable) {
  g_cancellable_cancel(G_CANCELLABLE(cancellable));
  // Cancelling makes the pending connect finish with an error, which ends the wait in
  // connectBefore. G_SOURCE_REMOVE keeps the timer from firing twice.
  return G_SOURCE_REMOVE;
}

// Connecting waits on the bus's handshake, which a stuck bus never ends; so
// it runs in a main context of its own, for no longer than the time left.
GDBusConnection* connectBefore(const gchar* address, const Deadline& deadline) {
  const int left = deadline.remainingMilliseconds();
  if (left <= 0) return nullptr;
  GMainContext* context = g_main_context_new();
  // The asynchronous connect delivers its callback on the thread-default context, so pushing this
  // context makes connected run only inside the loop below.
  g_main_context_push_thread_default(context);
  GCancellable* cancellable = g_cancellable_new();
  PendingConnection pending;
  g_dbus_connection_new_for_address(
      address,
      static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                        G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
      nullptr, cancellable, connected, &pending);
  GSource* timer = g_timeout_source_new(static_cast<guint>(left));
  g_source_set_callback(timer, giveUp, cancellable, nullptr);
  g_source_attach(timer, context);
  while (!pending.finished) g_main_context_iteration(context, TRUE);
  // The timer is destroyed before the cancellable is released, because its callback holds the
  // cancellable without a reference of its own.
  g_source_destroy(timer);
  g_source_unref(timer);
  g_object_unref(cancellable);
  g_main_context_pop_thread_default(context);
  g_main_context_unref(context);
  return pending.connection;
}

} // namespace

BusWords busWordsIn(const Catalog& catalog) {
  return {catalog.tr("No answer in time."), catalog.tr("The message bus is not there.")};
}

BusConnection::BusConnection(Kind kind, const std::string& address, const Deadline& deadline, BusWords words)
    : words_(std::move(words)) {
  const GBusType type = kind == Kind::System ? G_BUS_TYPE_SYSTEM : G_BUS_TYPE_SESSION;
  // With no address given, GLib looks up the bus's address; its error is ignored. A null result
  // leaves connection_ null, so the object tests false.
  gchar* found =
      address.empty() ? g_dbus_address_get_for_bus_sync(type, nullptr, nullptr) : g_strdup(address.c_str());
  if (!found) return;
  connection_ = connectBefore(found, deadline);
  g_free(found);
}

BusConnection::~BusConnection() {
  if (!connection_) return;
  // The connection is closed before the last reference is dropped, so the private connection ends
  // here and is not left open.
  g_dbus_connection_close_sync(connection_, nullptr, nullptr);
  g_object_unref(connection_);
}

BusReply BusConnection::call(const char* name, const char* path, const char* interface, const char* method,
                             GVariant* arguments, const char* replyType, const Deadline& deadline) {
  BusReply reply;
  const int left = deadline.remainingMilliseconds();
  if (!connection_ || left <= 0) {
    // Sinking and then releasing frees a floating variant and drops one reference from a held one,
    // so arguments is consumed on this path as well.
    if (arguments) g_variant_unref(g_variant_ref_sink(arguments));
    reply.timedOut = left <= 0;
    // The noBus text is chosen whenever there is no connection, even when the time has also run
    // out; timedOut reflects only the deadline.
    reply.error = connection_ ? words_.noAnswer : words_.noBus;
    return reply;
  }
  GError* error = nullptr;
  // The time left is the call's timeout in milliseconds. A reply that does not match replyType
  // comes back as an error rather than a value.
  reply.value.reset(g_dbus_connection_call_sync(connection_, name, path, interface, method, arguments,
                                                G_VARIANT_TYPE(replyType), G_DBUS_CALL_FLAGS_NONE, left,
                                                nullptr, &error));
  if (error) {
    reply.timedOut = g_error_matches(error, G_IO_ERROR, G_IO_ERROR_TIMED_OUT);
    // The remote error-name prefix is removed, leaving just the service's own message.
    g_dbus_error_strip_remote_error(error);
    reply.error = error->message;
    g_error_free(error);
  }
  return reply;
}

bool BusConnection::hasOwner(const char* name, const Deadline& deadline) {
  BusReply reply = call("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                        "NameHasOwner", g_variant_new("(s)", name), "(b)", deadline);
  gboolean owned = FALSE;
  // owned stays FALSE when the call fails, so no answer reads as not owned.
  if (reply) g_variant_get(reply.value.get(), "(b)", &owned);
  return owned;
}

} // namespace qb
