// Drags and drops on the Qt face: data and files dropped from other
// programs (OLE drops), and controls dragged in automatic drag mode.

#include <QCoreApplication>
#include <QDrag>
#include <QDropEvent>
#include <QMimeData>
#include <QPointer>
#include <QUrl>
#include <string>

#include "platform/qt/face.h"
#include "platform/qt/face_events.h"
#include "platform/qt/face_view.h"
#include "platform/qt/units.h"

namespace qb {

namespace {

// A control dragged in automatic drag mode carries where it comes from.
constexpr const char* kControlMimeType = "application/x-quillbay-control";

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

// Files only when the data lists local files; anything else is other data.
DropData dropDataFrom(const QMimeData* mime) {
  DropData data;
  if (!mime || !mime->hasUrls()) return data;
  for (const QUrl& url : mime->urls()) {
    if (url.isLocalFile()) data.files.push_back(toPath(url.toLocalFile()));
  }
  data.hasFiles = !data.files.empty();
  return data;
}

} // namespace

Control* QtFace::dragSource(const QMimeData* mime) const {
  if (!mime || !mime->hasFormat(kControlMimeType)) return nullptr;
  const QList<QByteArray> fields = mime->data(kControlMimeType).split('\n');
  if (fields.size() != 4) return nullptr;
  // Only controls of this program's own forms; another copy's drag is data.
  if (fields[0].toLongLong() != QCoreApplication::applicationPid()) return nullptr;
  Form* form = forms_.find(fields[1].toStdString());
  if (!form || !form->Loaded() || !viewOf(*form)) return nullptr;
  bool ok = false;
  const int index = fields[3].toInt(&ok);
  return ok ? form->find(fields[2].toStdString(), index) : nullptr;
}

QMimeData* QtFace::controlDragData(const Control& control) {
  QByteArray payload = QByteArray::number(QCoreApplication::applicationPid());
  payload += '\n' + QByteArray::fromStdString(control.form().name()) + '\n' +
             QByteArray::fromStdString(control.name()) + '\n' + QByteArray::number(control.index());
  auto* mime = new QMimeData;
  mime->setData(kControlMimeType, payload);
  return mime;
}

void QtFace::startControlDrag(Control& control, QWidget* widget, QPoint hotSpot) {
  QPointer<QDrag> drag = new QDrag(router_.get());
  drag->setMimeData(controlDragData(control));
  drag->setPixmap(widget->grab());
  drag->setHotSpot(hotSpot);
  drag->exec(Qt::MoveAction, Qt::MoveAction);
  if (drag) drag->deleteLater();
}

bool QtFace::dragEvent(Form& form, Control* control, QWidget* widget, QEvent* event) {
  const std::string prefix = control ? control->name() : std::string("Form");
  EventArgs args;
  args.index = control ? control->index() : -1;

  if (event->type() == QEvent::DragLeave) {
    if (dragTarget_ != widget) return true;
    dragTarget_ = nullptr;
    args.state = 1;
    Control* source = dragInternal_ ? dragSource(&dragMime_) : nullptr;
    if (dragInternal_) {
      if (!source) return true;
      args.source = source;
      form.raise(prefix + "_DragOver", args);
    } else {
      DropData data = dropDataFrom(&dragMime_);
      args.data = &data;
      form.raise(prefix + "_OLEDragOver", args);
    }
    return true;
  }

  auto* drop = static_cast<QDropEvent*>(event);
  const QMimeData* mime = drop->mimeData();
  Control* source = dragSource(mime);
  const bool internal = source != nullptr;
  const std::string over = prefix + (internal ? "_DragOver" : "_OLEDragOver");
  const std::string dropped = prefix + (internal ? "_DragDrop" : "_OLEDragDrop");
  if (!form.handler(over) && !form.handler(dropped)) {
    drop->ignore();
    return true;
  }
  if (internal) {
    drop->setDropAction(Qt::MoveAction);
    drop->accept();
  } else {
    drop->acceptProposedAction();
  }
  toControlUnits(form, drop->position(), args.x, args.y);
  args.button = mouseButtons(drop->buttons());
  args.shift = shiftState(drop->modifiers());
  args.effect = dropEffect(drop->proposedAction());
  DropData data;
  if (internal) {
    args.source = source;
  } else {
    data = dropDataFrom(mime);
    args.data = &data;
  }

  if (event->type() == QEvent::Drop) {
    dragTarget_ = nullptr;
    form.raise(dropped, args);
    return true;
  }
  args.state = event->type() == QEvent::DragEnter ? 0 : 2;
  if (event->type() == QEvent::DragEnter) {
    // What is dragged, for the leave that carries no data.
    dragTarget_ = widget;
    dragInternal_ = internal;
    dragMime_.clear();
    if (mime) {
      for (const QString& format : mime->formats()) dragMime_.setData(format, mime->data(format));
    }
  }
  form.raise(over, args);
  return true;
}

} // namespace qb
