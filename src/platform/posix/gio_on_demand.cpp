// The GIO and GObject functions the host's code calls, for the bar's own
// program: each loads GIO at its first call and hands on to GIO's own
// function. The program is linked without GIO, so GIO and what it brings
// (GObject, GModule, libffi, libmount, libblkid, SELinux's library) are not
// loaded before the first launch, bus call or desktop entry read, and never
// before the first paint. GLib itself is linked as usual: the toolkit loads
// it anyway. The tests link GIO as usual and never this file.
//
// A function the host's code starts to call and that is missing here links
// GIO back into the program; the start-up test of the loaded libraries then
// fails.

#include <dlfcn.h>
#include <gio/gdesktopappinfo.h>
#include <gio/gio.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

namespace {

// Loaded once, by the first call of any thread. A program without GIO
// could never have started before it was loaded on demand: it stops as it
// would have, saying which library is missing.
void* gioLibrary() {
  static void* const library = [] {
    void* handle = ::dlopen("libgio-2.0.so.0", RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
      std::fprintf(stderr, "quillbay: %s\n", ::dlerror());
      std::abort();
    }
    return handle;
  }();
  return library;
}

// GIO's function of that name, or GObject's (GIO's handle reaches the
// libraries it depends on).
template <class Function> Function gioFunction(const char* name) {
  void* found = ::dlsym(gioLibrary(), name);
  if (!found) {
    std::fprintf(stderr, "quillbay: %s is missing from GIO\n", name);
    std::abort();
  }
  return reinterpret_cast<Function>(found);
}

} // namespace

// Defines NAME with the parameters its header declares, handing ARGUMENTS on
// to the loaded library's NAME.
#define QB_ON_DEMAND(RESULT, NAME, PARAMETERS, ARGUMENTS)                                                    \
  extern "C" RESULT NAME PARAMETERS {                                                                        \
    static const auto loaded = gioFunction<decltype(&NAME)>(#NAME);                                          \
    return loaded ARGUMENTS;                                                                                 \
  }

// GObject
QB_ON_DEMAND(void, g_object_unref, (gpointer object), (object))
QB_ON_DEMAND(GTypeClass*, g_type_check_class_cast, (GTypeClass * type_class, GType is_a_type),
             (type_class, is_a_type))
QB_ON_DEMAND(GTypeInstance*, g_type_check_instance_cast, (GTypeInstance * instance, GType iface_type),
             (instance, iface_type))
QB_ON_DEMAND(gboolean, g_type_check_instance_is_a, (GTypeInstance * instance, GType iface_type),
             (instance, iface_type))
QB_ON_DEMAND(GType, g_type_register_static_simple,
             (GType parent_type, const gchar* type_name, guint class_size, GClassInitFunc class_init,
              guint instance_size, GInstanceInitFunc instance_init, GTypeFlags flags),
             (parent_type, type_name, class_size, class_init, instance_size, instance_init, flags))

extern "C" gpointer g_object_new(GType object_type, const gchar* first_property_name, ...) {
  static const auto loaded = gioFunction<decltype(&g_object_new_valist)>("g_object_new_valist");
  va_list properties;
  va_start(properties, first_property_name);
  GObject* made = loaded(object_type, first_property_name, properties);
  va_end(properties);
  return made;
}

// Types
QB_ON_DEMAND(GType, g_app_info_get_type, (void), ())
QB_ON_DEMAND(GType, g_app_launch_context_get_type, (void), ())
QB_ON_DEMAND(GType, g_cancellable_get_type, (void), ())
QB_ON_DEMAND(GType, g_desktop_app_info_get_type, (void), ())
QB_ON_DEMAND(GType, g_file_icon_get_type, (void), ())
QB_ON_DEMAND(GType, g_themed_icon_get_type, (void), ())
QB_ON_DEMAND(GQuark, g_io_error_quark, (void), ())

// Programs, desktop entries and their icons
QB_ON_DEMAND(const char*, g_app_info_get_executable, (GAppInfo * appinfo), (appinfo))
QB_ON_DEMAND(GIcon*, g_app_info_get_icon, (GAppInfo * appinfo), (appinfo))
QB_ON_DEMAND(const char*, g_app_info_get_name, (GAppInfo * appinfo), (appinfo))
QB_ON_DEMAND(gboolean, g_app_info_supports_files, (GAppInfo * appinfo), (appinfo))
QB_ON_DEMAND(gboolean, g_app_info_supports_uris, (GAppInfo * appinfo), (appinfo))
QB_ON_DEMAND(gboolean, g_app_info_launch_default_for_uri,
             (const char* uri, GAppLaunchContext* context, GError** error), (uri, context, error))
QB_ON_DEMAND(GDesktopAppInfo*, g_desktop_app_info_new_from_filename, (const char* filename), (filename))
QB_ON_DEMAND(GDesktopAppInfo*, g_desktop_app_info_new_from_keyfile, (GKeyFile * key_file), (key_file))
QB_ON_DEMAND(void, g_desktop_app_info_launch_action,
             (GDesktopAppInfo * info, const gchar* action_name, GAppLaunchContext* launch_context),
             (info, action_name, launch_context))
QB_ON_DEMAND(const char*, g_desktop_app_info_get_filename, (GDesktopAppInfo * info), (info))
QB_ON_DEMAND(const char*, g_desktop_app_info_get_startup_wm_class, (GDesktopAppInfo * info), (info))
QB_ON_DEMAND(gboolean, g_desktop_app_info_get_boolean, (GDesktopAppInfo * info, const char* key), (info, key))
QB_ON_DEMAND(gboolean, g_desktop_app_info_launch_uris_as_manager,
             (GDesktopAppInfo * appinfo, GList* uris, GAppLaunchContext* launch_context,
              GSpawnFlags spawn_flags, GSpawnChildSetupFunc user_setup, gpointer user_setup_data,
              GDesktopAppLaunchCallback pid_callback, gpointer pid_callback_data, GError** error),
             (appinfo, uris, launch_context, spawn_flags, user_setup, user_setup_data, pid_callback,
              pid_callback_data, error))
QB_ON_DEMAND(char*, g_file_get_path, (GFile * file), (file))
QB_ON_DEMAND(GFile*, g_file_icon_get_file, (GFileIcon * icon), (icon))
QB_ON_DEMAND(const gchar* const*, g_themed_icon_get_names, (GThemedIcon * icon), (icon))

// The session and system buses
QB_ON_DEMAND(GCancellable*, g_cancellable_new, (void), ())
QB_ON_DEMAND(GDBusConnection*, g_bus_get_sync, (GBusType bus_type, GCancellable* cancellable, GError** error),
             (bus_type, cancellable, error))
QB_ON_DEMAND(gboolean, g_dbus_is_name, (const gchar* string), (string))
QB_ON_DEMAND(gboolean, g_dbus_is_unique_name, (const gchar* string), (string))
QB_ON_DEMAND(void, g_cancellable_cancel, (GCancellable * cancellable), (cancellable))
QB_ON_DEMAND(gchar*, g_dbus_address_get_for_bus_sync,
             (GBusType bus_type, GCancellable* cancellable, GError** error), (bus_type, cancellable, error))
QB_ON_DEMAND(GVariant*, g_dbus_connection_call_sync,
             (GDBusConnection * connection, const gchar* bus_name, const gchar* object_path,
              const gchar* interface_name, const gchar* method_name, GVariant* parameters,
              const GVariantType* reply_type, GDBusCallFlags flags, gint timeout_msec,
              GCancellable* cancellable, GError** error),
             (connection, bus_name, object_path, interface_name, method_name, parameters, reply_type, flags,
              timeout_msec, cancellable, error))
QB_ON_DEMAND(gboolean, g_dbus_connection_close_sync,
             (GDBusConnection * connection, GCancellable* cancellable, GError** error),
             (connection, cancellable, error))
QB_ON_DEMAND(void, g_dbus_connection_new_for_address,
             (const gchar* address, GDBusConnectionFlags flags, GDBusAuthObserver* observer,
              GCancellable* cancellable, GAsyncReadyCallback callback, gpointer user_data),
             (address, flags, observer, cancellable, callback, user_data))
QB_ON_DEMAND(GDBusConnection*, g_dbus_connection_new_for_address_finish, (GAsyncResult * res, GError** error),
             (res, error))
QB_ON_DEMAND(gboolean, g_dbus_error_strip_remote_error, (GError * error), (error))
