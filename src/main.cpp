// quillbay: the bar on the Linux desktop, with Qt windows and the host's
// services.
//
//   quillbay                    runs the bar
//   quillbay --screenshot FILE  runs it, saves a PNG of the main window
//                               about 1.5 s after it is shown, and closes it

#include <QApplication>
#include <QPixmap>
#include <QScreen>
#include <QTimer>
#include <functional>
#include <optional>
#include <string>

#include "bar/form1.h"
#include "platform/posix/clock.h"
#include "platform/posix/drives.h"
#include "platform/posix/ejector.h"
#include "platform/posix/files.h"
#include "platform/posix/session.h"
#include "platform/posix/shell.h"
#include "platform/posix/shortcut_reader.h"
#include "platform/posix/sound.h"
#include "platform/qt/app_icon.h"
#include "platform/qt/copy_questions.h"
#include "platform/qt/dialogs.h"
#include "platform/qt/event_loop.h"
#include "platform/qt/face.h"
#include "platform/qt/icons.h"
#include "platform/qt/instance.h"
#include "platform/qt/tray.h"
#include "platform/qt/units.h"
#include "settings/module1.h"

namespace {

constexpr int kScreenshotDelayMilliseconds = 1500;

std::optional<QString> screenshotFile(const QStringList& arguments) {
  const qsizetype at = arguments.indexOf(QStringLiteral("--screenshot"));
  if (at < 0 || at + 1 >= arguments.size()) return std::nullopt;
  return arguments.at(at + 1);
}

// The window with its frame as the screen shows it; without a window
// system to read back from, the window's own drawing.
QPixmap grabWindow(QWidget& window) {
  if (QScreen* screen = window.screen();
      screen && QGuiApplication::platformName() != QLatin1String("offscreen")) {
    const QRect frame = window.frameGeometry();
    const QPixmap shot = screen->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height());
    if (!shot.isNull()) return shot;
  }
  return window.grab();
}

} // namespace

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("quillbay"));
  QApplication::setWindowIcon(qb::applicationIcon());
  // A hidden bar (hide after use) still runs; only Form_Unload ends it.
  QApplication::setQuitOnLastWindowClosed(false);
  const std::optional<QString> screenshot = screenshotFile(QApplication::arguments());

  const std::string programFolder = qb::toPath(QCoreApplication::applicationDirPath());

  qb::QtEventLoop loop;
  qb::PosixClock clock;
  qb::LogindSession session;
  qb::PosixDrives drives;
  qb::UdisksEjector ejector(drives);
  qb::QtCopyQuestions copyQuestions;
  qb::PosixShell shell(&copyQuestions);
  qb::PosixShortcutReader shortcuts;
  qb::QtIcons icons([&shortcuts](const std::string& path) { return shortcuts.read(path).icon; });
  qb::CanberraSound sound;
  qb::QtTray tray;
  qb::QtDialogs dialogs;
  std::function<void(const std::string&)> activateWindow;
  qb::QtInstance instance(programFolder, [&activateWindow](const std::string& title) {
    if (activateWindow) activateWindow(title);
  });
  qb::PosixFiles files;
  qb::ProcessEnvironment environment;

  qb::Platform platform{programFolder, loop,  clock, session, drives,   ejector, shell,      shortcuts,
                        icons,         sound, tray,  dialogs, instance, files,   environment};
  qb::Module1 module(platform);

  qb::QtFace face(module.forms);
  const auto ended = [&] { return loop.ended() || module.ended; };
  face.setEndedQuery(ended);
  face.setMainForm(&module.form1());
  tray.setEndedQuery(ended);
  activateWindow = [&face](const std::string& title) { face.activateByTitle(title); };

  // Form_Load starts the bar, or hands over to a copy that already runs.
  module.form1().Load();
  if (ended()) return 0;

  if (screenshot) {
    QTimer::singleShot(kScreenshotDelayMilliseconds, &app, [&] {
      if (QWidget* window = face.windowOf(module.form1())) grabWindow(*window).save(*screenshot, "PNG");
      module.form1().Unload();
      if (!loop.ended()) QCoreApplication::exit(0);
    });
  }
  return QApplication::exec();
}
