#pragma once
// The moment a window is first on the screen.

#include <QObject>
#include <QWidget>
#include <functional>

namespace qb {

// Calls `then` once after the first paint of `window`, watching the
// application's events until then.
class FirstPaint final : public QObject {
public:
  FirstPaint(std::function<QWidget*()> window, std::function<void()> then);

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  std::function<QWidget*()> window_;
  std::function<void()> then_;
  bool done_ = false;
};

} // namespace qb
