#pragma once
// Answers the modal dialogs and pop-up menus that open next, one step per
// window, in order, from inside their own event loops.

#include <QApplication>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <vector>

namespace qb::testing {

class Answers {
public:
  explicit Answers(std::vector<std::function<void(QWidget*)>> steps) : steps_(std::move(steps)) {
    QObject::connect(&poll_, &QTimer::timeout, [this] { answer(); });
    poll_.start(10);
  }
  bool done() const { return next_ == steps_.size(); }

private:
  void answer() {
    QWidget* shown = QApplication::activePopupWidget();
    if (!shown) shown = QApplication::activeModalWidget();
    if (!shown || shown == last_ || next_ >= steps_.size()) return;
    last_ = shown;
    steps_[next_++](shown);
  }

  std::vector<std::function<void(QWidget*)>> steps_;
  std::size_t next_ = 0;
  // Guarded: the next window may be made where the last one stood.
  QPointer<QWidget> last_;
  QTimer poll_;
};

} // namespace qb::testing
