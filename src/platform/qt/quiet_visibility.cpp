#include "platform/qt/quiet_visibility.h"

#include <QCursor>
#include <QScreen>
#include <algorithm>

namespace qb {

QuietVisibility::QuietVisibility() = default;
QuietVisibility::~QuietVisibility() = default;

void QuietVisibility::wait(std::vector<VisibilityChange>& waiting, QWidget& widget, bool visible) {
  waiting.erase(std::remove_if(waiting.begin(), waiting.end(),
                               [&](const VisibilityChange& change) { return change.widget == &widget; }),
                waiting.end());
  // Nothing to show or hide: set at once, as it asks nothing.
  if (widget.isHidden() != visible) {
    widget.setVisible(visible);
    return;
  }
  waiting.push_back({&widget, visible});
}

const QWidget* QuietVisibility::askingChange(QWidget& window, const std::vector<VisibilityChange>& changes) {
  // The toolkit sends enter and leave events only while the pointer is over
  // the window.
  if (!window.underMouse()) return nullptr;
  // Where the last mouse event left the pointer (no screen: nothing asked).
  const QPoint pointer = window.mapFromGlobal(QCursor::pos(static_cast<const QScreen*>(nullptr)));
  for (auto change = changes.rbegin(); change != changes.rend(); ++change) {
    if (change->widget && change->visible && change->widget->geometry().contains(pointer))
      return change->widget;
  }
  for (const VisibilityChange& change : changes) {
    if (change.widget && !change.visible && change.widget->underMouse()) return change.widget;
  }
  return nullptr;
}

void QuietVisibility::apply(QWidget& window, const std::vector<VisibilityChange>& changes) {
  const QWidget* asking = askingChange(window, changes);
  QWidget* askingShow = nullptr;
  for (const VisibilityChange& change : changes) {
    if (!change.widget) continue;
    if (change.widget != asking)
      quietly(*change.widget, change.visible);
    else if (change.visible)
      askingShow = change.widget;
    else
      change.widget->setVisible(false);
  }
  // Last, once no widget that leaves stands above it: the toolkit sends the
  // enter and leave events only when the widget shown is the one it finds
  // under the pointer.
  if (askingShow) askingShow->setVisible(true);
}

void QuietVisibility::quietly(QWidget& widget, bool visible) {
  // A grab held already (a menu's, a drag's) keeps the toolkit quiet itself.
  if (QWidget::mouseGrabber()) {
    widget.setVisible(visible);
    return;
  }
  if (!grabHolder_) grabHolder_ = std::make_unique<QWidget>();
  grabHolder_->grabMouse();
  widget.setVisible(visible);
  grabHolder_->releaseMouse();
}

} // namespace qb
