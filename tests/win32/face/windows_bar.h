#pragma once
// The bar in real Win32 windows under Wine on a virtual display, on a
// program folder of its own: only the windows and the shell are real, the
// other services record. With the helpers its tests drive it with: the
// message loop run for a while, real X input through xdotool, and the
// windows' rectangles read back.

#include <windows.h>

#include <commctrl.h>
#include <ole2.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "bar/form1.h"
#include "platform/headless/headless_platform.h"
#include "platform/win32/face.h"
#include "platform/win32/files.h"
#include "platform/win32/shell.h"
#include "platform/win32/text.h"
#include "settings/module1.h"
#include "support/temp_folder.h"
#include "support/wine_paths.h"

namespace qb::test {

using Clock = std::chrono::steady_clock;

// Runs the thread's messages until `done` answers true or `milliseconds`
// have passed; true when it did.
inline bool pumpUntil(const std::function<bool()>& done, int milliseconds) {
  const auto until = Clock::now() + std::chrono::milliseconds(milliseconds);
  while (true) {
    MSG message{};
    while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      ::TranslateMessage(&message);
      ::DispatchMessageW(&message);
    }
    if (done()) return true;
    if (Clock::now() >= until) return false;
    ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
  }
}

inline void pump(int milliseconds = 100) {
  pumpUntil([] { return false; }, milliseconds);
}

inline bool haveDisplay() {
  return std::getenv("DISPLAY") != nullptr && std::filesystem::exists("/usr/bin/xdotool");
}

// Runs xdotool, a Linux program Wine starts as it is, with the thread's
// messages running meanwhile; true when it ran to a good end in time. Wine
// gives no handle to wait on for a Linux process: the shell around it
// writes xdotool's status to a file when it is done.
inline bool xdotool(const std::string& arguments) {
  static int runs = 0;
  const std::string status =
      "/tmp/quillbay-face-xdotool-" + std::to_string(::GetCurrentProcessId()) + "-" + std::to_string(++runs);
  const std::filesystem::path seen(widen(windowsPathOf(status)));
  std::wstring command = widen("/bin/sh -c \"/usr/bin/xdotool " + arguments + "; echo $? >" + status + "\"");
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!::CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                        &process))
    return false;
  ::CloseHandle(process.hThread);
  ::CloseHandle(process.hProcess);
  const bool ended =
      pumpUntil([&] { return std::filesystem::exists(seen) && std::filesystem::file_size(seen) > 0; }, 10000);
  std::ifstream in(seen);
  int code = -1;
  in >> code;
  in.close();
  std::error_code ignored;
  std::filesystem::remove(seen, ignored);
  return ended && code == 0;
}

// The test thread's top-level windows of the window class `kind`.
inline std::vector<HWND> threadWindowsOf(const wchar_t* kind) {
  struct Search {
    const wchar_t* kind;
    std::vector<HWND> found;
  } search{kind, {}};
  ::EnumThreadWindows(
      ::GetCurrentThreadId(),
      [](HWND candidate, LPARAM data) -> BOOL {
        auto& wanted = *reinterpret_cast<Search*>(data);
        wchar_t name[64] = {};
        ::GetClassNameW(candidate, name, 64);
        if (std::wstring(name) == wanted.kind) wanted.found.push_back(candidate);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

// The test thread's tooltip windows that hold a tool of `form`'s window.
inline std::vector<HWND> tooltipsOf(HWND form) {
  std::vector<HWND> found;
  for (HWND tooltips : threadWindowsOf(TOOLTIPS_CLASSW)) {
    const auto count = static_cast<int>(::SendMessageW(tooltips, TTM_GETTOOLCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
      TTTOOLINFOW tool{};
      tool.cbSize = sizeof tool;
      if (::SendMessageW(tooltips, TTM_ENUMTOOLSW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&tool)) &&
          tool.hwnd == form) {
        found.push_back(tooltips);
        break;
      }
    }
  }
  return found;
}

inline RECT screenRect(HWND window) {
  RECT rect{};
  ::GetWindowRect(window, &rect);
  return rect;
}

// A child window's rectangle inside its form's window.
inline RECT insideRect(HWND child) {
  RECT rect = screenRect(child);
  ::MapWindowPoints(nullptr, ::GetParent(child), reinterpret_cast<POINT*>(&rect), 2);
  return rect;
}

inline std::string describe(const RECT& rect) {
  return std::to_string(rect.left) + ", " + std::to_string(rect.top) + " " +
         std::to_string(rect.right - rect.left) + " x " + std::to_string(rect.bottom - rect.top);
}

inline RECT rectAt(int left, int top, int width, int height) {
  return RECT{left, top, left + width, top + height};
}

inline std::string record(const std::string& path, int section, const std::string& tip,
                          const std::string& text) {
  const char sep = '\xFF';
  return path + sep + std::to_string(section) + sep + tip + sep + text + sep;
}

// Three sections, ten buttons: six in the first, three in the second, one in
// the third; the window at 100, 100 pixels, 2500 x 5000 twips. The first
// button starts the argument printer with two arguments.
inline std::string settingsFile(const std::string& firstButton) {
  std::string ini = "[Options]\nEnableSound=0\nEnableColors=1\nEnableSystemButtons=1\nEnableOnTop=0\n"
                    "WindowLeft=1500\nWindowTop=1500\nWindowWidth=2500\nWindowHeight=5000\n"
                    "SectionNum=3\nLastSection=1\nSection1Name=Tools\nSection2Name=Docs & Notes\n"
                    "Section3Name=Games\n[Sections]\nColor1=255\nColor2=16711680\n[Buttons]\n";
  const int sections[] = {1, 1, 1, 1, 1, 1, 2, 2, 2, 3};
  for (int k = 0; k < 10; ++k) {
    const std::string path = k == 0 ? firstButton : "C:\\Tools\\prog" + std::to_string(k) + ".exe";
    ini += "Button" + std::to_string(k + 1) + "=" +
           record(path, sections[k], "tip " + std::to_string(k), "Button " + std::to_string(k)) + "\n";
  }
  return ini;
}

// Holds Ctrl down for the keys the thread reads while it lives.
class CtrlHeld {
public:
  CtrlHeld() {
    ::GetKeyboardState(before_);
    BYTE held[256];
    ::GetKeyboardState(held);
    held[VK_CONTROL] = held[VK_LCONTROL] = 0x80;
    ::SetKeyboardState(held);
  }
  ~CtrlHeld() { ::SetKeyboardState(before_); }
  CtrlHeld(const CtrlHeld&) = delete;
  CtrlHeld& operator=(const CtrlHeld&) = delete;

private:
  BYTE before_[256] = {};
};

// OLE on the test's thread, for the drop targets of the windows.
class OleOnThisThread {
public:
  OleOnThisThread() { ::OleInitialize(nullptr); }
  ~OleOnThisThread() { ::OleUninitialize(); }
  OleOnThisThread(const OleOnThisThread&) = delete;
  OleOnThisThread& operator=(const OleOnThisThread&) = delete;
};

// The first section holds all 200 buttons of the bar; the window as above.
inline std::string fullSectionFile(const std::string& firstButton) {
  std::string ini = "[Options]\nEnableSound=0\nEnableColors=1\nEnableSystemButtons=1\nEnableOnTop=0\n"
                    "WindowLeft=1500\nWindowTop=1500\nWindowWidth=2500\nWindowHeight=5000\n"
                    "SectionNum=1\nLastSection=1\nSection1Name=Tools\n[Sections]\nColor1=255\n[Buttons]\n";
  for (int k = 0; k < 200; ++k) {
    const std::string path = k == 0 ? firstButton : "C:\\Tools\\prog" + std::to_string(k) + ".exe";
    ini += "Button" + std::to_string(k + 1) + "=" +
           record(path, 1, "tip " + std::to_string(k), "Button " + std::to_string(k)) + "\n";
  }
  return ini;
}

class WindowsBar : public ::testing::Test {
protected:
  // With the settings file `settings` makes for the first button's command,
  // and the texts of `catalog`.
  explicit WindowsBar(std::string (*settings)(const std::string& firstButton) = settingsFile,
                      const Catalog& catalog = EnglishCatalog::instance()) {
    printer = windowsPathOf(QUILLBAY_SHOW_ARGUMENTS);
    marker = windowsPathOf(folder.path()) + "\\seen";
    ::SetEnvironmentVariableW(L"QUILLBAY_ARGUMENTS_OUT", widen(marker).c_str());
    folder.write("Quillbay.ini", settings(printer + " \"two words\" plain"));
    host.setProgramFolder(windowsPathOf(folder.path()));
    Platform& recorded = host.platform();
    platform = std::make_unique<Platform>(
        Platform{recorded.programFolder, recorded.loop, recorded.clock, recorded.session, recorded.drives,
                 recorded.ejector, shell, recorded.shortcuts, recorded.icons, recorded.sound, recorded.tray,
                 recorded.dialogs, recorded.instance, files, recorded.environment, catalog});
    module = std::make_unique<Module1>(*platform);
    host.attach(module->forms);
    face = std::make_unique<Win32Face>(module->forms, catalog);
    module->form1().Load();
    pump(300);
  }
  ~WindowsBar() override {
    face.reset();
    host.detach();
    module.reset();
  }

  Form1& form() { return module->form1(); }
  HWND window() { return face->windowOf(form()); }
  HWND child(const char* name, int index = -1) { return face->windowOf(form().control(name, index)); }

  // What a window's frame adds to its inside, in pixels, and what of it the
  // layout's outer size takes: at most 8 x 22 pixels (120 x 330 twips).
  static SIZE frameOf(HWND window) {
    RECT frame{0, 0, 0, 0};
    ::AdjustWindowRectEx(&frame, static_cast<DWORD>(::GetWindowLongPtrW(window, GWL_STYLE)), FALSE,
                         static_cast<DWORD>(::GetWindowLongPtrW(window, GWL_EXSTYLE)));
    return SIZE{frame.right - frame.left, frame.bottom - frame.top};
  }
  // The outer size in pixels a form of `width` x `height` pixels gets.
  static SIZE outerSize(HWND window, int width, int height) {
    const SIZE frame = frameOf(window);
    return SIZE{width - std::min<LONG>(frame.cx, 8) + frame.cx,
                height - std::min<LONG>(frame.cy, 22) + frame.cy};
  }

  // The screen's point at the middle of a control.
  static POINT middleOf(HWND control) {
    const RECT rect = screenRect(control);
    return POINT{(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
  }
  static std::string at(POINT point) { return std::to_string(point.x) + " " + std::to_string(point.y); }

  // The working folder, then each argument the printer was started with.
  std::vector<std::string> seen() {
    const std::filesystem::path path(widen(marker));
    pumpUntil([&] { return std::filesystem::exists(path); }, 10000);
    std::ifstream in(path, std::ios::binary);
    const std::string bytes(std::istreambuf_iterator<char>(in), {});
    std::vector<std::string> words;
    std::size_t start = 0;
    for (std::size_t end; (end = bytes.find('\0', start)) != std::string::npos; start = end + 1)
      words.push_back(bytes.substr(start, end - start));
    return words;
  }

  OleOnThisThread ole;
  TempFolder folder;
  std::string printer;
  std::string marker;
  std::ostringstream log;
  Transcript transcript{log};
  HeadlessPlatform host{transcript};
  Win32Shell shell;
  Win32Files files;
  std::unique_ptr<Platform> platform;
  std::unique_ptr<Module1> module;
  std::unique_ptr<Win32Face> face;
};

} // namespace qb::test
