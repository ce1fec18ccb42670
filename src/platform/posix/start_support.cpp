/*
 * Helpers shared by the POSIX start and shell code. They turn GLib errors into readable reasons,
 * free GLib-allocated text and errors through owning wrappers, split shell-style text into words,
 * check and absolutise paths, and open a URI with its default application. OwnedError receives a
 * GError through out(). Its reason() prefers the system message when a spawn failure maps to an
 * errno.
 */
#include "platform/posix/start_support.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "platform/paths.h"

namespace qb {

namespace {

// The errno behind each spawn failure that has one.
int spawnErrno(int code) {
  switch (code) {
  case G_SPAWN_ERROR_ACCES:
    return EACCES;
  case G_SPAWN_ERROR_PERM:
    return EPERM;
  case G_SPAWN_ERROR_TOO_BIG:
    return E2BIG;
  case G_SPAWN_ERROR_NOEXEC:
    return ENOEXEC;
  case G_SPAWN_ERROR_NAMETOOLONG:
    return ENAMETOOLONG;
  case G_SPAWN_ERROR_NOENT:
    return ENOENT;
  case G_SPAWN_ERROR_NOMEM:
    return ENOMEM;
  case G_SPAWN_ERROR_NOTDIR:
    return ENOTDIR;
  case G_SPAWN_ERROR_LOOP:
    return ELOOP;
  case G_SPAWN_ERROR_TXTBUSY:
    return ETXTBSY;
  case G_SPAWN_ERROR_IO:
    return EIO;
  case G_SPAWN_ERROR_NFILE:
    return ENFILE;
  case G_SPAWN_ERROR_MFILE:
    return EMFILE;
  case G_SPAWN_ERROR_INVAL:
    return EINVAL;
  case G_SPAWN_ERROR_ISDIR:
    return EISDIR;
  case G_SPAWN_ERROR_LIBBAD:
    return ELIBBAD;
  // Unlisted codes give 0, so reason() falls back to GLib's own message for them.
  default:
    return 0;
  }
}

} // namespace

std::string takeText(gchar* text) {
  // The owner frees the text on every return, including when the string copy throws; null gives an
  // empty string.
  const std::unique_ptr<gchar, GFreeDeleter> owned(text);
  return text ? std::string(text) : std::string();
}

OwnedError::~OwnedError() {
  if (error_) g_error_free(error_);
}

std::string OwnedError::reason() const {
  if (!error_) return {};
  if (error_->domain == G_SPAWN_ERROR) {
    // A spawn failure with a matching errno reads like any other system failure, for example
    // "Permission denied" for G_SPAWN_ERROR_ACCES.
    if (const int number = spawnErrno(error_->code); number != 0) return systemReason(number);
  }
  std::string message = error_->message ? error_->message : std::string();
  // The shell parser quotes the whole text after its reason; a command line
  // of thousands of files would make a message of as many lines.
  if (error_->domain == G_SHELL_ERROR) message = message.substr(0, message.find(" ("));
  return message;
}

std::string systemReason(int error) {
  return std::strerror(error);
}

bool isDirectory(const std::string& path) {
  struct stat info {};
  // An empty path is refused before stat is called.
  return !path.empty() && stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

std::string absolutePath(const std::string& path) {
  if (isAbsolutePath(path)) return path;
  std::error_code error;
  const std::filesystem::path made = std::filesystem::absolute(path, error);
  // If making the path absolute fails, for example when the current folder is gone, the relative
  // path comes back unchanged.
  return error ? path : made.string();
}

std::optional<std::vector<std::string>> splitWords(const std::string& text, std::string& reason) {
  std::vector<std::string> words;
  // Empty or blank text gives no words, rather than the parser's error for empty input.
  if (std::all_of(text.begin(), text.end(), [](char c) { return c == ' ' || c == '\t' || c == '\n'; }))
    return words;
  int count = 0;
  char** parsed = nullptr;
  OwnedError error;
  if (!g_shell_parse_argv(text.c_str(), &count, &parsed, error.out())) {
    reason = error.reason();
    return std::nullopt;
  }
  // Frees the string array and each of its strings, after the words have been copied out.
  const std::unique_ptr<char*, StrvDeleter> owned(parsed);
  for (int i = 0; i < count; ++i) words.emplace_back(parsed[i]);
  return words;
}

void leaveSession(gpointer) {
  setsid();
}

StartResult openUri(const std::string& uri) {
  OwnedError error;
  if (g_app_info_launch_default_for_uri(uri.c_str(), nullptr, error.out())) return StartResult::success();
  // When GLib fails without setting an error, EINVAL's message is given.
  return StartResult::failure(error ? error.reason() : systemReason(EINVAL));
}

} // namespace qb
