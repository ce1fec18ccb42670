/*
 * Finds, for each part of the bar a tour note describes, the point in the bar's twips where that
 * note's leader ends, read from the bar's controls as they stand at the call. Most parts use the
 * horizontal centre of one control, 60 twips inside its top or bottom edge.
 */
#include "help/tour_geometry.h"

#include "bar/form1.h"
#include "settings/module1.h"

namespace qb::tour {

namespace {

Rect rectOf(const Control& control) {
  return {control.Left(), control.Top(), control.Width(), control.Height()};
}

} // namespace

Point partOnBar(const Module1& m, Form1& bar, Part part, double barWidth) {
  auto topCentre = [](const Rect& r) { return Point{r.centreX(), r.top + 60}; };
  auto bottomCentre = [](const Rect& r) { return Point{r.centreX(), r.bottom() - 60}; };
  const Rect background = rectOf(bar.buttonBG());
  switch (part) {
  case Part::Options:
    return topCentre(rectOf(bar.oButton()));
  case Part::About:
    return topCentre(rectOf(bar.aButton()));
  case Part::Sections:
    return topCentre(rectOf(bar.sectionButton(0)));
  case Part::Buttons:
    for (int s = 0; s < m.ButtonCount; ++s) {
      const Control& button = bar.buttonObj(s);
      // The first visible button, a quarter across and half down: left 100, width 400 gives x 200.
      if (button.Visible()) return {button.Left() + button.Width() / 4, button.Top() + button.Height() / 2};
    }
    // With no button visible, a fixed spot inside the background's top-left corner.
    return {background.left + 300, background.top + 300};
  case Part::Shade: {
    // An empty spot of the button area, else the strip beside it.
    Point spot{background.right() - 300, background.bottom() - 300};
    if (bar.HScroll1().Visible()) spot.y -= bar.HScroll1().Height();
    for (int s = 0; s < m.ButtonCount; ++s) {
      const Control& button = bar.buttonObj(s);
      // A button covering the spot moves the end midway between the background's right edge and
      // barWidth.
      if (button.Visible() && rectOf(button).contains(spot))
        return {(background.right() + barWidth) / 2, background.centreY()};
    }
    return spot;
  }
  case Part::Eject:
    return bottomCentre(rectOf(bar.MinBut()));
  case Part::EditMode:
    return bottomCentre(rectOf(bar.reOrgBut()));
  case Part::System: {
    // Hidden by the options, they are shown where they would stand.
    if (!bar.buttonRestart().Visible()) return {barWidth - 450, rectOf(bar.MinBut()).centreY()};
    const Rect left = rectOf(bar.buttonLogoff());
    const Rect right = rectOf(bar.buttonRestart());
    // Centred across log-off's left edge to restart's right edge.
    return {(left.left + right.right()) / 2, right.bottom() - 60};
  }
  }
  // Reached only for a value outside the listed parts, giving (0, 0).
  return {};
}

} // namespace qb::tour
