#pragma once
// Small helpers shared by the Qt tests.

#include <QCoreApplication>
#include <QEventLoop>

#include "support/temp_folder.h"

namespace qb::testing {

using test::TempFolder;

// Runs the pending events, and those they post in turn.
inline void pumpEvents() {
  for (int i = 0; i < 5; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents);
}

} // namespace qb::testing
