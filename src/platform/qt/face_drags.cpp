// Drags and drops on the Qt face: data and files dropped from other
// programs (OLE drops), and controls dragged in automatic drag mode.

#include <QApplication>
#include <QDropEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QUrl>
#include <memory>
#include <string>

#include "platform/qt/face.h"
#include "platform/qt/face_events.h"
#include "platform/qt/face_view.h"
#include "platform/qt/units.h"

namespace qb {

namespace {

// What a control drag's DragOver says: the pointer entered, left, or moved over.
constexpr int kDragEnter = 0;
constexpr int kDragLeave = 1;
constexpr int kDragOver = 2;
// The dragged control's image shows the bar through it.
constexpr double kDragImageOpacity = 0.6;

int dropEffect(Qt::DropAction action) {
  switch (action) {
  case Qt::CopyAction:
    return 1;
  case Qt::MoveAction:
    return 2;
  case Qt::LinkAction:
    return 4;
  default:
    return 0;
  }
}

// A local file's name as the bytes its URL encodes. Decoding them as UTF-8
// would turn a name of another encoding into one that names no file.
std::string localPathBytes(const QUrl& url) {
  if (!url.host().isEmpty() && url.host() != QLatin1String("localhost")) return toPath(url.toLocalFile());
  return QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1()).toStdString();
}

// Files only when the data lists local files; anything else is other data.
DropData dropDataFrom(const QMimeData* mime) {
  DropData data;
  if (!mime || !mime->hasUrls()) return data;
  for (const QUrl& url : mime->urls()) {
    if (url.isLocalFile()) data.files.push_back(localPathBytes(url));
  }
  data.hasFiles = !data.files.empty();
  return data;
}

} // namespace

bool QtFace::dragEvent(Form& form, Control* control, QWidget* widget, QEvent* event) {
  const std::string prefix = control ? control->name() : std::string("Form");
  const std::string over = prefix + "_OLEDragOver";
  const std::string dropped = prefix + "_OLEDragDrop";
  EventArgs args;
  args.index = control ? control->index() : -1;

  if (event->type() == QEvent::DragLeave) {
    if (dragTarget_ != widget) return true;
    dragTarget_ = nullptr;
    hideDropTarget();
    args.state = 1;
    DropData data = dropDataFrom(&dragMime_);
    args.data = &data;
    form.raise(over, args);
    return true;
  }

  auto* drop = static_cast<QDropEvent*>(event);
  const QMimeData* mime = drop->mimeData();
  if (!form.handler(over) && !form.handler(dropped)) {
    drop->ignore();
    if (event->type() == QEvent::DragEnter) hideDropTarget();
    return true;
  }
  drop->acceptProposedAction();
  toControlUnits(form, drop->position(), args.x, args.y);
  args.button = mouseButtons(drop->buttons());
  args.shift = shiftState(drop->modifiers());
  args.effect = dropEffect(drop->proposedAction());
  DropData data = dropDataFrom(mime);
  args.data = &data;

  if (event->type() == QEvent::Drop) {
    dragTarget_ = nullptr;
    hideDropTarget();
    form.raise(dropped, args);
    return true;
  }
  args.state = event->type() == QEvent::DragEnter ? 0 : 2;
  if (event->type() == QEvent::DragEnter) {
    // What is dragged, for the leave that carries no data.
    dragTarget_ = widget;
    showDropTarget(widget);
    dragMime_.clear();
    if (mime) {
      for (const QString& format : mime->formats()) dragMime_.setData(format, mime->data(format));
    }
  }
  form.raise(over, args);
  return true;
}

// ---------------------------------------------------------------- control drags

QtFace::ControlDrag::~ControlDrag() {
  if (cursorSet) QGuiApplication::restoreOverrideCursor();
  delete image.data();
  if (watch) {
    QCoreApplication::instance()->removeEventFilter(watch);
    // It may be the filter that is running now.
    watch->deleteLater();
  }
}

void QtFace::startControlDrag(Form& form, Control& control, QWidget* widget, const QMouseEvent& press) {
  FormView* view = viewOf(form);
  if (!view || !view->window) return;
  endControlDrag();
  auto drag = std::make_unique<ControlDrag>();
  drag->form = &form;
  drag->source = &control;
  drag->window = view->window;
  drag->sourceWidget = widget;
  drag->pressedAt = press.globalPosition();
  drag->hotSpot = press.position().toPoint();
  drag->pointer = drag->pressedAt;
  drag->watch = new DragWatch(*this, router_.get());
  QCoreApplication::instance()->installEventFilter(drag->watch);
  controlDrag_ = std::move(drag);
  // The control under the press is the first one the drag is over.
  moveControlDrag(press.globalPosition());
}

bool QtFace::controlDragInput(QObject* watched, QEvent* event) {
  // Each event once, as its widget gets it, not again as its window does.
  if (!controlDrag_ || !watched->isWidgetType()) return false;
  switch (event->type()) {
  case QEvent::MouseMove: {
    const auto* mouse = static_cast<QMouseEvent*>(event);
    // Without the left button the release went elsewhere: nothing is dropped.
    if (!mouse->buttons().testFlag(Qt::LeftButton))
      cancelControlDrag();
    else
      moveControlDrag(mouse->globalPosition());
    return true;
  }
  case QEvent::MouseButtonRelease: {
    const auto* mouse = static_cast<QMouseEvent*>(event);
    if (mouse->button() == Qt::LeftButton) dropControlDrag(mouse->globalPosition());
    return true;
  }
  case QEvent::MouseButtonDblClick:
    // The second press of a double click, which started this drag.
    return true;
  case QEvent::MouseButtonPress:
    // Another button pressed while dragging ends the drag with nothing dropped.
    cancelControlDrag();
    return true;
  case QEvent::KeyPress:
    if (static_cast<QKeyEvent*>(event)->key() != Qt::Key_Escape) return false;
    cancelControlDrag();
    return true;
  default:
    return false;
  }
}

void QtFace::moveControlDrag(QPointF global) {
  ControlDrag* drag = controlDrag_.get();
  if (!drag) return;
  if (!drag->window || !drag->sourceWidget || ended()) {
    endControlDrag();
    return;
  }
  drag->pointer = global;
  if (!drag->image && (global - drag->pressedAt).manhattanLength() >= QApplication::startDragDistance())
    showControlDragImage(*drag);
  if (drag->image) drag->image->move(drag->window->mapFromGlobal(global).toPoint() - drag->hotSpot);

  QWidget* over = controlDragTargetAt(*drag, global);
  if (drag->cursorSet) QGuiApplication::changeOverrideCursor(over ? Qt::DragMoveCursor : Qt::ForbiddenCursor);
  Control& source = *drag->source;
  if (over == drag->target) {
    if (over) raiseControlDragEvent(over, source, global, "_DragOver", kDragOver);
    return;
  }
  QPointer<QWidget> left = drag->target;
  drag->target = over;
  if (left) raiseControlDragEvent(left, source, global, "_DragOver", kDragLeave);
  // The leave may have ended the drag.
  if (over && controlDrag_.get() == drag)
    raiseControlDragEvent(over, source, global, "_DragOver", kDragEnter);
}

void QtFace::dropControlDrag(QPointF global) {
  moveControlDrag(global);
  ControlDrag* drag = controlDrag_.get();
  if (!drag) return;
  const QPointer<QWidget> target = drag->target;
  Control& source = *drag->source;
  // The image goes before the drop arranges the bar anew.
  endControlDrag();
  if (target && !ended()) raiseControlDragEvent(target, source, global, "_DragDrop", 0);
}

void QtFace::cancelControlDrag() {
  ControlDrag* drag = controlDrag_.get();
  if (!drag) return;
  const QPointer<QWidget> target = drag->target;
  Control& source = *drag->source;
  const QPointF pointer = drag->pointer;
  endControlDrag();
  if (target && !ended()) raiseControlDragEvent(target, source, pointer, "_DragOver", kDragLeave);
}

void QtFace::endControlDrag() {
  controlDrag_.reset();
}

void QtFace::showControlDragImage(ControlDrag& drag) {
  QWidget* control = drag.sourceWidget;
  const QPixmap face = control->grab();
  QPixmap shown(face.size());
  shown.setDevicePixelRatio(face.devicePixelRatio());
  shown.fill(Qt::transparent);
  {
    QPainter painter(&shown);
    painter.setOpacity(kDragImageOpacity);
    painter.drawPixmap(QPoint(0, 0), face);
    painter.setOpacity(1);
    painter.setPen(QPen(control->palette().color(QPalette::Highlight), 1, Qt::DashLine));
    painter.drawRect(QRect(QPoint(0, 0), control->size()).adjusted(0, 0, -1, -1));
  }
  auto* image = new QLabel(drag.window);
  image->setObjectName(QStringLiteral("controlDragImage"));
  image->setAttribute(Qt::WA_TransparentForMouseEvents);
  image->setPixmap(shown);
  image->resize(control->size());
  image->show();
  image->raise();
  drag.image = image;
  QGuiApplication::setOverrideCursor(Qt::DragMoveCursor);
  drag.cursorSet = true;
}

QWidget* QtFace::controlDragTargetAt(const ControlDrag& drag, QPointF global) const {
  QWidget* window = drag.window;
  // Only the drag's own window takes it, and only where no other window of
  // the program lies over it.
  if (QApplication::topLevelAt(global.toPoint()) != window) return nullptr;
  const QPoint local = window->mapFromGlobal(global).toPoint();
  if (!window->rect().contains(local)) return nullptr;
  QWidget* hit = window->childAt(local);
  while (hit && !bindings_.contains(hit)) hit = hit->parentWidget();
  if (!hit) hit = window;
  Binding binding = bindings_.value(hit);
  // As with the mouse, a disabled control is its form.
  if (binding.control && !binding.control->Enabled()) {
    hit = window;
    binding = bindings_.value(hit);
  }
  if (!binding.form) return nullptr;
  const std::string prefix = binding.control ? binding.control->name() : std::string("Form");
  if (!binding.form->handler(prefix + "_DragOver") && !binding.form->handler(prefix + "_DragDrop"))
    return nullptr;
  return hit;
}

void QtFace::raiseControlDragEvent(QWidget* target, Control& source, QPointF global, const char* event,
                                   int state) {
  const auto it = bindings_.constFind(target);
  if (it == bindings_.cend()) return;
  const Binding binding = *it;
  EventArgs args;
  args.index = binding.control ? binding.control->index() : -1;
  args.source = &source;
  args.state = state;
  toControlUnits(*binding.form, target->mapFromGlobal(global), args.x, args.y);
  const std::string prefix = binding.control ? binding.control->name() : std::string("Form");
  binding.form->raise(prefix + event, args);
}

} // namespace qb
