// Where the Qt face puts a form's window: its rectangle from the form's
// twips, its frame, placed by the program alone off the screens, and the
// form's Left, Top, Width and Height following the user's moves and resizes.

#include <QGuiApplication>
#include <QRegion>
#include <QScreen>
#include <algorithm>

#include "platform/qt/face.h"
#include "platform/qt/face_view.h"
#include "platform/qt/units.h"

namespace qb {

namespace {

// The frame the forms' layouts allow for, in twips: their Width and Height
// are outer sizes, and their controls stay clear of the last 120 twips of
// the width and 330 of the height (the bar's bottom row ends 360 twips above
// its lower edge).
constexpr double kFrameAllowedWidth = 120;
constexpr double kFrameAllowedHeight = 330;

} // namespace

// Names the form whose Left, Top, Width and Height follow the user's move
// or resize, for as long as it lives.
class QtFace::Following {
public:
  Following(FollowedForm& following, const Form& form, bool moved)
      : following_(following), before_(following) {
    following_ = FollowedForm{&form, moved};
  }
  ~Following() { following_ = before_; }
  Following(const Following&) = delete;
  Following& operator=(const Following&) = delete;

private:
  FollowedForm& following_;
  FollowedForm before_;
};

QRect QtFace::outerRect(const FormView& view) const {
  const Form& form = *view.form;
  return windowRect(form.Left(), form.Top(), form.Width(), form.Height(), twipsPerPixel_);
}

QSize QtFace::frameTaken(const FormView& view) const {
  if (view.form->border() == Form::Border::None) return QSize(0, 0);
  const QMargins& frame = view.margins;
  return QSize(std::min(frame.left() + frame.right(), twipsToPixels(kFrameAllowedWidth, twipsPerPixel_)),
               std::min(frame.top() + frame.bottom(), twipsToPixels(kFrameAllowedHeight, twipsPerPixel_)));
}

bool QtFace::wantsExactPlacement(const FormView& view) const {
  // Wayland places windows itself; no client can put one off the screen.
  if (QGuiApplication::platformName().startsWith(QLatin1String("wayland"))) return false;
  QRegion screens;
  for (const QScreen* screen : QGuiApplication::screens()) screens += screen->geometry();
  if (screens.isEmpty()) return false;
  return !QRegion(outerRect(view)).subtracted(screens).isEmpty();
}

void QtFace::applyFormGeometry(FormView& view) {
  const bool followed = view.form == following_.form;
  // The window is where the user put it; Left and Top only catch up, one
  // after the other.
  if (followed && following_.moved) return;
  // A window the user sized beyond the screen's edge stays as it is, so
  // that the window manager lets the user take it back.
  const bool exactly = followed ? view.placedExactly : wantsExactPlacement(view);
  if (exactly != view.placedExactly) {
    view.placedExactly = exactly;
    applyWindowFlags(view);
  }
  placeWindow(view);
}

void QtFace::placeWindow(FormView& view) {
  QWidget* window = view.window;
  const Form& form = *view.form;
  const QMargins frame = view.margins;
  const QRect outer = outerRect(view);
  // A window is moved by its frame's corner, as far as the toolkit knows
  // the frame. Placed exactly, it has no frame, and the inside stays where
  // the frame it had would hold it; so too on its way back, until the
  // window manager has framed it again.
  QPoint position = outer.topLeft();
  if (view.placedExactly || view.reframing)
    position += QPoint(frame.left(), frame.top()) - (window->geometry().topLeft() - window->pos());
  const QSize taken = frameTaken(view);
  const QSize inside(std::max(1, outer.width() - taken.width()),
                     std::max(1, outer.height() - taken.height()));
  const bool fixed =
      form.border() == Form::Border::FixedToolWindow || form.border() == Form::Border::FixedDialog;

  view.applying = true;
  if (window->size() != inside || (fixed && window->minimumSize() != inside)) {
    view.sizes.expect(inside);
    if (fixed)
      window->setFixedSize(inside);
    else
      window->resize(inside);
  }
  if (window->pos() != position) {
    view.positions.expect(position);
    view.placedAt = SteadyClock::now();
    window->move(position);
  }
  view.applying = false;
}

bool QtFace::updateMargins(FormView& view) {
  QWidget* window = view.window;
  if (!window->isVisible()) return false;
  if (view.placedExactly) {
    // No frame is drawn around it, and it keeps the one it had, to have it
    // again; its inside goes where that frame would hold it.
    placeWindow(view);
    return true;
  }
  const QRect inside = window->geometry();
  const QRect outer = window->frameGeometry();
  const QMargins frame(inside.left() - outer.left(), inside.top() - outer.top(),
                       outer.right() - inside.right(), outer.bottom() - inside.bottom());
  if (view.reframing && !frame.isNull()) {
    // Framed again: the inside goes where the new frame holds it.
    view.reframing = false;
    if (frame == view.margins) {
      placeWindow(view);
      return true;
    }
  }
  if (frame == view.margins) return false;
  // Mapped again but not framed yet: the frame it had comes back.
  if (frame.isNull() && view.form->border() != Form::Border::None &&
      SteadyClock::now() - view.placedAt < kEchoLifetime)
    return false;
  view.margins = frame;
  applyFormGeometry(view);
  return true;
}

void QtFace::userResized(FormView& view) {
  QWidget* window = view.window;
  if (!window->isVisible()) return;
  const QSize inside = window->size();
  if (view.sizes.matches(inside)) return;
  Form& form = *view.form;
  const Following following(following_, form, false);
  const QSize taken = frameTaken(view);
  const int outerWidth = inside.width() + taken.width();
  const int outerHeight = inside.height() + taken.height();
  // Each setter raises Form_Resize, which may change the window again.
  if (outerWidth != twipsToPixels(form.Width(), twipsPerPixel_)) form.setWidth(outerWidth * twipsPerPixel_);
  if (!form.Loaded()) return;
  if (outerHeight != twipsToPixels(form.Height(), twipsPerPixel_))
    form.setHeight(outerHeight * twipsPerPixel_);
}

void QtFace::userMoved(FormView& view) {
  QWidget* window = view.window;
  if (!window->isVisible()) return;
  const QPoint position = window->pos();
  if (view.positions.matches(position)) return;
  // No one but the program moves a window placed exactly, and a window
  // manager answering the program's placement (pulling the window
  // back on screen, keeping its title bar visible) moves nothing the
  // program holds: Left and Top stay as the program set them.
  if (view.placedExactly || SteadyClock::now() - view.placedAt < kEchoLifetime) return;
  Form& form = *view.form;
  const Following following(following_, form, true);
  // A move raises no event: only Left and Top follow the window.
  if (position.x() != twipsToPixels(form.Left(), twipsPerPixel_)) form.setLeft(position.x() * twipsPerPixel_);
  if (position.y() != twipsToPixels(form.Top(), twipsPerPixel_)) form.setTop(position.y() * twipsPerPixel_);
}

} // namespace qb
