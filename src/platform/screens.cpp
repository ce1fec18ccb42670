/*
 * Keeps the monitors in screen coordinates and answers which one a rectangle belongs to. The list
 * is never empty: it starts as one default monitor, setSingle replaces it with one, and set
 * ignores an empty list. After setSingle or set exactly one monitor is primary. holds and overlaps
 * use half-open bounds, so a rectangle that only touches a monitor's edge does not overlap it.
 */
#include "platform/screens.h"

#include <algorithm>
#include <cmath>

namespace qb {

namespace {

constexpr double kDefaultWidth = 19200;
constexpr double kDefaultHeight = 14400;

// Distance from a point to a rectangle; 0 inside it or on its edge.
double distance(const ScreenRect& rect, double x, double y) {
  // At most one of the outer terms is positive; for example x = 5 with Left = 10 gives dx = 5.
  const double dx = std::max({rect.Left - x, 0.0, x - rect.Right()});
  const double dy = std::max({rect.Top - y, 0.0, y - rect.Bottom()});
  return std::hypot(dx, dy);
}

// Overlaps, or meets at an edge or a corner.
bool meets(const ScreenRect& a, const ScreenRect& b) {
  // Closed bounds, unlike overlaps, so monitors that only share an edge or a corner still count.
  return a.Left <= b.Right() && b.Left <= a.Right() && a.Top <= b.Bottom() && b.Top <= a.Bottom();
}

} // namespace

bool ScreenRect::holds(double x, double y) const {
  return x >= Left && x < Right() && y >= Top && y < Bottom();
}

bool ScreenRect::overlaps(const ScreenRect& other) const {
  return Left < other.Right() && other.Left < Right() && Top < other.Bottom() && other.Top < Bottom();
}

Screens::Screens() {
  setSingle(kDefaultWidth, kDefaultHeight);
}

void Screens::setSingle(double width, double height) {
  monitors_ = {Monitor{1, ScreenRect{0, 0, width, height}, true}};
}

void Screens::set(std::vector<Monitor> monitors) {
  if (monitors.empty()) return;
  bool primaryFound = false;
  for (Monitor& monitor : monitors) {
    // Only the first monitor flagged primary keeps its flag; later flags are cleared.
    monitor.primary = monitor.primary && !primaryFound;
    primaryFound = primaryFound || monitor.primary;
  }
  if (!primaryFound) monitors.front().primary = true;
  monitors_ = std::move(monitors);
}

const Monitor& Screens::primary() const {
  for (const Monitor& monitor : monitors_) {
    if (monitor.primary) return monitor;
  }
  return monitors_.front();
}

const Monitor* Screens::find(int id) const {
  for (const Monitor& monitor : monitors_) {
    if (monitor.id == id) return &monitor;
  }
  return nullptr;
}

const Monitor& Screens::of(const ScreenRect& rect) const {
  const double x = rect.Left + rect.Width / 2;
  const double y = rect.Top + rect.Height / 2;
  for (const Monitor& monitor : monitors_) {
    // The monitor holding the rectangle's centre wins, so one straddling two monitors belongs to
    // the side its middle is on.
    if (monitor.area.holds(x, y)) return monitor;
  }
  const Monitor* nearest = nullptr;
  for (const Monitor& monitor : monitors_) {
    // Otherwise the nearest monitor the rectangle touches is chosen; a rectangle touching none
    // goes to the primary.
    if (!meets(rect, monitor.area)) continue;
    if (!nearest || distance(monitor.area, x, y) < distance(nearest->area, x, y)) nearest = &monitor;
  }
  return nearest ? *nearest : primary();
}

bool Screens::onAnyMonitor(const ScreenRect& rect) const {
  return std::any_of(monitors_.begin(), monitors_.end(),
                     [&](const Monitor& monitor) { return monitor.area.overlaps(rect); });
}

} // namespace qb
