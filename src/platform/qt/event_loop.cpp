#include "platform/qt/event_loop.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QGuiApplication>
#include <QThread>

namespace qb {

void QtEventLoop::yield() {
  if (ended_) return;
  // A round trip to the window system first, so that its answers to what
  // the program just did (a window moved, parts of it uncovered and to be
  // painted) are among the events run here, not a step later.
  if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
    QGuiApplication::sync();
  else
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void QtEventLoop::sleep(int milliseconds) {
  if (milliseconds > 0) QThread::msleep(static_cast<unsigned long>(milliseconds));
}

void QtEventLoop::quit() {
  ended_ = true;
  // exit(), not quit(): quit() would first ask every window to close.
  QCoreApplication::exit(0);
}

} // namespace qb
