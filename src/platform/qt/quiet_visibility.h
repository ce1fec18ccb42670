#pragma once
// A window's controls shown and hidden together, at the end of a
// re-arrangement, without the toolkit asking the window system where the
// pointer is for each of them.
//
// Qt asks (a round trip) each time a child widget is shown while the pointer
// is over its window, and each time the widget under the pointer is hidden,
// to send enter and leave events; it skips that while a widget holds the
// toolkit's mouse grab. A widget that was never shown has no window of its
// own, so its grab stays inside the toolkit: no other program sees one. So
// the changes are made in their order under such a grab, all but one: the
// show of the widget where the last mouse event left the pointer (made
// last), else the hide of the widget under it. That one asks once and sends
// the enter and leave events for the whole window.

#include <QPointer>
#include <QWidget>
#include <memory>
#include <vector>

namespace qb {

// A change of a widget's visibility waiting for the end of a re-arrangement.
struct VisibilityChange {
  QPointer<QWidget> widget;
  bool visible = false;
};

class QuietVisibility {
public:
  QuietVisibility();
  ~QuietVisibility();
  QuietVisibility(const QuietVisibility&) = delete;
  QuietVisibility& operator=(const QuietVisibility&) = delete;

  // Puts the change of `widget` last in `waiting`, in place of any earlier
  // one of it; a widget that stands so already is set at once.
  static void wait(std::vector<VisibilityChange>& waiting, QWidget& widget, bool visible);
  // Makes the changes, in their order, of children of `window`.
  void apply(QWidget& window, const std::vector<VisibilityChange>& changes);

private:
  // The one change that may ask where the pointer is; null for none.
  static const QWidget* askingChange(QWidget& window, const std::vector<VisibilityChange>& changes);
  void quietly(QWidget& widget, bool visible);

  // Never shown: the grab it holds is the toolkit's alone.
  std::unique_ptr<QWidget> grabHolder_;
};

} // namespace qb
