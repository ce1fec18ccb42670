// The window shade: the bar rolls up to the top edge or slides to the nearer
// side edge, and back.

#include <cmath>
#include <memory>
#include <utility>

#include "bar/form1.h"
#include "platform/values.h"
#include "settings/module1.h"
#include "window/form2.h"

namespace qb {

namespace {

constexpr std::int32_t kStripBackColor = 0x808080;

// Loop bounds are whole twips.
std::int32_t whole(double twips) {
  return roundToInt32(twips);
}

} // namespace

Form2::Form2(Module1& module, Forms& forms) : Form(forms, "Form2"), m(module) {
  on("Form_MouseUp", HandlerShape::Mouse, false,
     [this](const EventArgs& a) { Form_MouseUp(a.button, a.shift, a.x, a.y); });
}

void Form2::design() {
  setBorder(Border::None);
  setShowInTaskbar(false);
  setDesignGeometry(0, 0, 100, 5000);
  setBackColor(kStripBackColor);
}

void Form2::Form_MouseUp(int, int, double, double) {
  if (m.ShadeBusy == 0 && m.WindowShade == 1 && m.WindowShadeMode == 1) m.ShadeToggle();
}

void Form1::registerShadeHandlers() {
  // A click on a disabled button is a click on the form, which rolls the bar
  // up; but the eject button, disabled for want of a drive, does nothing when
  // clicked, as it did while it was blank and enabled. (Rolled up to the
  // top, the bar still comes back at a click on it.)
  auto pressedOnBlankEject = std::make_shared<bool>(false);
  on("Form_MouseDown", HandlerShape::Mouse, false, [this, pressedOnBlankEject](const EventArgs& a) {
    const Control& eject = MinBut();
    *pressedOnBlankEject = m.EjectDriveCount <= 0 && m.WindowShade == 0 && a.x >= eject.Left() &&
                           a.x < eject.Left() + eject.Width() && a.y >= eject.Top() &&
                           a.y < eject.Top() + eject.Height();
  });
  on("Form_Click", [this, pressedOnBlankEject] {
    if (std::exchange(*pressedOnBlankEject, false)) return;
    Form_Click();
  });
  on("buttonBG_Click", [this] { buttonBG_Click(); });
}

void Form1::Form_Click() {
  if (m.ShadeBusy != 0) return;
  if (m.WindowShade == 0) m.PlaySoundCue("shade", false);
  m.ShadeToggle();
}

void Form1::buttonBG_Click() {
  Form_Click();
}

void Module1::AnimationStep(Form& form, bool horizontal, double position) {
  // A close during a step's yield ended the program: a window moved now
  // would be loaded again.
  if (ended) return;
  if (horizontal)
    form.setLeft(position);
  else
    form.setTop(position);
  for (int i = 0; i < 5; ++i) platform.loop.yield();
  platform.loop.sleep(1);
}

bool Module1::ShadesToTheLeft(const ScreenRect& screen) {
  const Form1& bar = form1();
  // Slid off beyond an edge, the bar must land on no other monitor.
  const double width = bar.Width();
  const ScreenRect leftLanding{screen.Left - width, bar.Top(), width, bar.Height()};
  const ScreenRect rightLanding{screen.Right(), bar.Top(), width, bar.Height()};
  const bool leftFree = !forms.screens().onAnyMonitor(leftLanding);
  const bool rightFree = !forms.screens().onAnyMonitor(rightLanding);
  if (leftFree != rightFree) return leftFree;
  // Both free or neither: the nearer, by the half its left edge is in.
  return screen.Left + screen.Width / 2 > bar.Left();
}

void Module1::ShadeToggle() {
  Form1& bar = form1();
  ShadeBusy = 1;
  const ScreenRect screen = bar.Screen();
  bool toLeft = false;
  if (WindowShade == 0 && WindowShadeMode == 1 && ShadesToTheLeft(screen)) toLeft = true;
  if (bar.Left() < screen.Left + 1 && WindowShade == 1 && WindowShadeMode == 1) toLeft = true;
  if (WindowShade == 0) bar.setShadedFrom(bar.Form::standingRect());
  CloseOptionsPanel();

  if (WindowShadeMode == 0) {
    if (WindowShade == 0) {
      const double shadedTop = screen.Top - bar.Height() + 300;
      const std::int32_t end = whole(shadedTop);
      for (std::int32_t i = whole(bar.Top()); i >= end; i -= 650) AnimationStep(bar, false, i);
      AnimationStep(bar, false, shadedTop);
      if (ended) return;
      bar.setTop(shadedTop);
      WindowShade = 1;
      SetOnTop(bar, true);
      bar.MinBut().setEnabled(false);
      bar.reOrgBut().setEnabled(false);
      // Rolled up, the bar keeps no keys: they go back where they came from.
      bar.ReleaseFocus();
    } else {
      PlaySoundCue("shade", false);
      for (std::int32_t i = whole(bar.Top()); i <= whole(screen.Top - 50); i += 450)
        AnimationStep(bar, false, i);
      for (std::int32_t i = whole(screen.Top - 50); i <= whole(screen.Top); i += 10)
        AnimationStep(bar, false, i);
      if (ended) return;
      bar.setTop(screen.Top);
      WindowShade = 0;
      bar.setShadedFrom(std::nullopt);
      SetOnTop(bar, EnableOnTop != 0);
      bar.MinBut().setEnabled(EjectDriveCount > 0);
      bar.reOrgBut().setEnabled(true);
      bar.ArrangeButtons();
    }
  } else {
    const double width = bar.Width();
    const double right = screen.Right();
    const int direction = toLeft ? -1 : 1;
    // Steps run towards `end` in the sign of `step`; a start already past the
    // end runs none.
    auto slide = [&](std::int32_t start, std::int32_t end, std::int32_t step) {
      for (std::int32_t i = start; step > 0 ? i <= end : i >= end; i += step) AnimationStep(bar, true, i);
    };
    Form2& strip = form2();
    if (WindowShade == 0) {
      slide(whole(bar.Left()), toLeft ? whole(screen.Left - width + 50) : whole(right - 50), direction * 350);
      if (ended) return;
      strip.setTop(bar.Top());
      strip.setWidth(100);
      strip.setHeight(bar.Height());
      const double stripWidth = strip.Width();
      strip.setLeft(toLeft ? screen.Left - stripWidth + 15 : right - stripWidth + 85);
      strip.Show();
      SetOnTop(strip, true);
      slide(toLeft ? whole(screen.Left - width + 90) : whole(right - 75),
            toLeft ? whole(screen.Left - width + 15) : whole(right - 15), direction * 5);
      if (ended) return;
      WindowShade = 1;
      bar.setLeft(toLeft ? screen.Left - width : right);
      bar.ReleaseFocus();
    } else {
      PlaySoundCue("shade", false);
      SetOnTop(strip, false);
      strip.Unload();
      SetOnTop(bar, true);
      slide(toLeft ? whole(screen.Left - width) : whole(right),
            toLeft ? whole(screen.Left - 50) : whole(right - width + 50), -direction * 650);
      slide(toLeft ? whole(screen.Left - 50) : whole(right - width + 50),
            toLeft ? whole(screen.Left + 1) : whole(right - width), -direction * 10);
      if (ended) return;
      bar.setLeft(toLeft ? screen.Left + 1 : right - width);
      WindowShade = 0;
      bar.setShadedFrom(std::nullopt);
      SetOnTop(bar, EnableOnTop != 0);
      bar.ArrangeButtons();
    }
  }

  ShadeBusy = 0;
  SaveSettings();
  // Monitors that changed while the bar slid are looked at once it stands.
  if (screensBeforeShadeEnded_) {
    const Screens before = *screensBeforeShadeEnded_;
    screensBeforeShadeEnded_.reset();
    ScreensChanged(before);
  }
}

} // namespace qb
