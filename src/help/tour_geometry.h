#pragma once
// Where the parts of the bar are, for the tour's leaders to point at.

#include "help/tour_notes.h"

namespace qb {

class Form1;
class Module1;

namespace tour {

struct Point {
  double x = 0;
  double y = 0;
};

struct Rect {
  double left = 0, top = 0, width = 0, height = 0;
  double right() const { return left + width; }
  double bottom() const { return top + height; }
  double centreX() const { return left + width / 2; }
  double centreY() const { return top + height / 2; }
  bool contains(Point p) const { return p.x >= left && p.x <= right() && p.y >= top && p.y <= bottom(); }
};

// Where on the bar a part is, in the bar's own twips: the point its leader
// ends at.
Point partOnBar(const Module1& m, Form1& bar, Part part, double barWidth);

} // namespace tour
} // namespace qb
