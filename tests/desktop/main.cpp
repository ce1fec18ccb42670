// The desktop tests run on an X display with a window manager, one
// application for all; without a display they are skipped.

#include <QApplication>
#include <QElapsedTimer>
#include <QTest>
#include <QWidget>
#include <cstdio>
#include <gtest/gtest.h>

namespace {

// The manager is at work once it frames a window shown now; one shown while
// it was still starting may stay unmanaged, so each try shows a new one.
bool windowManagerReady(int tries) {
  for (int attempt = 0; attempt < tries; ++attempt) {
    QWidget probe;
    probe.setGeometry(10, 10, 50, 50);
    probe.show();
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 1000) {
      QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
      if (probe.frameGeometry() != probe.geometry()) return true;
      QTest::qSleep(10);
    }
  }
  return false;
}

} // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("DISPLAY")) {
    std::puts("skipped: no X display (run through tools/with-window-manager.sh)");
    return 77;
  }
  qputenv("QT_QPA_PLATFORM", "xcb");
  QApplication app(argc, argv);
  QApplication::setQuitOnLastWindowClosed(false);
  if (!windowManagerReady(20)) {
    std::puts("no window manager framed a window within 20 s");
    return 1;
  }
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
