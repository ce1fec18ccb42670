// Disk eject: the eject button shows one ejectable drive; a right press
// moves to the next, any other press ejects it. The system buttons eject
// every drive that holds a medium. The drive list is taken again at each
// use, and when the face tells of a drive plugged in or pulled out, so that
// the button follows the drives by itself.

#include "bar/form1.h"
#include "platform/values.h"
#include "settings/module1.h"

namespace qb {

namespace {

constexpr int kRightButton = 2;
// How long a drive may take to report its medium before it is skipped.
constexpr std::int64_t kDiskReadyMilliseconds = 2000;
// How long a drive's type may stay unknown before it is left out.
constexpr std::int64_t kDriveTypeRetryMilliseconds = 15000;

// The drive letter of an EjectDrives entry, upper case; 0 for an empty entry.
char driveLetter(const std::string& entry) {
  const std::string first = toUpperAscii(firstChars(entry, 1));
  return first.empty() ? '\0' : first[0];
}

constexpr const char* kEjectTip = trLater("Right-click to change drive, left click to eject that drive");
// Without a drive the button is blank and disabled: the tooltip says why.
// A drive plugged in enables it by itself.
constexpr const char* kNoDriveTip = trLater("No drive to eject: plug one in and it shows here.");

std::string refusalText(const Module1& m, char letter, const std::string& reason) {
  // Translators: %1$s is the drive's letter, %2$s why it could not be ejected.
  return withArguments(m.tr("The drive %1$s: could not be ejected: %2$s"), {std::string(1, letter), reason});
}

// The external Eject takes the drive number (A = 1) and the letter's code.
// What it could not do, the user is told: a drive still mounted or in use
// must not be pulled out.
std::string ejectDrive(Module1& m, char letter) {
  const ServiceResult result = m.platform.ejector.eject(letter - 'A' + 1, letter);
  return result.refused ? refusalText(m, letter, result.reason) : std::string();
}

} // namespace

void Module1::EjectRefusedLate(char letter, const std::string& reason) {
  platform.dialogs.messageBox(refusalText(*this, letter, reason), MessageStyle::Ok, AppTitle);
}

void Module1::ScanEjectDrives(bool waitForUnknownTypes) {
  // At start-up a drive whose type is not known yet is asked again for up
  // to 15 seconds, on a clock that never wraps.
  Control& driveList = form1().Drive1();
  driveList.setList(platform.drives.list());
  EjectDrives.fill({});
  EjectDriveCount = 0;
  for (const std::string& entry : driveList.List()) {
    const std::string root = toLowerAscii(firstChars(entry, 2)) + "\\";
    const std::int64_t firstAttempt = platform.clock.monotonicMilliseconds();
    int type = platform.drives.driveType(root);
    while (waitForUnknownTypes && type < DriveRemovable &&
           platform.clock.monotonicMilliseconds() - firstAttempt < kDriveTypeRetryMilliseconds)
      type = platform.drives.driveType(root);
    const std::string letter = toLowerAscii(firstChars(entry, 1));
    const char* kind = type == DriveRemovable ? ": disk" : type == DriveCdRom ? ": cd" : nullptr;
    if (kind && EjectDriveCount < static_cast<int>(EjectDrives.size()))
      EjectDrives[static_cast<std::size_t>(EjectDriveCount++)] = letter + kind;
  }
}

bool Module1::RefreshEjectDrives(bool waitForUnknownTypes) {
  const bool valid = EjectIndex >= 0 && EjectIndex < EjectDriveCount;
  const char shown = valid ? driveLetter(EjectDrives[static_cast<std::size_t>(EjectIndex)]) : '\0';
  ScanEjectDrives(waitForUnknownTypes);
  EjectIndex = 0;
  bool stays = false;
  for (int i = 0; i < EjectDriveCount; ++i) {
    if (shown && driveLetter(EjectDrives[static_cast<std::size_t>(i)]) == shown) {
      EjectIndex = static_cast<std::int16_t>(i);
      stays = true;
      break;
    }
  }
  Control& button = form1().MinBut();
  const std::string& caption = EjectDrives[static_cast<std::size_t>(EjectIndex)];
  if (button.Caption() != caption) button.setCaption(caption);
  button.setToolTipText(tr(EjectDriveCount > 0 ? kEjectTip : kNoDriveTip));
  // Rolled up to the top, the bar keeps it disabled until it comes back.
  const bool rolledUp = WindowShade != 0 && WindowShadeMode == 0;
  button.setEnabled(EjectDriveCount > 0 && !rolledUp);
  return stays;
}

void Form1::registerEjectHandlers() {
  on("MinBut_MouseDown", HandlerShape::Mouse, false,
     [this](const EventArgs& a) { MinBut_MouseDown(a.button, a.shift, a.x, a.y); });
}

void Form1::MinBut_MouseDown(int Button, int, double, double) {
  hider().SetFocus();
  const bool shownStays = m.RefreshEjectDrives();
  // Without an ejectable drive the button has nothing to show or eject.
  if (m.EjectDriveCount <= 0) return;
  if (Button == kRightButton) {
    // When the drive shown is gone, the one now shown is the next.
    if (shownStays) ++m.EjectIndex;
    if (m.EjectIndex >= m.EjectDriveCount || m.EjectIndex < 0) m.EjectIndex = 0;
    MinBut().setCaption(m.EjectDrives[static_cast<std::size_t>(m.EjectIndex)]);
    return;
  }
  // The drive the user saw is gone: the button now names another, which
  // the user has not asked to eject.
  if (!shownStays) return;
  const char letter = driveLetter(m.EjectDrives[static_cast<std::size_t>(m.EjectIndex)]);
  if (!letter) return;
  const std::string refusal = ejectDrive(m, letter);
  if (!refusal.empty()) m.platform.dialogs.messageBox(refusal, MessageStyle::Ok, m.AppTitle);
}

void Module1::EjectAllDrives() {
  RefreshEjectDrives();
  std::string refusals;
  for (int k = 0; k < EjectDriveCount && k < static_cast<int>(EjectDrives.size()); ++k) {
    const char letter = driveLetter(EjectDrives[static_cast<std::size_t>(k)]);
    if (!letter) continue;
    const std::string root = std::string(1, letter) + ":\\";
    // A busy wait, as the drive is asked again at once; the clock never wraps.
    const std::int64_t deadline = platform.clock.monotonicMilliseconds() + kDiskReadyMilliseconds;
    std::uint64_t size = 0;
    while (platform.clock.monotonicMilliseconds() <= deadline && size < 1)
      size = platform.drives.totalBytes(root);
    if (size < 1) continue;
    const std::string refusal = ejectDrive(*this, letter);
    if (refusal.empty()) continue;
    if (!refusals.empty()) refusals += "\n";
    refusals += refusal;
  }
  // One message for all the drives that stay.
  if (!refusals.empty()) platform.dialogs.messageBox(refusals, MessageStyle::Ok, AppTitle);
}

} // namespace qb
