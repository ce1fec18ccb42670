// Yielding, sleeping and ending on the application's event loop.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <gtest/gtest.h>

#include "platform/qt/event_loop.h"

namespace qb {
namespace {

TEST(QtEventLoop, YieldRunsWhatIsPending) {
  QtEventLoop loop;
  int ran = 0;
  // A zero-time timer and a queued call are both pending, and a single yield must run each of them
  // once.
  QTimer::singleShot(0, [&ran] { ++ran; });
  QMetaObject::invokeMethod(
      QCoreApplication::instance(), [&ran] { ++ran; }, Qt::QueuedConnection);
  loop.yield();
  EXPECT_EQ(ran, 2);
}

TEST(QtEventLoop, SleepRunsNoEvents) {
  QtEventLoop loop;
  bool ran = false;
  QMetaObject::invokeMethod(
      QCoreApplication::instance(), [&ran] { ran = true; }, Qt::QueuedConnection);
  QElapsedTimer clock;
  clock.start();
  // The sleep must block for at least 30 ms without dispatching the queued call. The yield
  // afterwards proves the call was still pending.
  loop.sleep(30);
  EXPECT_GE(clock.elapsed(), 30);
  EXPECT_FALSE(ran);
  loop.yield();
  EXPECT_TRUE(ran);
}

TEST(QtEventLoop, QuitEndsTheApplicationsLoopAndYieldsNoMore) {
  QtEventLoop loop;
  // quit runs from inside exec, so exec returns 0 only if quit ended the application's loop.
  QTimer::singleShot(0, [&loop] { loop.quit(); });
  // A watchdog: the test fails rather than hangs if quit does not end exec.
  QTimer watchdog;
  watchdog.setSingleShot(true);
  // Exiting with 1 makes the expectation on exec's result fail rather than leaving the test
  // waiting forever.
  QObject::connect(&watchdog, &QTimer::timeout, [] { QCoreApplication::exit(1); });
  watchdog.start(5000);
  EXPECT_EQ(QCoreApplication::exec(), 0);
  watchdog.stop();
  EXPECT_TRUE(loop.ended());

  bool ran = false;
  QMetaObject::invokeMethod(
      QCoreApplication::instance(), [&ran] { ran = true; }, Qt::QueuedConnection);
  // Once the loop has ended, yield dispatches nothing. The processEvents call that follows shows
  // the call was still queued.
  loop.yield();
  EXPECT_FALSE(ran);
  QCoreApplication::processEvents();
  EXPECT_TRUE(ran);
}

} // namespace
} // namespace qb
