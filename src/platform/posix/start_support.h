#pragma once
// What starting programs, desktop entries and documents share: GLib's owned
// values, reasons in the system's words, shell words and detached spawning.

#include <gio/gio.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/services.h"

namespace qb {

struct GFreeDeleter {
  void operator()(void* memory) const { g_free(memory); }
};
struct StrvDeleter {
  void operator()(char** strings) const { g_strfreev(strings); }
};
struct ObjectDeleter {
  void operator()(void* object) const { g_object_unref(object); }
};
struct KeyFileDeleter {
  void operator()(GKeyFile* file) const { g_key_file_free(file); }
};

// A GLib text, freed here; empty for null.
std::string takeText(gchar* text);

// A GError for the calls that report one, freed on every way out.
class OwnedError {
public:
  OwnedError() = default;
  ~OwnedError();
  OwnedError(const OwnedError&) = delete;
  OwnedError& operator=(const OwnedError&) = delete;
  GError** out() { return &error_; }
  explicit operator bool() const { return error_ != nullptr; }
  // The reason as the user reads it: an error of a spawn as the system's own
  // text for its cause ("Permission denied"), any other as GLib words it.
  std::string reason() const;

private:
  GError* error_ = nullptr;
};

// The system's text for an errno value ("No such file or directory").
std::string systemReason(int error);

// True for an existing folder, or a link to one; false for an empty path.
bool isDirectory(const std::string& path);

// A path made absolute against the current folder.
std::string absolutePath(const std::string& path);

// Shell words of an argument text: none for blanks only; the parser's
// reason when the text cannot be read as words (an open quote).
std::optional<std::vector<std::string>> splitWords(const std::string& text, std::string& reason);

// Run in each started child: it leaves the bar's session, so a signal sent
// to the bar's terminal or process group never reaches what it started.
void leaveSession(gpointer);

// Opens a URI with the desktop's handler for it.
StartResult openUri(const std::string& uri);

} // namespace qb
