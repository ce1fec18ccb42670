/*
 * Makes pictures whose pixels are drawn lazily. defer queues a Drawing that draws on its first
 * pixels() call. Once start() runs, a zero-interval single-shot timer draws the queue a slice at a
 * time and restarts itself while work remains. startAfterFirstPaint holds that start back until a
 * filtered paint of the given window. Drawn pixels pass through SharedPixels, so identical images
 * share one vector.
 */
#include "platform/qt/deferred_drawings.h"

#include <QCoreApplication>
#include <QEvent>
#include <QWidget>
#include <algorithm>
#include <string_view>
#include <unordered_map>

#include "platform/qt/units.h"

namespace qb {

using Pixels = std::shared_ptr<const std::vector<std::uint32_t>>;

// Many buttons show the same icon (every program without one of its own,
// every folder): the pixels drawn for them are kept once.
class DeferredDrawings::SharedPixels {
public:
  Pixels share(Pixels drawn) {
    if (!drawn) return drawn;
    // The key hashes the raw pixel bytes; images with equal keys are still compared in full below,
    // since different images may collide.
    const std::size_t key = std::hash<std::string_view>{}(std::string_view(
        reinterpret_cast<const char*>(drawn->data()), drawn->size() * sizeof(std::uint32_t)));
    const auto [first, last] = kept_.equal_range(key);
    for (auto it = first; it != last;) {
      if (Pixels kept = it->second.lock()) {
        if (*kept == *drawn) return kept;
        ++it;
      } else {
        // Entries are weak, so the cache never keeps pixels alive; entries whose pictures are all
        // gone are erased as they are met.
        it = kept_.erase(it);
      }
    }
    kept_.emplace(key, drawn);
    return drawn;
  }

private:
  std::unordered_multimap<std::size_t, std::weak_ptr<const std::vector<std::uint32_t>>> kept_;
};

class DeferredDrawings::Drawing final : public PictureDrawing {
public:
  Drawing(std::function<QImage()> draw, std::shared_ptr<SharedPixels> shared)
      : draw_(std::move(draw)), shared_(std::move(shared)) {}

  Pixels pixels() override {
    if (draw_) {
      pixels_ = shared_->share(pictureFromImage({}, draw_()).pixels);
      // Drawn once: dropping the function and the cache releases what they hold and makes drawn()
      // true.
      draw_ = nullptr;
      shared_ = nullptr;
    }
    return pixels_;
  }
  bool drawn() const { return !draw_; }

private:
  std::function<QImage()> draw_;
  std::shared_ptr<SharedPixels> shared_;
  Pixels pixels_;
};

DeferredDrawings::DeferredDrawings() : shared_(std::make_shared<SharedPixels>()) {
  idle_.setSingleShot(true);
  idle_.setInterval(0);
  // Each timeout draws for one slice and starts the timer again while pictures wait, so the event
  // loop runs in between.
  connect(&idle_, &QTimer::timeout, this, [this] {
    drawFor(kSlice);
    schedule();
  });
}

DeferredDrawings::~DeferredDrawings() {
  // While it still waits for the first paint, the filter is installed on the application and must
  // be removed.
  if (window_ && QCoreApplication::instance()) QCoreApplication::instance()->removeEventFilter(this);
}

Picture DeferredDrawings::defer(const std::string& source, int width, int height,
                                std::function<QImage()> draw) {
  auto drawing = std::make_shared<Drawing>(std::move(draw), shared_);
  // The queue holds only a weak reference: a picture dropped before it is drawn is skipped, never
  // drawn.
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
  // A second call, or a call after start(), changes nothing.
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
  // The paint itself always goes on.
  return false;
}

void DeferredDrawings::schedule() {
  if (started_ && !waiting_.empty() && !idle_.isActive()) idle_.start();
}

void DeferredDrawings::drawFor(std::chrono::microseconds budget) {
  const auto until = std::chrono::steady_clock::now() + budget;
  bool drewOne = false;
  // At least one picture is drawn even when the budget is already spent, so each slice makes
  // progress; gone or already drawn entries are skipped without counting.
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
