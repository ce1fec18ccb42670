#pragma once
// The few texts that name things of the host system: on Windows the bar
// speaks of Windows and shortcuts, on Linux of the computer, logging off and
// menu entries, as the desktop does.

#include "platform/services.h"

namespace qb {

struct HostWords {
  const char* shutdownTip;
  const char* logoffTip;
  // A drop that brings no files (a text): on the bar's background, and on a
  // section button.
  const char* backgroundNoFiles;
  const char* sectionNoFiles;
};

inline constexpr HostWords kWindowsWords{
    trLater("Force Shutdown Windows"),
    trLater("Logoff from Network"),
    trLater("You must create a shortcut for this item first, then drop it onto "
            "Quillbay.  You can delete the shortcut when you're done."),
    trLater("Can't directly add that type of object...  try creating a shortcut for "
            "it first, then dropping that onto the Quillbay!"),
};

inline constexpr HostWords kLinuxWords{
    trLater("Force Shut Down Computer"),
    trLater("Log Off"),
    trLater("Only files, folders and menu entries become buttons: drop a file or a menu entry here instead."),
    trLater("Only files, folders and menu entries become buttons: drop a file or a menu entry on the section "
            "button instead."),
};

#ifdef _WIN32
inline constexpr const HostWords& kHostWords = kWindowsWords;
#else
inline constexpr const HostWords& kHostWords = kLinuxWords;
#endif

} // namespace qb
