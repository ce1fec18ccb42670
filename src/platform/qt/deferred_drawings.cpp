#include "platform/qt/deferred_drawings.h"

#include <QCoreApplication>
#include <QEvent>
#include <QWidget>
#include <algorithm>

#include "platform/qt/units.h"

namespace qb {

class DeferredDrawings::Drawing final : public PictureDrawing {
public:
  explicit Drawing(std::function<QImage()> draw) : draw_(std::move(draw)) {}

  std::shared_ptr<const std::vector<std::uint32_t>> pixels() override {
    if (draw_) {
      pixels_ = pictureFromImage({}, draw_()).pixels;
      draw_ = nullptr;
    }
    return pixels_;
  }
  bool drawn() const { return !draw_; }

private:
  std::function<QImage()> draw_;
  std::shared_ptr<const std::vector<std::uint32_t>> pixels_;
};

DeferredDrawings::DeferredDrawings() {
  idle_.setSingleShot(true);
  idle_.setInterval(0);
  connect(&idle_, &QTimer::timeout, this, [this] {
    drawFor(kSlice);
    schedule();
  });
}

DeferredDrawings::~DeferredDrawings() {
  if (window_ && QCoreApplication::instance()) QCoreApplication::instance()->removeEventFilter(this);
}

Picture DeferredDrawings::defer(const std::string& source, int width, int height,
                                std::function<QImage()> draw) {
  auto drawing = std::make_shared<Drawing>(std::move(draw));
  waiting_.push_back(drawing);
  Picture picture;
  picture.source = source;
  picture.width = width;
  picture.height = height;
  picture.drawing = std::move(drawing);
  schedule();
  return picture;
}

void DeferredDrawings::startAfterFirstPaint(std::function<QWidget*()> window) {
  if (started_ || window_) return;
  window_ = std::move(window);
  QCoreApplication::instance()->installEventFilter(this);
}

void DeferredDrawings::start() {
  started_ = true;
  schedule();
}

bool DeferredDrawings::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Paint && window_ && watched == window_()) {
    QCoreApplication::instance()->removeEventFilter(this);
    window_ = nullptr;
    // After this paint has reached the screen.
    QTimer::singleShot(0, this, [this] { start(); });
  }
  return false;
}

void DeferredDrawings::schedule() {
  if (started_ && !waiting_.empty() && !idle_.isActive()) idle_.start();
}

void DeferredDrawings::drawFor(std::chrono::microseconds budget) {
  const auto until = std::chrono::steady_clock::now() + budget;
  bool drewOne = false;
  while (!waiting_.empty() && (!drewOne || std::chrono::steady_clock::now() < until)) {
    const std::shared_ptr<Drawing> drawing = waiting_.front().lock();
    waiting_.pop_front();
    // Gone with its button, or drawn already when it was shown.
    if (!drawing || drawing->drawn()) continue;
    drawing->pixels();
    drewOne = true;
  }
}

std::size_t DeferredDrawings::waiting() const {
  return static_cast<std::size_t>(std::count_if(waiting_.begin(), waiting_.end(), [](const auto& entry) {
    const std::shared_ptr<Drawing> drawing = entry.lock();
    return drawing && !drawing->drawn();
  }));
}

} // namespace qb
