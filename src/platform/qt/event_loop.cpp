#include "platform/qt/event_loop.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>

namespace qb {

void QtEventLoop::yield() {
  if (ended_) return;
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
