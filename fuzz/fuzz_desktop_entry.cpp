// Any bytes may arrive as a .desktop file. Besides not misbehaving, the
// reader must return whole UTF-8 text without NULs, and arguments only with
// a program to pass them to.

#include <glib.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/posix/desktop_entry.h"

namespace {

bool isCleanText(const std::string& text) {
  return text.find('\0') == std::string::npos &&
         g_utf8_validate(text.data(), static_cast<gssize>(text.size()), nullptr);
}

// A GLib warning or critical means the reader misused GLib: abort, so that
// the fuzzer keeps the input.
GLogWriterOutput abortOnWarnings(GLogLevelFlags level, const GLogField* fields, gsize count, gpointer data) {
  const GLogWriterOutput written = g_log_writer_default(level, fields, count, data);
  if (level & (G_LOG_LEVEL_ERROR | G_LOG_LEVEL_CRITICAL | G_LOG_LEVEL_WARNING)) std::abort();
  return written;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  g_log_set_writer_func(abortOnWarnings, nullptr, nullptr);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const qb::ShortcutInfo info = qb::readDesktopEntry(bytes, "de_DE");
  for (const std::string* field :
       {&info.target, &info.arguments, &info.name, &info.icon, &info.workingFolder}) {
    if (!isCleanText(*field)) __builtin_trap();
  }
  if (!info.arguments.empty() && info.target.empty()) __builtin_trap();
  return 0;
}
