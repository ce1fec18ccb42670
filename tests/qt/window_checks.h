#pragma once
// Checks of real windows: whether every text shows whole (each label's
// wrapped text and each button's caption fits its widget, and each widget
// lies within the window's inside where it is meant to show), the heights a
// window takes, and how often it was hidden and shown.

#include <QAbstractButton>
#include <QEvent>
#include <QFontMetrics>
#include <QLabel>
#include <QPointer>
#include <QWidget>
#include <string>
#include <vector>

namespace qb::testing {

// The heights a window takes, as its resize events report them.
class HeightLog : public QObject {
public:
  explicit HeightLog(QWidget* window) : window_(window) { window->installEventFilter(this); }
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == window_ && event->type() == QEvent::Resize) heights.push_back(window_->height());
    return false;
  }
  std::vector<int> heights;

private:
  QPointer<QWidget> window_;
};

// How often a window was hidden and shown, as its events report it.
class VisibilityLog : public QObject {
public:
  explicit VisibilityLog(QWidget* window) : window_(window) { window->installEventFilter(this); }
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == window_ && event->type() == QEvent::Hide) ++hides;
    if (watched == window_ && event->type() == QEvent::Show) ++shows;
    return false;
  }
  int hides = 0;
  int shows = 0;

private:
  QPointer<QWidget> window_;
};

// The texts cut off in `window`, as "name: why"; empty when all show whole.
// Widgets below `visibleHeight` (the window's inside height unless given)
// are not expected to show.
inline std::vector<std::string> textsCutOff(const QWidget& window, int visibleHeight = -1) {
  if (visibleHeight < 0) visibleHeight = window.height();
  std::vector<std::string> cut;
  const auto note = [&](const QWidget& widget, const QString& why) {
    cut.push_back((widget.objectName() + QStringLiteral(": ") + why).toStdString());
  };
  for (const QLabel* label : window.findChildren<QLabel*>()) {
    if (!label->isVisibleTo(&window) || label->text().isEmpty()) continue;
    const QRect at = label->geometry();
    if (at.top() >= visibleHeight) continue;
    const QRect needs = QFontMetrics(label->font())
                            .boundingRect(QRect(0, 0, at.width(), 100000), Qt::TextWordWrap, label->text());
    if (needs.width() > at.width() || needs.height() > at.height())
      note(*label, QStringLiteral("needs %1 x %2, has %3 x %4")
                       .arg(needs.width())
                       .arg(needs.height())
                       .arg(at.width())
                       .arg(at.height()));
    if (at.right() >= window.width() || at.bottom() >= visibleHeight)
      note(*label, QStringLiteral("beyond the window's inside"));
  }
  for (const QAbstractButton* button : window.findChildren<QAbstractButton*>()) {
    if (!button->isVisibleTo(&window) || button->text().isEmpty()) continue;
    QString shown = button->text();
    shown.replace(QStringLiteral("&&"), QStringLiteral("\x01"))
        .remove(QLatin1Char('&'))
        .replace(QChar(1), QLatin1Char('&'));
    const int needs = QFontMetrics(button->font()).horizontalAdvance(shown) + 4;
    if (needs > button->width())
      note(*button, QStringLiteral("caption needs %1, has %2").arg(needs).arg(button->width()));
    if (button->geometry().bottom() >= visibleHeight || button->geometry().right() >= window.width())
      note(*button, QStringLiteral("beyond the window's inside"));
  }
  return cut;
}

} // namespace qb::testing
