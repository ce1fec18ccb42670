// quillbay: the bar on the Linux desktop, with Qt windows and the host's
// services.
//
//   quillbay [--folder DIR]         runs the bar, keeping its settings in the
//                                   program folder (platform/posix/program_folder.h);
//                                   when one runs already, brings it to the front
//   quillbay --toggle               the same, but shades a bar already in front
//   quillbay --help | --version     says how to use it, or its version
//   quillbay --screenshot FILE      runs it, saves a PNG of the main window
//                                   about 1.5 s after it is shown, and closes it
//   quillbay --startup-report       prints the time from the process's start
//                                   until the main window is shown and painted,
//                                   and the resident memory then; closes it
//   quillbay --measure-shade [DIR]  shades and restores the bar to the top and
//                                   to the side, prints how long each took
//                                   against its steps' own sleeps, and closes
//                                   it; with DIR, saves the screen while shaded

#include <QApplication>
#include <QScreen>
#include <QTimer>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "bar/form1.h"
#include "platform/message_catalog.h"
#include "platform/posix/clock.h"
#include "platform/posix/command_line.h"
#include "platform/posix/drives.h"
#include "platform/posix/ejector.h"
#include "platform/posix/files.h"
#include "platform/posix/gettext_catalog.h"
#include "platform/posix/installed_apps.h"
#include "platform/posix/program_folder.h"
#include "platform/posix/session.h"
#include "platform/posix/shell.h"
#include "platform/posix/shortcut_reader.h"
#include "platform/posix/sound.h"
#include "platform/qt/app_icon.h"
#include "platform/qt/copy_questions.h"
#include "platform/qt/deferred_drawings.h"
#include "platform/qt/dialogs.h"
#include "platform/qt/event_loop.h"
#include "platform/qt/face.h"
#include "platform/qt/file_watcher.h"
#include "platform/qt/first_paint.h"
#include "platform/qt/folder_watcher.h"
#include "platform/qt/fontconfig_setup.h"
#include "platform/qt/icons.h"
#include "platform/qt/instance.h"
#include "platform/qt/measuring.h"
#include "platform/qt/quiet_messages.h"
#include "platform/qt/startup_notices.h"
#include "platform/qt/startup_report.h"
#include "platform/qt/stop_signals.h"
#include "platform/qt/toolkit_translations.h"
#include "platform/qt/tray.h"
#include "platform/qt/units.h"
#include "platform/qt/user_activation.h"
#include "platform/qt/window_system.h"
#include "settings/module1.h"

namespace {

constexpr int kScreenshotDelayMilliseconds = 1500;
constexpr int kLateTrayMilliseconds = 3000;
// Lets the window manager frame and place the bar before a measurement, and
// the bar rest between two of them.
constexpr int kSettleMilliseconds = 500;
// How often a save that failed is tried again.
constexpr int kSaveRetryMilliseconds = 30000;

using SteadyClock = std::chrono::steady_clock;

double millisecondsBetween(SteadyClock::time_point from, SteadyClock::time_point to) {
  return std::chrono::duration<double, std::milli>(to - from).count();
}

// What Qt is started with: no argument of the user's, so that none is read
// as one of Qt's own options; the window system the bar chose, if any.
class QtArguments {
public:
  QtArguments(const char* program, const std::optional<std::string>& windowSystem) {
    words_.emplace_back(program);
    if (windowSystem) {
      words_.emplace_back("-platform");
      words_.push_back(*windowSystem);
    }
    for (std::string& word : words_) pointers_.push_back(word.data());
    pointers_.push_back(nullptr);
    count_ = static_cast<int>(words_.size());
  }
  int& count() { return count_; }
  char** values() { return pointers_.data(); }

private:
  std::vector<std::string> words_;
  std::vector<char*> pointers_;
  int count_ = 0;
};

} // namespace

int main(int argc, char* argv[]) {
  qb::StartupTimeline timeline;
  // Read before any window system is reached, so that --help and --version
  // work without one.
  const qb::GettextCatalog gettextCatalog(
      qb::localeFolderFor(qb::folderSourcesOfThisProcess(std::nullopt).binaryFolder));
  const qb::PseudoCatalog pseudoCatalog;
  const char* const languages = std::getenv("LANGUAGE");
  const bool pseudo = languages && qb::firstLanguage(languages) == qb::kPseudoLanguage;
  const qb::Catalog& catalog = pseudo ? static_cast<const qb::Catalog&>(pseudoCatalog) : gettextCatalog;
  const qb::CommandLine command =
      qb::parseCommandLine(std::vector<std::string>(argv + 1, argv + argc), catalog);
  const qb::FolderSources sources = qb::folderSourcesOfThisProcess(command.folder);
  switch (command.action) {
  case qb::CommandLine::Action::Help:
    std::fputs(catalog.tr(qb::kHelpText).c_str(), stdout);
    return 0;
  case qb::CommandLine::Action::Version:
    std::printf("%s %s\n", qb::kAppTitle, qb::kVersion);
    return 0;
  case qb::CommandLine::Action::Usage:
    std::fprintf(stderr, "quillbay: %s\n%s\n", command.problem.c_str(), catalog.tr(qb::kUsageLine).c_str());
    return 2;
  case qb::CommandLine::Action::Run:
    break;
  }
  const std::optional<QString> screenshot =
      command.screenshot ? std::optional(QString::fromStdString(*command.screenshot)) : std::nullopt;
  const bool startupReport = command.startupReport;
  const std::optional<QString> measureShade =
      command.measureShade ? std::optional(QString::fromStdString(*command.measureShade)) : std::nullopt;

  const qb::FolderChoice chosen = qb::chooseProgramFolder(sources, catalog);
  if (!chosen.problem.empty()) std::fprintf(stderr, "quillbay: %s\n", chosen.problem.c_str());
  const std::string& programFolder = chosen.folder;

  qb::ProcessEnvironment environment;
  const auto variable = [&environment](const char* name) { return environment.get(name); };
  const qb::FontconfigSetup fontconfig;
  QtArguments qtArguments(argv[0], qb::windowSystemFor(variable));
  qb::installQuietMessages();
  QApplication app(qtArguments.count(), qtArguments.values());
  // The toolkit's own dialogs in the toolkit's words; the bar's texts from its catalog.
  const qb::ToolkitTranslations toolkitTranslations(catalog);
  timeline.mark("the toolkit and the window system reached");
  QApplication::setApplicationName(QStringLiteral("quillbay"));
  QApplication::setApplicationVersion(QString::fromLatin1(qb::kVersion));
  // Names the menu entry, so that the desktop shows the bar with its icon.
  QGuiApplication::setDesktopFileName(QStringLiteral("quillbay"));
  QApplication::setWindowIcon(qb::applicationIcon());
  timeline.mark("the program's icon drawn");
  // A hidden bar (hide after use) still runs; only Form_Unload ends it.
  QApplication::setQuitOnLastWindowClosed(false);

  qb::QtEventLoop qtLoop;
  qb::CountingLoop loop(qtLoop);
  qb::PosixClock clock;
  qb::LogindSession session;
  session.setCatalog(catalog);
  qb::PosixDrives drives;
  qb::UdisksEjector ejector(drives);
  ejector.setCatalog(catalog);
  qb::QtCopyQuestions copyQuestions;
  qb::PosixShell shell(&copyQuestions);
  const auto startupNotifier = qb::X11StartupNotifier::onX11();
  shell.setStartupNotifier(startupNotifier.get());
  shell.setCatalog(catalog);
  qb::PosixShortcutReader shortcuts;
  shortcuts.setCatalog(catalog);
  // Icons are drawn when shown, or in idle time once the bar is on the screen.
  qb::DeferredDrawings drawings;
  // Programs without an icon of their own show that of the application that starts them.
  qb::InstalledApps apps;
  qb::QtIcons icons([&shortcuts](const std::string& path) { return shortcuts.read(path).icon; }, &drawings,
                    [&apps](const std::string& program) {
                      const auto starter = apps.starting(program);
                      return starter ? starter->icon : std::string();
                    });
  qb::CanberraSound sound(qb::cueFolders(sources.binaryFolder));
  qb::QtTray tray;
  qb::QtDialogs dialogs(&apps);
  std::function<void(const std::string&)> activateWindow;
  std::function<void(const std::string&)> toggleWindow;
  qb::QtInstance instance(
      programFolder,
      [&activateWindow](const std::string& title) {
        if (activateWindow) activateWindow(title);
      },
      [&toggleWindow](const std::string& title) {
        if (toggleWindow) toggleWindow(title);
      });
  if (command.toggle) instance.setRequest(qb::QtInstance::Request::Toggle);
  // A copy waiting on the running one still ends when asked to.
  instance.setStopQuery([] { return qb::StopSignals::pending(); });
  qb::PosixFiles files;

  qb::Platform platform{programFolder, loop,  clock, session, drives,   ejector, shell,       shortcuts,
                        icons,         sound, tray,  dialogs, instance, files,   environment, catalog};
  qb::Module1 module(platform);

  qb::QtFace face(module.forms);
  const auto ended = [&] { return qtLoop.ended() || module.ended; };
  face.setEndedQuery(ended);
  face.setMainForm(&module.form1());
  tray.setEndedQuery(ended);
  ejector.whenRefusedLate([&app, &module, ended](char letter, const qb::ServiceResult& result) {
    QMetaObject::invokeMethod(
        &app,
        [&module, ended, letter, reason = result.reason] {
          if (!ended()) module.EjectRefusedLate(letter, reason);
        },
        Qt::QueuedConnection);
  });
  // The window a later copy asked for, in front with the keyboard.
  const auto activate = [&](const std::string& title) {
    if (!face.activateByTitle(title)) return;
    if (QWidget* window = face.windowOf(module.form1()); window && module.form1().Caption() == title)
      qb::activateForUser(*window);
  };
  // From the event loop, not inside the asking socket's signal: bringing
  // the bar back runs events.
  activateWindow = [&](const std::string& title) {
    QTimer::singleShot(0, &app, [&, title] {
      if (ended()) return;
      face.rememberKeyboardOwner();
      module.ActivatedByLaterCopy(title);
      activate(title);
    });
  };
  toggleWindow = [&](const std::string& title) {
    QTimer::singleShot(0, &app, [&, title] {
      if (ended()) return;
      const QWidget* window = face.windowOf(module.form1());
      const bool inFront = window && window->isVisible() && window->isActiveWindow();
      face.rememberKeyboardOwner();
      if (module.ToggledByLaterCopy(title, inFront)) activate(title);
    });
  };

  const auto close = [&] {
    if (!ended()) module.form1().Unload();
    if (!qtLoop.ended()) QCoreApplication::exit(0);
  };
  // The end of the session, a shutdown or Ctrl+C close the bar as its close
  // box does: Form_Unload saves the settings.
  qb::StopSignals stopSignals(close);
  const auto measure = [&] {
    const QString folder = measureShade.value_or(QString());
    const auto grabScreen = [&](const char* name) {
      if (folder.isEmpty()) return;
      if (QScreen* screen = QGuiApplication::primaryScreen())
        screen->grabWindow(0).save(folder + QLatin1Char('/') + QLatin1String(name), "PNG");
    };
    qb::settle(kSettleMilliseconds);
    struct Mode {
      std::int16_t value;
      const char* name;
    };
    for (const Mode mode : {Mode{0, "top"}, Mode{1, "side"}}) {
      module.WindowShadeMode = mode.value;
      for (const char* direction : {"shade", "restore"}) {
        if (ended()) return;
        loop.reset();
        const auto start = SteadyClock::now();
        module.ShadeToggle();
        const auto end = SteadyClock::now();
        // The animation ends with its last step's sleep; the rest of the
        // toggle sets the final place and saves the settings.
        const double animation = millisecondsBetween(start, loop.lastSleepEnd());
        std::printf("%-4s %-7s %3d steps: their 1 ms sleeps would give %3d ms; the animation took %6.1f ms"
                    " (slept %5.1f ms, %.2f ms a step besides); the whole toggle %6.1f ms;"
                    " Form1 at %.0f, %.0f twips\n",
                    mode.name, direction, loop.sleeps(), loop.askedMilliseconds(), animation,
                    loop.sleptMilliseconds(),
                    loop.sleeps() > 0 ? (animation - loop.sleptMilliseconds()) / loop.sleeps() : 0.0,
                    millisecondsBetween(start, end), module.form1().Left(), module.form1().Top());
        std::fflush(stdout);
        qb::settle(kSettleMilliseconds);
        if (module.WindowShade != 0) grabScreen(mode.value == 0 ? "shaded-top.png" : "shaded-side.png");
      }
    }
  };

  // What the first sight of the bar does not need waits until it is on the
  // screen: the notification-area icon, and (drawings) the icons of buttons
  // out of sight. Sound is loaded on the first cue.
  tray.holdBack();
  // A bar that is never painted (no window system shows it) still gets its
  // icon after a while; a painted one has it by then, and does not wake for
  // it.
  QTimer lateTray;
  lateTray.setSingleShot(true);
  QObject::connect(&lateTray, &QTimer::timeout, [&] { tray.release(); });
  qb::FirstPaint firstPaint([&]() -> QWidget* { return face.windowOf(module.form1()); },
                            [&] {
                              if (startupReport) {
                                timeline.mark("Form1 shown and painted");
                                timeline.print();
                              }
                              lateTray.stop();
                              tray.release();
                              if (measureShade) measure();
                              if (startupReport || measureShade) close();
                            });
  lateTray.start(kLateTrayMilliseconds);
  drawings.startAfterFirstPaint([&]() -> QWidget* { return face.windowOf(module.form1()); });

  timeline.mark("services and forms made");
  // Form_Load starts the bar, or hands over to a copy that already runs.
  module.form1().Load();
  timeline.mark("Form_Load done: Form1 shown, not yet painted");
  if (ended()) return 0;

  // A hand edit of the settings file while the bar runs is taken in; a save
  // that failed is tried again now and then, so that it lands once the disk
  // has room again. The retry timer runs only while a save has failed: an
  // idle bar wakes for nothing.
  qb::QtFileWatcher settingsWatcher;
  settingsWatcher.watch(module.settingsPath(), [&] {
    if (!ended()) module.SettingsFileChanged();
  });
  // The eject button follows the drives plugged in and pulled out.
  qb::QtDriveWatcher driveWatcher(QString::fromLatin1(qb::kDeviceFolder));
  driveWatcher.watch([&] {
    if (!ended()) module.RefreshEjectDrives();
  });
  QTimer saveRetry;
  saveRetry.setInterval(kSaveRetryMilliseconds);
  QObject::connect(&saveRetry, &QTimer::timeout, [&] {
    if (!ended()) module.RetrySave();
  });
  module.whenSaveRetryNeeded = [&saveRetry](bool needed) {
    if (needed)
      saveRetry.start();
    else
      saveRetry.stop();
  };
  if (module.UnsavedChanges) saveRetry.start();

  if (screenshot && !screenshot->isEmpty()) {
    QTimer::singleShot(kScreenshotDelayMilliseconds, &app, [&] {
      if (QWidget* window = face.windowOf(module.form1())) qb::grabWindow(*window).save(*screenshot, "PNG");
      close();
    });
  }
  const int status = QApplication::exec();
  // A quit the program did not ask for (the session manager's) still
  // closes the bar.
  if (!ended()) module.form1().Unload();
  return status;
}
