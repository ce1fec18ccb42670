#pragma once
// Answers the modal dialogs a test opens, as a user would: a thread of its
// own finds each dialog by its title among the test thread's windows, fills
// it in and presses a button. Every wait ends: a dialog that never comes
// closes whatever dialog is open, so no test hangs.

#include <windows.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace qb::testing {

class DialogAnswers {
public:
  struct Step {
    std::wstring title;
    std::function<void(HWND dialog)> answer;
  };

  explicit DialogAnswers(std::vector<Step> steps, int waitMilliseconds = 10000)
      : uiThread_(::GetCurrentThreadId()), steps_(std::move(steps)), wait_(waitMilliseconds) {
    worker_ = std::thread([this] { run(); });
  }
  ~DialogAnswers() { worker_.join(); }
  DialogAnswers(const DialogAnswers&) = delete;
  DialogAnswers& operator=(const DialogAnswers&) = delete;

  // How many steps found their dialog.
  int answered() const { return answered_; }

  // A control's text, read from another thread.
  static std::wstring textOf(HWND control) {
    wchar_t text[1024] = {};
    ::GetWindowTextW(control, text, 1024);
    return text;
  }
  static void press(HWND dialog, int button) { ::PostMessageW(dialog, WM_COMMAND, button, 0); }

private:
  struct Search {
    const std::wstring* title;
    HWND found = nullptr;
  };

  HWND find(const std::wstring& title) const {
    Search search{&title};
    ::EnumThreadWindows(
        uiThread_,
        [](HWND window, LPARAM parameter) -> BOOL {
          auto* s = reinterpret_cast<Search*>(parameter);
          wchar_t kind[16] = {};
          ::GetClassNameW(window, kind, 16);
          // A dialog under a modal box of its own is not ready for answers.
          if (std::wstring(kind) == L"#32770" && ::IsWindowVisible(window) && ::IsWindowEnabled(window) &&
              textOf(window) == *s->title) {
            s->found = window;
            return FALSE;
          }
          return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
  }

  void closeEveryDialog() const {
    ::EnumThreadWindows(
        uiThread_,
        [](HWND window, LPARAM) -> BOOL {
          wchar_t kind[16] = {};
          ::GetClassNameW(window, kind, 16);
          if (std::wstring(kind) == L"#32770") ::PostMessageW(window, WM_COMMAND, IDCANCEL, 0);
          return TRUE;
        },
        0);
  }

  void run() {
    for (std::size_t i = 0; i < steps_.size(); ++i) {
      const Step& step = steps_[i];
      const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(wait_);
      HWND dialog = nullptr;
      while (!(dialog = find(step.title)) && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
      if (!dialog) {
        // Keep closing until the test thread is out of its dialogs.
        for (int attempt = 0; attempt < 20; ++attempt) {
          closeEveryDialog();
          std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return;
      }
      // Let the dialog finish its own start-up first.
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      step.answer(dialog);
      ++answered_;
      // Wait for this dialog to go, or for the next one to be ready: it may
      // be a box over this one, or this one again after a refusal.
      const std::wstring* next = i + 1 < steps_.size() ? &steps_[i + 1].title : nullptr;
      const auto gone = std::chrono::steady_clock::now() + std::chrono::milliseconds(wait_);
      while (::IsWindow(dialog) && ::IsWindowVisible(dialog) && std::chrono::steady_clock::now() < gone) {
        const HWND following = next ? find(*next) : nullptr;
        if (following && following != dialog) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
      }
    }
  }

  DWORD uiThread_;
  std::vector<Step> steps_;
  int wait_;
  std::atomic<int> answered_{0};
  std::thread worker_;
};

} // namespace qb::testing
