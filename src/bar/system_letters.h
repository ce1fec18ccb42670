#pragma once
// The letters on the bar's three system buttons, which the tour's note on
// those buttons names too.

#include "platform/services.h"

namespace qb {

struct SystemLetters {
  const char* logoff;
  const char* shutdown;
  const char* restart;
};

inline constexpr SystemLetters kSystemLetters{
    // Translators: the caption of the small button that logs the user off at
    // once; a single letter (the first of the language's word for "Log Off").
    trLater("L"),
    // Translators: the caption of the small button that shuts the computer
    // down at once; a single letter (the first of the word for "Shut Down").
    trLater("S"),
    // Translators: the caption of the small button that restarts the computer
    // at once; a single letter (the first of the word for "Restart").
    trLater("R"),
};

} // namespace qb
