#include "platform/qt/fontconfig_setup.h"

#include <fontconfig/fontconfig.h>
#include <malloc.h>

namespace qb {

// Safe beside the toolkit's own first lookup: of two set-ups made at once,
// fontconfig keeps one and frees the other.
FontconfigSetup::FontconfigSetup()
    : thread_([] {
        FcInit();
        // What the set-up freed goes back to the system: this thread's own
        // allocation arena would keep it otherwise.
        malloc_trim(0);
      }) {}

FontconfigSetup::~FontconfigSetup() {
  thread_.join();
}

} // namespace qb
