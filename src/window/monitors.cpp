// The bar among several monitors: the monitor it stands on while shaded,
// and where it goes when that monitor is unplugged.

#include <algorithm>
#include <cmath>

#include "bar/form1.h"
#include "settings/module1.h"
#include "window/form2.h"

namespace qb {

namespace {

// The place along one axis that lies as far into `to` as `start` lay into
// `from`, counted in the room a window of `size` has to move in; whole twips.
double samePlace(double start, double size, double fromStart, double fromSize, double toStart,
                 double toSize) {
  const double room = fromSize - size;
  const double share = room > 0 ? std::clamp((start - fromStart) / room, 0.0, 1.0) : 0.0;
  return toStart + std::round(share * std::max(0.0, toSize - size));
}

} // namespace

ScreenRect Form1::standingRect() const {
  if (m.WindowShade != 0 && shadedFrom_) return *shadedFrom_;
  return Form::standingRect();
}

void Module1::EndShadeInPlace() {
  Form1& bar = form1();
  bar.MinBut().setEnabled(EjectDriveCount > 0);
  bar.reOrgBut().setEnabled(true);
  if (form2().Loaded()) {
    SetOnTop(form2(), false);
    form2().Unload();
  }
  WindowShade = 0;
  bar.setShadedFrom(std::nullopt);
  SetOnTop(bar, EnableOnTop != 0);
}

void Module1::ScreensChanged(const Screens& before) {
  Form1& bar = form1();
  if (!bar.Loaded() || ended) return;
  // A sliding bar is moved once the shade has put it down.
  if (ShadeBusy != 0) {
    if (!screensBeforeShadeEnded_) screensBeforeShadeEnded_ = before;
    return;
  }
  const Monitor& gone = before.of(bar.standingRect());
  if (forms.screens().find(gone.id)) return;
  const ScreenRect from = gone.area;

  // A shaded bar is restored as a click would restore it, without the slide.
  ScreenRect place{bar.Left(), bar.Top(), bar.Width(), bar.Height()};
  if (WindowShade != 0) {
    if (WindowShadeMode == 0) {
      place.Top = from.Top;
    } else {
      const bool fromLeft = WindowShadeMode == 1 && place.Left < from.Left + 1;
      place.Left = fromLeft ? from.Left + 1 : from.Right() - place.Width;
    }
    EndShadeInPlace();
  }

  const ScreenRect to = forms.screens().primary().area;
  bar.setLeft(samePlace(place.Left, place.Width, from.Left, from.Width, to.Left, to.Width));
  bar.setTop(samePlace(place.Top, place.Height, from.Top, from.Height, to.Top, to.Height));
  bar.ArrangeButtons();
  SaveSettings();
}

} // namespace qb
