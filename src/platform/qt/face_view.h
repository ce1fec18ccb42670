#pragma once
// The view the Qt face keeps of a form's window, shared by its files: the
// window and its frame, the echoes of the program's own moves and resizes,
// and the router that hands every watched event to the face.

#include <QLabel>
#include <QMargins>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QSize>
#include <QWidget>
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "platform/qt/face.h"
#include "platform/qt/placed_window_kind.h"
#include "platform/qt/quiet_visibility.h"

namespace qb {

using SteadyClock = std::chrono::steady_clock;
// Window-system echoes of our own moves and resizes arrive within this time.
constexpr auto kEchoLifetime = std::chrono::milliseconds(1500);

template <class T> class Echoes {
public:
  void expect(const T& value) {
    prune();
    items_.push_back({value, SteadyClock::now()});
  }
  bool matches(const T& value) {
    prune();
    return std::any_of(items_.begin(), items_.end(), [&](const auto& item) { return item.first == value; });
  }

private:
  void prune() {
    const auto now = SteadyClock::now();
    items_.erase(std::remove_if(items_.begin(), items_.end(),
                                [&](const auto& item) { return now - item.second > kEchoLifetime; }),
                 items_.end());
  }
  std::vector<std::pair<T, SteadyClock::time_point>> items_;
};

class QtFace::Router : public QObject {
public:
  explicit Router(QtFace& face) : face_(face) {}
  bool eventFilter(QObject* watched, QEvent* event) override { return face_.filter(watched, event); }

private:
  QtFace& face_;
};

// Hands the application's input to the face while a control is dragged.
class QtFace::DragWatch : public QObject {
public:
  DragWatch(QtFace& face, QObject* parent) : QObject(parent), face_(face) {}
  bool eventFilter(QObject* watched, QEvent* event) override {
    return face_.controlDragInput(watched, event);
  }

private:
  QtFace& face_;
};

// A control dragged in automatic drag mode, as the platform's control drags
// go: inside the control's own window, from the press on it to the release.
struct QtFace::ControlDrag {
  ControlDrag() = default;
  ControlDrag(const ControlDrag&) = delete;
  ControlDrag& operator=(const ControlDrag&) = delete;
  // Takes the image and the cursor away and stops watching the input.
  ~ControlDrag();

  Form* form = nullptr;
  Control* source = nullptr;
  QPointer<QWidget> window;
  QPointer<QWidget> sourceWidget;
  // Where the press was, on the screen and inside the control.
  QPointF pressedAt;
  QPoint hotSpot;
  QPointF pointer;
  // The widget under the pointer whose handlers take control drags.
  QPointer<QWidget> target;
  // The control's image, shown once the pointer has moved a few pixels.
  QPointer<QWidget> image;
  bool cursorSet = false;
  QPointer<DragWatch> watch;
};

struct QtFace::FormView {
  Form* form = nullptr;
  QPointer<QWidget> window;
  std::vector<Control*> controls;
  // Frame around the inside, known once a window manager has framed it.
  QMargins margins;
  std::uint64_t generation = 0;
  // Inside placeWindow: its own resize and move events are no user's.
  bool applying = false;
  Echoes<QSize> sizes;
  Echoes<QPoint> positions;
  // Placed by the program alone while the form's rectangle is not wholly on
  // the screens: drawn without a frame and marked a dock, which window
  // managers leave where it is put, where they pull other windows back on
  // the screen; the shade puts the bar there on purpose.
  bool placedExactly = false;
  // Back from exact placement, until the window manager has framed it again.
  bool reframing = false;
  PlacedWindowKind kind;
  // The flags last asked for.
  std::optional<Qt::WindowFlags> flags;
  // When the program last moved or mapped the window: until the window
  // system's answers have come, a position it reports is its own, not a
  // move by the user.
  SteadyClock::time_point placedAt{};
  // Showing the form raised its Form_Activate; the window system's answer
  // to that activation, until then, raises none.
  std::optional<SteadyClock::time_point> shownActivationUntil;
  // The form's hint, made when it first has one, and whether it is due.
  QPointer<QLabel> hint;
  bool hintPending = false;
  // The form's note, made when it first has one.
  QPointer<QLabel> note;
  // Shows and hides of controls waiting for the end of a re-arrangement.
  std::vector<VisibilityChange> waitingVisibility;
};

} // namespace qb
