// quillbay.exe: the bar on Windows, with Win32 windows and the host's
// services.
//
//   quillbay [--folder DIR]     runs the bar, keeping its settings in the
//                               program folder (beside quillbay.exe, or
//                               %APPDATA%\Quillbay when that cannot be
//                               written); when one runs already, brings it
//                               to the front
//   quillbay --help | --version says how to use it, or its version

#include <windows.h>

#include <ole2.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "bar/form1.h"
#include "platform/win32/dialogs.h"
#include "platform/win32/drive_watcher.h"
#include "platform/win32/drives.h"
#include "platform/win32/ejector.h"
#include "platform/win32/event_loop.h"
#include "platform/win32/face.h"
#include "platform/win32/file_watcher.h"
#include "platform/win32/files.h"
#include "platform/win32/icons.h"
#include "platform/win32/instance.h"
#include "platform/win32/program_folder.h"
#include "platform/win32/session.h"
#include "platform/win32/shell.h"
#include "platform/win32/shortcut_reader.h"
#include "platform/win32/sound.h"
#include "platform/win32/text.h"
#include "platform/win32/tray.h"
#include "platform/win32/user_catalog.h"
#include "settings/module1.h"

namespace {

// How often a save that failed is tried again.
constexpr UINT kSaveRetryMilliseconds = 30000;

constexpr const char* kUsage = qb::trLater("Usage: quillbay [--folder DIR] [--help] [--version]");

struct Options {
  std::optional<std::string> folder;
  bool help = false;
  bool version = false;
  std::string problem;
};

Options readOptions(const std::vector<std::string>& words) {
  Options options;
  for (std::size_t i = 0; i < words.size(); ++i) {
    const std::string& word = words[i];
    if (word == "--help" || word == "-h" || word == "/?") {
      options.help = true;
    } else if (word == "--version") {
      options.version = true;
    } else if (word == "--folder" && i + 1 < words.size()) {
      options.folder = words[++i];
    } else if (word.rfind("--folder=", 0) == 0) {
      options.folder = word.substr(9);
    } else {
      options.problem = "unknown argument: " + word;
      return options;
    }
  }
  return options;
}

// The command line's words after the program's name (split by the C
// runtime, as Windows splits a command line), in UTF-8; a word the code
// page cannot hold (the settings file is kept in it) is refused rather than
// changed.
std::optional<std::vector<std::string>> argumentWords(int count, wchar_t** words) {
  std::vector<std::string> result;
  bool held = true;
  for (int i = 1; i < count; ++i) {
    const auto word = qb::narrowHeld(words[i]);
    if (!word) held = false;
    result.push_back(word.value_or(std::string()));
  }
  if (!held) return std::nullopt;
  return result;
}

// Standard output or error, when the program has them: a Windows program
// started from a console writes there, in UTF-16 so that every language
// shows whatever the console's code page; into a pipe or a file it writes
// UTF-8. One started from the desktop has nowhere to write, and nothing is
// lost.
void say(FILE* stream, const std::string& text) {
  std::fflush(stream);
  const HANDLE handle = ::GetStdHandle(stream == stdout ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE);
  DWORD mode = 0;
  if (handle != nullptr && handle != INVALID_HANDLE_VALUE && ::GetConsoleMode(handle, &mode)) {
    const std::wstring wide = qb::widen(text);
    DWORD written = 0;
    ::WriteConsoleW(handle, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr);
    return;
  }
  std::fputs(text.c_str(), stream);
  std::fflush(stream);
}

} // namespace

int wmain(int count, wchar_t** words) {
  // The bar's texts in the user's language.
  const std::unique_ptr<const qb::Catalog> catalog = qb::userCatalog();
  const std::string usage = catalog->tr(kUsage) + "\n";
  const auto arguments = argumentWords(count, words);
  if (!arguments) {
    say(stderr, "quillbay: an argument holds characters this system's code page cannot hold\n" + usage);
    return 2;
  }
  const Options options = readOptions(*arguments);
  if (!options.problem.empty()) {
    say(stderr, "quillbay: " + options.problem + "\n" + usage);
    return 2;
  }
  if (options.help) {
    say(stdout, usage);
    return 0;
  }
  if (options.version) {
    say(stdout, std::string(qb::kAppTitle) + " " + qb::kVersion + "\n");
    return 0;
  }

  // Drops and the shell's own dialogs need OLE on this thread.
  if (FAILED(::OleInitialize(nullptr))) return 1;
  const qb::WindowsFolderChoice chosen =
      qb::chooseWindowsProgramFolder(qb::windowsFolderSourcesOfThisProcess(options.folder), *catalog);
  // A program started from the desktop has no standard error: what the user
  // must know about the folder is shown.
  if (!chosen.refusal.empty()) {
    ::MessageBoxW(nullptr, qb::widen(chosen.refusal).c_str(), qb::widen(qb::kAppTitle).c_str(),
                  MB_OK | MB_ICONERROR | MB_SETFOREGROUND);
    return 2;
  }
  for (const std::string& said : {chosen.notice, chosen.problem}) {
    if (!said.empty())
      ::MessageBoxW(nullptr, qb::widen(said).c_str(), qb::widen(qb::kAppTitle).c_str(),
                    MB_OK | MB_ICONINFORMATION | MB_SETFOREGROUND);
  }

  // The face comes after the program it shows; the services that own
  // windows ask it for the bar's window when they need it.
  std::unique_ptr<qb::Win32Face> face;
  qb::Module1* program = nullptr;
  const auto barWindow = [&]() -> HWND {
    return face && program ? face->windowOf(program->form1()) : nullptr;
  };
  const auto activeWindow = [&]() -> HWND {
    const HWND active = ::GetActiveWindow();
    return active ? active : barWindow();
  };

  qb::Win32EventLoop loop;
  qb::Win32Clock clock;
  qb::Win32Session session;
  qb::Win32Drives drives;
  qb::Win32Ejector ejector;
  qb::Win32Shell shell(barWindow, *catalog);
  qb::Win32ShortcutReader shortcuts(*catalog);
  qb::Win32Icons icons;
  // Cues come beside quillbay.exe; one the user put in the program folder
  // is played too.
  qb::Win32Sound sound({qb::binaryFolderOfThisProcess()});
  qb::Win32Tray tray;
  qb::Win32Dialogs dialogs(activeWindow, *catalog);
  qb::Win32Instance instance(chosen.folder);
  qb::Win32Files files;
  qb::Win32Environment environment;

  qb::Platform platform{chosen.folder, loop,  clock, session, drives,   ejector, shell,       shortcuts,
                        icons,         sound, tray,  dialogs, instance, files,   environment, *catalog};
  qb::Module1 module(platform);
  program = &module;
  face = std::make_unique<qb::Win32Face>(module.forms, *catalog);
  const auto ended = [&] { return loop.quitting() || module.ended; };
  face->setEndedQuery(ended);
  face->setMainForm(&module.form1());
  tray.setEndedQuery(ended);
  // A later copy asked for the bar: it comes back as a left click on its
  // tray icon brings it.
  face->setLaterCopyHandler([&](const std::string& title) {
    if (ended()) return;
    face->rememberKeyboardOwner();
    module.ActivatedByLaterCopy(title);
    if (!ended()) face->activateByTitle(title);
  });

  // The notification-area icon waits until the bar is on the screen: asking
  // for it loads the shell's library and waits for the taskbar's answer.
  tray.holdBack();
  // Form_Load starts the bar, or hands over to a copy that already runs.
  module.form1().Load();
  int status = 0;
  if (!ended()) {
    // A hand edit of the settings file while the bar runs is taken in; a
    // save that failed is tried again now and then.
    qb::Win32FileWatcher settingsWatcher;
    settingsWatcher.watch(module.settingsPath(), [&] {
      if (!ended()) module.SettingsFileChanged();
    });
    // The eject button follows the drives plugged in and pulled out.
    qb::Win32DriveWatcher driveWatcher;
    driveWatcher.watch([&] {
      if (!ended()) module.RefreshEjectDrives();
    });
    // The retry timer runs only while a save has failed: an idle bar wakes
    // for nothing.
    UINT_PTR saveRetry = 0;
    const auto runSaveRetry = [&saveRetry](bool needed) {
      if (needed && saveRetry == 0) saveRetry = ::SetTimer(nullptr, 0, kSaveRetryMilliseconds, nullptr);
      if (!needed && saveRetry != 0) {
        ::KillTimer(nullptr, saveRetry);
        saveRetry = 0;
      }
    };
    module.whenSaveRetryNeeded = runSaveRetry;
    runSaveRetry(module.UnsavedChanges);
    MSG message{};
    // The first time nothing waits (the bar shown and painted), the icon comes.
    bool trayHeld = true;
    while (true) {
      if (trayHeld && !::PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE)) {
        trayHeld = false;
        tray.release();
      }
      if (!qb::nextMessage(message)) break;
      if (message.message == WM_TIMER && message.hwnd == nullptr && saveRetry != 0 &&
          message.wParam == saveRetry) {
        if (!ended()) module.RetrySave();
        continue;
      }
      ::TranslateMessage(&message);
      ::DispatchMessageW(&message);
    }
    status = message.message == WM_QUIT ? static_cast<int>(message.wParam) : 0;
    // A quit the program did not ask for (the session's end) still closes
    // the bar as its close box does.
    if (!ended()) module.form1().Unload();
    module.whenSaveRetryNeeded = nullptr;
    runSaveRetry(false);
  }
  face.reset();
  ::OleUninitialize();
  return status;
}
