#pragma once

#include <windows.h>

namespace qb {

// Where a window that no one sees stands: a hidden top-level window hears
// what the system tells every top-level window (the taskbar made again,
// drives that come and go); a message-only window hears only what is sent
// to it.
enum class NoticeWindowKind { topLevel, messageOnly };

// A window of the program's own, never shown and never in the taskbar, made
// to take the system's notices: `procedure` finds `owner` in the window's
// user data. Null when the window cannot be made.
HWND makeNoticeWindow(const wchar_t* className, WNDPROC procedure, void* owner, NoticeWindowKind kind);

} // namespace qb
