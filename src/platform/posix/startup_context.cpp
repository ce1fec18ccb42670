// A GLib launch context that asks for a startup notice of each process it
// starts, and what such a notice says of the application.

#include "platform/posix/startup_context.h"

#include <gio/gdesktopappinfo.h>
#include <unistd.h>

#include "platform/posix/start_support.h"

namespace qb {
namespace {

bool isUtf8(const std::string& text) {
  return g_utf8_validate(text.data(), static_cast<gssize>(text.size()), nullptr);
}

// A themed icon gives its first name, a file icon its local path (empty when its file has none),
// any other icon nothing.
std::string iconName(GIcon* icon) {
  if (icon == nullptr) return {};
  if (G_IS_THEMED_ICON(icon)) {
    const gchar* const* names = g_themed_icon_get_names(G_THEMED_ICON(icon));
    return names != nullptr && names[0] != nullptr ? names[0] : "";
  }
  if (G_IS_FILE_ICON(icon)) return takeText(g_file_get_path(g_file_icon_get_file(G_FILE_ICON(icon))));
  return {};
}

// The instance layout of the registered type: `parent` must come first so the cast in
// startupContext is valid. Both pointers are set by newStartupContext and must outlive the
// context.
struct StartupContext {
  GAppLaunchContext parent;
  StartupNotifier* notifier;
  std::uint64_t* count;
};

struct StartupContextClass {
  GAppLaunchContextClass parent;
};

StartupContext* startupContext(GAppLaunchContext* context) {
  return reinterpret_cast<StartupContext*>(context);
}

// Called by GLib before each launch: it takes the next ID, begins the notice with the
// application's fields and returns a newly allocated copy for GLib to free.
char* startupNotifyId(GAppLaunchContext* context, GAppInfo* info, GList*) {
  StartupContext* self = startupContext(context);
  const std::string id = nextStartupId(*self->notifier, *self->count);
  self->notifier->begin(id, startupFieldsOf(info));
  return g_strdup(id.c_str());
}

// GLib passes the ID this context gave the failed launch; without one there is no notice to
// cancel.
void launchFailed(GAppLaunchContext* context, const char* id) {
  if (id != nullptr) startupContext(context)->notifier->cancel(id);
}

void initClass(gpointer klass, gpointer) {
  GAppLaunchContextClass* contextClass = G_APP_LAUNCH_CONTEXT_CLASS(klass);
  contextClass->get_startup_notify_id = &startupNotifyId;
  contextClass->launch_failed = &launchFailed;
}

// Registered once, on the first call; with no instance init, both pointers stay null until
// newStartupContext sets them.
GType startupContextType() {
  static const GType type = g_type_register_static_simple(
      G_TYPE_APP_LAUNCH_CONTEXT, "QuillbayStartupContext", sizeof(StartupContextClass), &initClass,
      sizeof(StartupContext), nullptr, static_cast<GTypeFlags>(0));
  return type;
}

} // namespace

StartupFields startupFieldsOf(GAppInfo* info) {
  StartupFields fields;
  // Empty or non-UTF-8 values are skipped, so a null name becomes "" and is left out.
  const auto add = [&fields](const char* key, const std::string& value) {
    if (!value.empty() && isUtf8(value)) fields.emplace_back(key, value);
  };
  const char* name = g_app_info_get_name(info);
  add("NAME", name != nullptr ? name : "");
  const char* program = g_app_info_get_executable(info);
  // Only the last path part: "/usr/bin/gedit" gives "gedit".
  add("BIN", program != nullptr ? takeText(g_path_get_basename(program)) : "");
  add("ICON", iconName(g_app_info_get_icon(info)));
  if (G_IS_DESKTOP_APP_INFO(info)) {
    const char* windowClass = g_desktop_app_info_get_startup_wm_class(G_DESKTOP_APP_INFO(info));
    add("WMCLASS", windowClass != nullptr ? windowClass : "");
    const char* entry = g_desktop_app_info_get_filename(G_DESKTOP_APP_INFO(info));
    add("APPLICATION_ID", entry != nullptr ? entry : "");
  }
  return fields;
}

GAppLaunchContext* newStartupContext(StartupNotifier& notifier, std::uint64_t& count) {
  auto* context = static_cast<StartupContext*>(g_object_new(startupContextType(), nullptr));
  context->notifier = &notifier;
  context->count = &count;
  return &context->parent;
}

std::string nextStartupId(StartupNotifier& notifier, std::uint64_t& count) {
  // The count rises before use: pid 4321, count 6 and input time 0 give "quillbay-4321-7_TIME0",
  // and count is then 7.
  return "quillbay-" + std::to_string(getpid()) + '-' + std::to_string(++count) + "_TIME" +
         std::to_string(notifier.inputTime());
}

} // namespace qb
