#pragma once
// How Qt's input reads for the handlers, shared by the Qt face's files: the
// buttons and shift keys as numbers, the kinds of event, and which targets
// take drops.

#include <QEvent>
#include <Qt>
#include <string>

#include "platform/forms.h"

namespace qb {

inline int mouseButtons(Qt::MouseButtons buttons) {
  return (buttons.testFlag(Qt::LeftButton) ? 1 : 0) | (buttons.testFlag(Qt::RightButton) ? 2 : 0) |
         (buttons.testFlag(Qt::MiddleButton) ? 4 : 0);
}

inline int shiftState(Qt::KeyboardModifiers modifiers) {
  return (modifiers.testFlag(Qt::ShiftModifier) ? 1 : 0) | (modifiers.testFlag(Qt::ControlModifier) ? 2 : 0) |
         (modifiers.testFlag(Qt::AltModifier) ? 4 : 0);
}

inline bool isMouseEvent(QEvent::Type type) {
  return type == QEvent::MouseButtonPress || type == QEvent::MouseButtonRelease ||
         type == QEvent::MouseButtonDblClick || type == QEvent::MouseMove;
}

inline bool isDragEvent(QEvent::Type type) {
  return type == QEvent::DragEnter || type == QEvent::DragMove || type == QEvent::DragLeave ||
         type == QEvent::Drop;
}

// A target takes drops of data from other programs when its form has a
// handler for them; control drags stay inside the face.
inline bool takesDrops(const Form& form, const std::string& prefix) {
  for (const char* event : {"_OLEDragDrop", "_OLEDragOver"}) {
    if (form.handler(prefix + event)) return true;
  }
  return false;
}

} // namespace qb
