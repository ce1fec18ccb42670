#pragma once
// The launch context through which GLib asks for a startup notice of each
// process it starts.

#include <gio/gio.h>

#include <cstdint>
#include <string>

#include "platform/posix/startup_notice.h"

namespace qb {

// What the desktop shows for the application `info` while it starts: its
// name, program, icon, window class and desktop entry. Values that are not
// UTF-8 are left out.
StartupFields startupFieldsOf(GAppInfo* info);

// A launch context that gives each started process a notice of its own,
// with IDs unique to this process ("quillbay-<pid>-<count>_TIME<time>")
// counted in `count`, and cancels the notice of a start that fails. Free
// with g_object_unref.
GAppLaunchContext* newStartupContext(StartupNotifier& notifier, std::uint64_t& count);

// The next ID for a notice begun without GLib's asking.
std::string nextStartupId(StartupNotifier& notifier, std::uint64_t& count);

} // namespace qb
