#pragma once
// The desktop's monitors in global twips, and the monitor a window stands
// on. With one monitor at 0, 0 every answer is that single screen.

#include <vector>

namespace qb {

// A rectangle of the desktop in twips.
struct ScreenRect {
  double Left = 0;
  double Top = 0;
  double Width = 0;
  double Height = 0;

  double Right() const { return Left + Width; }
  double Bottom() const { return Top + Height; }
  // Left and top edges belong to the rectangle, right and bottom ones to
  // the next: monitors side by side share no point.
  bool holds(double x, double y) const;
  // Shares some area with `other`.
  bool overlaps(const ScreenRect& other) const;
  bool operator==(const ScreenRect&) const = default;
};

struct Monitor {
  // The same for as long as the monitor stays plugged in, whatever its
  // geometry does.
  int id = 0;
  ScreenRect area;
  bool primary = false;
};

class Screens {
public:
  // The single screen of 19200 x 14400 twips.
  Screens();

  // One monitor at 0, 0.
  void setSingle(double width, double height);
  // Several; the first one marked primary is the primary one, else the
  // first. An empty list changes nothing: a desktop always has a screen.
  void set(std::vector<Monitor> monitors);

  const std::vector<Monitor>& all() const { return monitors_; }
  const Monitor& primary() const;
  const Monitor* find(int id) const;

  // The monitor a window whose rectangle is `rect` stands on: the one
  // holding its centre; else, of those the rectangle overlaps or touches,
  // the one nearest its centre (a shaded bar hangs outside its monitor's
  // edge); else the primary one.
  const Monitor& of(const ScreenRect& rect) const;
  // True when `rect` shares some area with a monitor.
  bool onAnyMonitor(const ScreenRect& rect) const;

private:
  std::vector<Monitor> monitors_;
};

} // namespace qb
