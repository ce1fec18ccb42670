// A form's hint on the Qt face: a quiet text over an empty part of the
// window, drawn in a colour between the background under it and the text's,
// and transparent to the mouse and drops, which reach what lies beneath.
// Its note (what the user types) shows the same way, small, while it lasts.
// Both are made again after a run of changes, with the controls' names for
// screen readers.

#include <QLabel>
#include <QTimer>
#include <algorithm>

#include "platform/qt/face.h"
#include "platform/qt/face_view.h"
#include "platform/qt/text_fit.h"
#include "platform/qt/units.h"

namespace qb {

namespace {

// How far the hint's colour lies from the background towards plain text.
constexpr double kHintStrength = 0.55;

QColor quietColor(const QColor& background) {
  const QColor text = background.lightness() > 127 ? QColor(Qt::black) : QColor(Qt::white);
  const auto mix = [](int from, int to) { return static_cast<int>(from + (to - from) * kHintStrength); };
  return QColor(mix(background.red(), text.red()), mix(background.green(), text.green()),
                mix(background.blue(), text.blue()));
}

} // namespace

void QtFace::scheduleHint(FormView& view) {
  if (view.hintPending) return;
  view.hintPending = true;
  const Form* form = view.form;
  // Once after a run of changes: an arrangement changes hundreds of controls.
  QTimer::singleShot(0, router_.get(), [this, form] {
    if (FormView* pending = viewOf(*form)) showHint(*pending);
  });
}

void QtFace::showHint(FormView& view) {
  view.hintPending = false;
  QWidget* window = view.window;
  if (!window) return;
  refreshAccessible(view);
  showNote(view);
  const std::optional<FormHint> hint = ended() ? std::nullopt : view.form->hint();
  if (!hint) {
    if (view.hint) view.hint->hide();
    return;
  }
  if (!view.hint) {
    auto* label = new CaptionLabel(window);
    label->setObjectName(QStringLiteral("hint"));
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignCenter);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    view.hint = label;
  }
  QLabel* label = view.hint;
  const double unit = view.form->scalePixels() ? 1.0 : twipsPerPixel_;
  const QRect place = controlRect(hint->left, hint->top, hint->width, hint->height, unit);
  label->setText(fromBytes(hint->text));
  label->setGeometry(place);
  // The colour of what lies under it: the mouse passes through the hint.
  const QWidget* under = window->childAt(place.center());
  if (!under) under = window;
  QPalette palette = label->palette();
  palette.setColor(QPalette::WindowText, quietColor(under->palette().color(under->backgroundRole())));
  label->setPalette(palette);
  label->raise();
  label->show();
}

} // namespace qb

namespace qb {

void QtFace::showNote(FormView& view) {
  QWidget* window = view.window;
  if (!window) return;
  const std::optional<FormHint> note = ended() ? std::nullopt : view.form->note();
  if (!note) {
    if (view.note) view.note->hide();
    return;
  }
  if (!view.note) {
    auto* label = new CaptionLabel(window);
    label->setObjectName(QStringLiteral("note"));
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    view.note = label;
  }
  QLabel* label = view.note;
  const double unit = view.form->scalePixels() ? 1.0 : twipsPerPixel_;
  const QRect place = controlRect(note->left, note->top, note->width, note->height, unit);
  QFont small = label->font();
  small.setPixelSize(std::max(place.height() - 2, 8));
  label->setFont(small);
  label->setText(fromBytes(note->text));
  label->setGeometry(place);
  QPalette palette = label->palette();
  palette.setColor(QPalette::WindowText, quietColor(window->palette().color(window->backgroundRole())));
  label->setPalette(palette);
  label->raise();
  label->show();
  if (note->lastsMilliseconds > 0) {
    const Form* form = view.form;
    // Asked again once it has lasted: by then it has gone.
    QTimer::singleShot(note->lastsMilliseconds + 1, router_.get(), [this, form] {
      if (FormView* noted = viewOf(*form); noted && noted->window) scheduleHint(*noted);
    });
  }
}

} // namespace qb
