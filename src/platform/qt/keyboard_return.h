#pragma once
// Giving the keyboard back when the bar goes out of sight. A bar that rolls
// up or hides must not keep the input focus: keys typed then would start its
// buttons unseen. On X11 it goes back to the window that was active before
// the bar last took it, else to the desktop (the root window).

#include <QAbstractNativeEventFilter>
#include <cstdint>

class QWidget;

namespace qb {

class KeyboardReturn final : public QAbstractNativeEventFilter {
public:
  // Follows the window manager's active window from now on (X11 only).
  KeyboardReturn();
  ~KeyboardReturn() override;
  KeyboardReturn(const KeyboardReturn&) = delete;
  KeyboardReturn& operator=(const KeyboardReturn&) = delete;

  // Before the program activates one of its windows for the user: the
  // window with the keyboard now is the one to give it back to.
  void rememberCurrentOwner();
  // When `window` holds the keyboard (or held it and was hidden), hands it
  // to the remembered window, or to the desktop when that has gone.
  void giveBack(QWidget& window);

  bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

private:
  // Remembers `owner` unless it is none or one of the program's own windows.
  void remember(std::uint32_t owner);

  bool x11_ = false;
  std::uint32_t root_ = 0;
  std::uint32_t activeWindowAtom_ = 0;
  std::uint32_t previousOwner_ = 0;
};

} // namespace qb
