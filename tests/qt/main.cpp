// The Qt tests run on the offscreen platform, with one application for all.

#include <QApplication>
#include <gtest/gtest.h>

namespace {

// The offscreen platform says what it cannot do (raise a window...) each
// time it is asked; the tests do not depend on it.
void quietPlatformNotes(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  if (message.startsWith(QLatin1String("This plugin does not support"))) return;
  qt_message_output(type, context, message);
}

} // namespace

int main(int argc, char** argv) {
  qInstallMessageHandler(quietPlatformNotes);
  // Also when the test list is read at build time, outside CTest's environment.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  QApplication::setQuitOnLastWindowClosed(false);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
