#pragma once
// Pictures whose pixels are drawn when they are first shown, or in the event
// loop's idle time, a short slice at a time, once the main window is on the
// screen. A bar of 200 buttons then shows its first page as soon as an empty
// bar shows, and the icons of other pages and sections are ready before the
// user gets to them; one that is not yet is drawn when it is painted.
// Pictures drawn alike share one copy of their pixels.

#include <QImage>
#include <QObject>
#include <QTimer>
#include <chrono>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <string>

#include "platform/forms.h"

class QWidget;

namespace qb {

class DeferredDrawings final : public QObject {
public:
  // Idle time is spent in slices of this length, so that input waits no
  // longer than that.
  static constexpr std::chrono::milliseconds kSlice{4};

  DeferredDrawings();
  ~DeferredDrawings() override;

  // A picture of `source`, `width` x `height` pixels, that `draw` makes when
  // it is first wanted. `draw` must give an image of that size.
  Picture defer(const std::string& source, int width, int height, std::function<QImage()> draw);

  // Idle drawing starts once `window()` has painted for the first time.
  void startAfterFirstPaint(std::function<QWidget*()> window);
  // Idle drawing starts now.
  void start();

  // Draws waiting pictures for up to `budget`, at least one.
  void drawFor(std::chrono::microseconds budget);
  // Pictures not drawn yet.
  std::size_t waiting() const;

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  class Drawing;
  class SharedPixels;
  void schedule();

  std::shared_ptr<SharedPixels> shared_;
  std::deque<std::weak_ptr<Drawing>> waiting_;
  QTimer idle_;
  bool started_ = false;
  std::function<QWidget*()> window_;
};

} // namespace qb
