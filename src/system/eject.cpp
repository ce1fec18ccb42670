// Disk eject: the eject button shows one ejectable drive; a right press
// moves to the next, any other press ejects it. The system buttons eject
// every drive that holds a medium.

#include "bar/form1.h"
#include "platform/values.h"
#include "settings/module1.h"

namespace qb {

namespace {

constexpr int kRightButton = 2;
// How long a drive may take to report its medium before it is skipped.
constexpr std::int64_t kDiskReadyMilliseconds = 2000;

// The drive letter of an EjectDrives entry, upper case; 0 for an empty entry.
char driveLetter(const std::string& entry) {
  const std::string first = toUpperAscii(firstChars(entry, 1));
  return first.empty() ? '\0' : first[0];
}

// The external Eject takes the drive number (A = 1) and the letter's code.
void ejectDrive(Module1& m, char letter) {
  m.platform.ejector.eject(letter - 'A' + 1, letter);
}

} // namespace

void Form1::registerEjectHandlers() {
  on("MinBut_MouseDown", HandlerShape::Mouse, false,
     [this](const EventArgs& a) { MinBut_MouseDown(a.button, a.shift, a.x, a.y); });
}

void Form1::MinBut_MouseDown(int Button, int, double, double) {
  hider().SetFocus();
  // Without an ejectable drive the button has nothing to show or eject.
  if (m.EjectDriveCount <= 0) return;
  if (Button == kRightButton) {
    ++m.EjectIndex;
    if (m.EjectIndex >= m.EjectDriveCount || m.EjectIndex < 0) m.EjectIndex = 0;
    MinBut().setCaption(m.EjectDrives[static_cast<std::size_t>(m.EjectIndex)]);
    return;
  }
  if (m.EjectIndex < 0 || m.EjectIndex >= static_cast<int>(m.EjectDrives.size())) return;
  if (const char letter = driveLetter(m.EjectDrives[static_cast<std::size_t>(m.EjectIndex)]))
    ejectDrive(m, letter);
}

void Module1::EjectAllDrives() {
  for (int k = 0; k < EjectDriveCount && k < static_cast<int>(EjectDrives.size()); ++k) {
    const char letter = driveLetter(EjectDrives[static_cast<std::size_t>(k)]);
    if (!letter) continue;
    const std::string root = std::string(1, letter) + ":\\";
    // A busy wait, as the drive is asked again at once; the clock never wraps.
    const std::int64_t deadline = platform.clock.monotonicMilliseconds() + kDiskReadyMilliseconds;
    std::uint64_t size = 0;
    while (platform.clock.monotonicMilliseconds() <= deadline && size < 1)
      size = platform.drives.totalBytes(root);
    if (size > 0) ejectDrive(*this, letter);
  }
}

} // namespace qb
