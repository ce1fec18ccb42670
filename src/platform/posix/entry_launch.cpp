// Desktop entries started as the desktop starts them: GLib's launching fills
// the field codes, runs Terminal=true programs in the desktop's terminal and
// activates DBusActivatable applications (or, when the bus has no such
// service, runs their Exec line as the desktop does); a link entry opens its
// URL. An entry that cannot start says why. An entry's own actions start the
// same way.

#include <gio/gdesktopappinfo.h>
#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <memory>

#include "platform/posix/desktop_entry.h"
#include "platform/posix/shell.h"
#include "platform/posix/shortcut_reader.h"
#include "platform/posix/start_support.h"
#include "platform/posix/startup_context.h"
#include "platform/values.h"

namespace qb {
namespace {

constexpr const char* kGroup = G_KEY_FILE_DESKTOP_GROUP;

using KeyFile = std::unique_ptr<GKeyFile, KeyFileDeleter>;

std::string quoted(const std::string& text) {
  return "\u201C" + text + "\u201D";
}

bool installed(const std::string& program) {
  return !takeText(g_find_program_in_path(program.c_str())).empty();
}

// A key's text; a key that is there but unreadable (not UTF-8) gives its
// reason instead.
std::optional<std::string> readKey(GKeyFile* file, const char* key, std::string& reason) {
  if (!g_key_file_has_key(file, kGroup, key, nullptr)) return std::string();
  OwnedError error;
  std::string value = takeText(g_key_file_get_string(file, kGroup, key, error.out()));
  if (error) {
    reason = error.reason();
    return std::nullopt;
  }
  return value;
}

// Why an application entry cannot start before GLib is asked: the checks
// GLib makes without saying which one failed, and an Exec line it would
// not read (not UTF-8) that it would take for none.
std::string whyNotStartable(GKeyFile* file, const Catalog& catalog) {
  std::string reason;
  const std::optional<std::string> tryExec = readKey(file, "TryExec", reason);
  if (!tryExec) return reason;
  if (!tryExec->empty() && !installed(*tryExec))
    return withArguments(catalog.tr("The program %s that TryExec names is not installed"),
                         {quoted(*tryExec)});
  const std::optional<std::string> exec = readKey(file, "Exec", reason);
  if (!exec) return reason;
  if (exec->empty()) {
    if (g_key_file_get_boolean(file, kGroup, "DBusActivatable", nullptr)) return {};
    return catalog.tr("The desktop entry has no Exec line");
  }
  int count = 0;
  char** words = nullptr;
  OwnedError error;
  if (!g_shell_parse_argv(exec->c_str(), &count, &words, error.out())) return error.reason();
  const std::unique_ptr<char*, StrvDeleter> owned(words);
  if (!installed(words[0]))
    return withArguments(catalog.tr("The program %s is not installed"), {quoted(words[0])});
  return {};
}

constexpr int kBusTimeoutMilliseconds = 5000;

// The name an activatable entry is started under: its file name less
// ".desktop", when that is a bus name; else GLib does not use the bus.
std::string activationName(const std::string& entry) {
  std::string name = std::filesystem::path(entry).filename().string();
  constexpr std::string_view suffix = ".desktop";
  if (!name.ends_with(suffix)) return {};
  name.resize(name.size() - suffix.size());
  return g_dbus_is_name(name.c_str()) && !g_dbus_is_unique_name(name.c_str()) ? name : std::string();
}

// True when the session bus has a service of `name` running, or can start one.
bool busHasService(const std::string& name) {
  const std::unique_ptr<GDBusConnection, ObjectDeleter> bus(
      g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr));
  if (!bus) return false;
  const auto ask = [&](const char* method, GVariant* arguments) {
    return g_dbus_connection_call_sync(bus.get(), "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                       "org.freedesktop.DBus", method, arguments, nullptr,
                                       G_DBUS_CALL_FLAGS_NONE, kBusTimeoutMilliseconds, nullptr, nullptr);
  };
  if (GVariant* owned = ask("NameHasOwner", g_variant_new("(s)", name.c_str()))) {
    gboolean has = FALSE;
    g_variant_get(owned, "(b)", &has);
    g_variant_unref(owned);
    if (has) return true;
  }
  GVariant* names = ask("ListActivatableNames", nullptr);
  if (names == nullptr) return false;
  GVariantIter* iter = nullptr;
  g_variant_get(names, "(as)", &iter);
  bool found = false;
  for (const gchar* each = nullptr; !found && g_variant_iter_next(iter, "&s", &each);) found = name == each;
  g_variant_iter_free(iter);
  g_variant_unref(names);
  return found;
}

StartResult openLink(GKeyFile* file, bool withFiles, const Catalog& catalog) {
  if (withFiles) return StartResult::failure(catalog.tr("A link opens its address and takes no files"));
  std::string reason;
  const std::optional<std::string> url = readKey(file, "URL", reason);
  if (!url) return StartResult::failure(reason);
  if (url->empty()) return StartResult::failure(catalog.tr("The link has no URL"));
  // A plain absolute path stands for the file it names.
  if (!takeText(g_uri_parse_scheme(url->c_str())).empty()) return openUri(*url);
  OwnedError error;
  const std::string uri = takeText(g_filename_to_uri(url->c_str(), nullptr, error.out()));
  return uri.empty() ? StartResult::failure(error.reason()) : openUri(uri);
}

// Each word as the file URI GLib's launching takes.
std::optional<std::vector<std::string>> fileUris(const std::vector<std::string>& words, std::string& reason) {
  std::vector<std::string> uris;
  for (const std::string& word : words) {
    OwnedError error;
    std::string uri = takeText(g_filename_to_uri(absolutePath(word).c_str(), nullptr, error.out()));
    if (uri.empty()) {
      reason = error.reason();
      return std::nullopt;
    }
    uris.push_back(std::move(uri));
  }
  return uris;
}

// The entry as GLib starts it. An activatable one whose service the bus does
// not have would start nothing and say nothing: it runs its Exec line
// instead, as the desktop does, or says what is missing.
StartResult entryInfo(const std::string& entry, GKeyFile* file,
                      std::unique_ptr<GDesktopAppInfo, ObjectDeleter>& info, const Catalog& catalog) {
  const std::string name = activationName(entry);
  if (g_key_file_get_boolean(file, kGroup, "DBusActivatable", nullptr) && !name.empty() &&
      !busHasService(name)) {
    std::string reason;
    const std::optional<std::string> exec = readKey(file, "Exec", reason);
    if (!exec || exec->empty())
      return StartResult::failure(withArguments(
          catalog.tr("The application starts over D-Bus, and no service %s is installed"), {quoted(name)}));
    g_key_file_remove_key(file, kGroup, "DBusActivatable", nullptr);
    info.reset(g_desktop_app_info_new_from_keyfile(file));
  } else {
    info.reset(g_desktop_app_info_new_from_filename(entry.c_str()));
  }
  if (!info) return StartResult::failure(catalog.tr("The desktop entry cannot be started"));
  return StartResult::success();
}

void reapWhenEnded(GDesktopAppInfo*, GPid child, gpointer) {
  g_child_watch_add(
      child, [](GPid, gint, gpointer) {}, nullptr);
}

StartResult launchApplication(const std::string& entry, GKeyFile* file, const std::vector<std::string>& uris,
                              StartupNotifier* notifier, std::uint64_t& count, const Catalog& catalog) {
  std::unique_ptr<GDesktopAppInfo, ObjectDeleter> info;
  if (const StartResult made = entryInfo(entry, file, info, catalog); !made.started) return made;
  // A program whose Exec line takes no files would start empty, as if the
  // drop had not happened; one started over the bus is handed them there.
  GAppInfo* app = G_APP_INFO(info.get());
  if (!uris.empty() && !g_app_info_supports_uris(app) && !g_app_info_supports_files(app) &&
      !g_desktop_app_info_get_boolean(info.get(), "DBusActivatable"))
    return StartResult::failure(
        catalog.tr("The program takes no files: start it with a click, then open them from inside it"));
  std::unique_ptr<GAppLaunchContext, ObjectDeleter> context;
  if (notifier != nullptr) context.reset(newStartupContext(*notifier, count));
  // GLib asks for notices only of entries that take part themselves; the
  // desktop ends the notice of a StartupWMClass entry when its window shows.
  std::string windowNotice;
  if (notifier != nullptr && !g_desktop_app_info_get_boolean(info.get(), "StartupNotify") &&
      g_desktop_app_info_get_startup_wm_class(info.get()) != nullptr) {
    windowNotice = nextStartupId(*notifier, count);
    notifier->begin(windowNotice, startupFieldsOf(G_APP_INFO(info.get())));
  }
  GList* list = nullptr;
  for (auto it = uris.rbegin(); it != uris.rend(); ++it)
    list = g_list_prepend(list, const_cast<char*>(it->c_str()));
  OwnedError error;
  // GLib always forks for an entry (it sets the entry's own variables in the
  // child); without a helper process in between it forks once, not twice,
  // and the bar's event loop reaps the program.
  const bool started = g_desktop_app_info_launch_uris_as_manager(
      info.get(), list, context.get(),
      static_cast<GSpawnFlags>(G_SPAWN_SEARCH_PATH | G_SPAWN_STDIN_FROM_DEV_NULL | G_SPAWN_DO_NOT_REAP_CHILD),
      &leaveSession, nullptr, &reapWhenEnded, nullptr, error.out());
  g_list_free(list);
  if (!started && !windowNotice.empty()) notifier->cancel(windowNotice);
  return started ? StartResult::success() : StartResult::failure(error.reason());
}

// Why the action `group` cannot start: GLib's launching of an action
// reports nothing, so what it would fail on is found out first.
std::string whyActionNotStartable(GKeyFile* file, const std::string& group, const Catalog& catalog) {
  if (!g_key_file_has_group(file, group.c_str())) return catalog.tr("The desktop entry has no such action");
  const std::string exec = takeText(g_key_file_get_string(file, group.c_str(), "Exec", nullptr));
  if (exec.empty()) {
    if (g_key_file_get_boolean(file, kGroup, "DBusActivatable", nullptr)) return {};
    return catalog.tr("The action has no Exec line");
  }
  int count = 0;
  char** words = nullptr;
  OwnedError error;
  if (!g_shell_parse_argv(exec.c_str(), &count, &words, error.out())) return error.reason();
  const std::unique_ptr<char*, StrvDeleter> owned(words);
  if (!installed(words[0]))
    return withArguments(catalog.tr("The program %s is not installed"), {quoted(words[0])});
  return {};
}

} // namespace

StartResult PosixShell::startEntryAction(const std::string& entry, const std::string& action) {
  const std::optional<std::string> bytes = readSmallFile(entry, kMaxDesktopEntrySize);
  if (!bytes) return StartResult::failure(systemReason(ENOENT));
  const KeyFile file(g_key_file_new());
  OwnedError error;
  if (!g_key_file_load_from_data(file.get(), bytes->c_str(), bytes->size(), G_KEY_FILE_NONE, error.out()))
    return StartResult::failure(error.reason());
  if (const std::string why = whyActionNotStartable(file.get(), "Desktop Action " + action, *catalog_);
      !why.empty())
    return StartResult::failure(why);
  const std::unique_ptr<GDesktopAppInfo, ObjectDeleter> info(
      g_desktop_app_info_new_from_filename(entry.c_str()));
  if (!info) return StartResult::failure(catalog_->tr("The desktop entry cannot be started"));
  std::unique_ptr<GAppLaunchContext, ObjectDeleter> context;
  if (startupNotifier_ != nullptr) context.reset(newStartupContext(*startupNotifier_, startupCount_));
  g_desktop_app_info_launch_action(info.get(), action.c_str(), context.get());
  return StartResult::success();
}

StartResult PosixShell::startEntry(const std::string& entry, const std::string& arguments) {
  std::string reason;
  const std::optional<std::vector<std::string>> words = splitWords(arguments, reason);
  if (!words) return StartResult::failure(reason);

  struct stat status {};
  if (stat(entry.c_str(), &status) != 0) return StartResult::failure(systemReason(errno));
  const std::optional<std::string> bytes = readSmallFile(entry, kMaxDesktopEntrySize);
  if (!bytes) return StartResult::failure(systemReason(S_ISDIR(status.st_mode) ? EISDIR : EFBIG));
  const KeyFile file(g_key_file_new());
  OwnedError error;
  if (!g_key_file_load_from_data(file.get(), bytes->c_str(), bytes->size(), G_KEY_FILE_NONE, error.out()))
    return StartResult::failure(error.reason());
  if (!g_key_file_has_group(file.get(), kGroup))
    return StartResult::failure(
        catalog_->tr("The file is not a desktop entry: it has no [Desktop Entry] group"));
  const std::optional<std::string> type = readKey(file.get(), "Type", reason);
  if (!type) return StartResult::failure(reason);
  if (type->empty()) return StartResult::failure(catalog_->tr("The desktop entry has no Type"));
  if (*type == "Link") return openLink(file.get(), !words->empty(), *catalog_);
  if (*type != "Application")
    return StartResult::failure(
        withArguments(catalog_->tr("A desktop entry of type %s cannot be started"), {quoted(*type)}));
  if (const std::string why = whyNotStartable(file.get(), *catalog_); !why.empty())
    return StartResult::failure(why);

  const std::optional<std::vector<std::string>> uris = fileUris(*words, reason);
  if (!uris) return StartResult::failure(reason);
  return launchApplication(entry, file.get(), *uris, startupNotifier_, startupCount_, *catalog_);
}

} // namespace qb
