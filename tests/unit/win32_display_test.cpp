// What Windows shows itself, on a display: a failed open shows Windows' own
// error message, and the bar is told that the user knows; a copy asks
// Windows' own overwrite question; a later copy brings back the window of
// the running one.

#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include "platform/win32/files.h"
#include "platform/win32/instance.h"
#include "platform/win32/shell.h"
#include "platform/win32/text.h"
#include "support/temp_folder.h"

namespace qb {
namespace {

std::string textOf(HWND window) {
  wchar_t text[1024] = {};
  ::GetWindowTextW(window, text, static_cast<int>(std::size(text)));
  return narrow(text);
}

// A message without the line breaks and the full stop that end it.
std::string trimmed(std::string text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == '.')) text.pop_back();
  return text;
}

// Watches a thread for the dialog it shows (a message box, a question),
// reads the dialog's title and message and presses its button `answer`.
// Every wait is bounded: a dialog that never comes leaves `seen` false, and
// one that will not close leaves `closed` false, without holding the test.
class DialogWatcher {
public:
  DialogWatcher(DWORD thread, int answer) : thread_(thread), answer_(answer), worker_([this] { watch(); }) {}
  ~DialogWatcher() { finish(); }
  DialogWatcher(const DialogWatcher&) = delete;
  DialogWatcher& operator=(const DialogWatcher&) = delete;

  // Ends the watch, once the call that would show the dialog has returned.
  void finish() {
    stop_ = true;
    if (worker_.joinable()) worker_.join();
  }

  bool seen = false;
  bool closed = false;
  std::string title, text;

private:
  static constexpr int kStepMs = 50;
  static constexpr int kLookMs = 20000;
  static constexpr int kCloseMs = 5000;
  // The static control that holds a message box's text.
  static constexpr int kMessageTextId = 0xFFFF;

  void watch() {
    // Looks until the dialog appears, or until the call that would have
    // shown it has returned: a dialog holds its call until it is closed.
    for (int waited = 0; waited < kLookMs && !stop_; waited += kStepMs) {
      if (const HWND box = findBox()) {
        seen = true;
        title = textOf(box);
        text = textOf(::GetDlgItem(box, kMessageTextId));
        for (int closing = 0; closing < kCloseMs && ::IsWindow(box); closing += kStepMs) {
          ::PostMessageW(box, WM_COMMAND, MAKEWPARAM(answer_, BN_CLICKED), 0);
          ::Sleep(kStepMs);
        }
        closed = !::IsWindow(box);
        return;
      }
      ::Sleep(kStepMs);
    }
  }

  HWND findBox() const {
    HWND found = nullptr;
    ::EnumThreadWindows(
        thread_,
        [](HWND window, LPARAM into) -> BOOL {
          wchar_t className[16] = {};
          ::GetClassNameW(window, className, static_cast<int>(std::size(className)));
          if (std::wstring(className) != L"#32770" || !::IsWindowVisible(window)) return TRUE;
          *reinterpret_cast<HWND*>(into) = window;
          return FALSE;
        },
        reinterpret_cast<LPARAM>(&found));
    return found;
  }

  DWORD thread_;
  int answer_;
  std::atomic<bool> stop_{false};
  std::thread worker_;
};

TEST(Win32ShellOnDisplay, AFileTheShellCannotOpenShowsWindowsOwnMessageAndIsMarkedReported) {
  test::TempFolder folder;
  Win32Shell shell;
  DialogWatcher watcher(::GetCurrentThreadId(), IDOK);
  const StartResult result = shell.openDocument(folder.path() + "\\missing.txt");
  watcher.finish();
  EXPECT_FALSE(result.started);
  EXPECT_TRUE(result.reported) << "the bar would tell the user a second time";
  EXPECT_EQ(result.reason, systemMessage(ERROR_FILE_NOT_FOUND));
  ASSERT_TRUE(watcher.seen) << "the shell showed no message";
  EXPECT_TRUE(watcher.closed);
  EXPECT_EQ(trimmed(watcher.text), systemMessage(ERROR_FILE_NOT_FOUND)) << watcher.title;
}

std::string contentsOf(const std::string& path) {
  std::ifstream in(std::filesystem::path(widen(path)), std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void put(const std::string& path, const std::string& bytes) {
  std::ofstream(std::filesystem::path(widen(path)), std::ios::binary) << bytes;
}

TEST(Win32ShellOnDisplay, ACopyOntoAFileAsksWindowsOwnQuestionAndNoKeepsTheFile) {
  test::TempFolder folder;
  const std::string target = folder.path() + "\\target";
  ASSERT_TRUE(::CreateDirectoryW(widen(target).c_str(), nullptr));
  put(folder.path() + "\\a.txt", "new");
  put(target + "\\a.txt", "old");
  Win32Shell shell;
  DialogWatcher watcher(::GetCurrentThreadId(), IDNO);
  const CopyResult result = shell.copyFiles({folder.path() + "\\a.txt"}, target);
  watcher.finish();
  ASSERT_TRUE(watcher.seen) << "Windows asked nothing";
  EXPECT_TRUE(watcher.closed);
  EXPECT_EQ(contentsOf(target + "\\a.txt"), "old");
  EXPECT_TRUE(result.code != 0 || result.aborted) << "a kept file counts as left out";
}

TEST(Win32InstanceOnDisplay, ALaterCopyBringsBackTheHiddenMinimizedWindow) {
  const std::string title = "Quillbay Instance Test " + std::to_string(::GetCurrentProcessId());
  const HWND window = ::CreateWindowExW(0, L"STATIC", widen(title).c_str(), WS_OVERLAPPEDWINDOW, 0, 0, 200,
                                        100, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(window, nullptr);
  ::ShowWindow(window, SW_MINIMIZE);
  ::ShowWindow(window, SW_HIDE);
  ASSERT_FALSE(::IsWindowVisible(window));
  Win32Instance later("C:\\Tools\\Quillbay Display Test");
  EXPECT_TRUE(later.activate(title));
  EXPECT_TRUE(::IsWindowVisible(window));
  EXPECT_FALSE(::IsIconic(window));
  ::DestroyWindow(window);
}

} // namespace
} // namespace qb
