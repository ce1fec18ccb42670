// The bar and its tour at the dpis a Windows user picks (100, 125 and 150
// per cent). Wine reads the dpi once, when a process starts: each dpi of the
// table runs the cases of BarAtTheSystemDpi in a process of its own, with
// the dpi set in the user's desktop settings meanwhile.

#include <windows.h>

#include <algorithm>
#include <optional>
#include <string>

#include "help/tour.h"
#include "help/tour_notes.h"
#include "win32/face/windows_bar.h"

namespace qb::test {
namespace {

constexpr const wchar_t* kDesktopKey = L"Control Panel\\Desktop";
constexpr const char* kDpiVariable = "QUILLBAY_FACE_DPI";
// The exit code of a run that did not start or end: none a test run gives.
constexpr DWORD kNotRun = 1000;

// The dpi the running process was started for; none outside a dpi's run.
std::optional<unsigned> dpiOfThisRun() {
  const char* given = std::getenv(kDpiVariable);
  if (!given) return std::nullopt;
  return static_cast<unsigned>(std::strtoul(given, nullptr, 10));
}

// The user's dpi set for as long as it lives, and what was set before put
// back after.
class UserDpi {
public:
  explicit UserDpi(DWORD dpi) {
    ::RegCreateKeyExW(HKEY_CURRENT_USER, kDesktopKey, 0, nullptr, 0, KEY_READ | KEY_WRITE, nullptr, &key_,
                      nullptr);
    DWORD size = sizeof before_;
    DWORD type = 0;
    had_ = ::RegQueryValueExW(key_, L"LogPixels", nullptr, &type, reinterpret_cast<BYTE*>(&before_), &size) ==
               ERROR_SUCCESS &&
           type == REG_DWORD;
    ::RegSetValueExW(key_, L"LogPixels", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&dpi), sizeof dpi);
  }
  ~UserDpi() {
    if (had_)
      ::RegSetValueExW(key_, L"LogPixels", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&before_),
                       sizeof before_);
    else
      ::RegDeleteValueW(key_, L"LogPixels");
    ::RegCloseKey(key_);
  }
  UserDpi(const UserDpi&) = delete;
  UserDpi& operator=(const UserDpi&) = delete;

private:
  HKEY key_ = nullptr;
  DWORD before_ = 0;
  bool had_ = false;
};

// Runs this program's BarAtTheSystemDpi cases at `dpi`; their exit code,
// their output in `output`.
DWORD runAtDpi(DWORD dpi, std::string& output) {
  const UserDpi set(dpi);
  wchar_t program[MAX_PATH] = {};
  ::GetModuleFileNameW(nullptr, program, MAX_PATH);
  wchar_t temporary[MAX_PATH] = {};
  ::GetTempPathW(MAX_PATH, temporary);
  const std::wstring outputPath =
      std::wstring(temporary) + L"quillbay-dpi-" + std::to_wstring(::GetCurrentProcessId()) + L".txt";
  SECURITY_ATTRIBUTES inherited{sizeof inherited, nullptr, TRUE};
  const HANDLE out = ::CreateFileW(outputPath.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherited,
                                   CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (out == INVALID_HANDLE_VALUE) return kNotRun;
  ::SetEnvironmentVariableW(widen(kDpiVariable).c_str(), std::to_wstring(dpi).c_str());
  std::wstring command = L"\"" + std::wstring(program) + L"\" --gtest_filter=BarAtTheSystemDpi.*";
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdOutput = out;
  startup.hStdError = out;
  startup.hStdInput = ::GetStdHandle(STD_INPUT_HANDLE);
  PROCESS_INFORMATION process{};
  const BOOL started = ::CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                                        &startup, &process);
  ::SetEnvironmentVariableW(widen(kDpiVariable).c_str(), nullptr);
  ::CloseHandle(out);
  DWORD code = kNotRun;
  if (started) {
    ::CloseHandle(process.hThread);
    if (::WaitForSingleObject(process.hProcess, 120000) == WAIT_OBJECT_0)
      ::GetExitCodeProcess(process.hProcess, &code);
    else
      ::TerminateProcess(process.hProcess, kNotRun);
    ::CloseHandle(process.hProcess);
  }
  std::ifstream in{std::filesystem::path(outputPath)};
  output.assign(std::istreambuf_iterator<char>(in), {});
  in.close();
  ::DeleteFileW(outputPath.c_str());
  return code;
}

TEST(BarAtEachDpi, PassesTheDpiCasesAt96And120And144) {
  for (const DWORD dpi : {96, 120, 144}) {
    std::string output;
    const DWORD code = runAtDpi(dpi, output);
    // Passed, not skipped: the dpi asked for was the process's.
    EXPECT_TRUE(code == 0 && output.find("[  PASSED  ] 2 tests") != std::string::npos)
        << "at " << dpi << " dpi, exit code " << code << ":\n"
        << output;
  }
}

class BarAtTheSystemDpi : public WindowsBar {
protected:
  void SetUp() override {
    if (!dpiOfThisRun()) GTEST_SKIP() << "runs in a process of its own, for each dpi";
    const HDC screen = ::GetDC(nullptr);
    const int dpi = ::GetDeviceCaps(screen, LOGPIXELSY);
    ::ReleaseDC(nullptr, screen);
    ASSERT_EQ(dpi, static_cast<int>(*dpiOfThisRun()));
  }

  // Each of L, S and R ends where the next begins, in one row.
  void expectTheSystemButtonsTouch(const char* when) {
    const RECT logoff = insideRect(child("buttonLogoff"));
    const RECT shutdown = insideRect(child("buttonShutdown"));
    const RECT restart = insideRect(child("buttonRestart"));
    const std::string shown =
        describe(logoff) + " | " + describe(shutdown) + " | " + describe(restart) + " " + when;
    EXPECT_EQ(logoff.right, shutdown.left) << shown;
    EXPECT_EQ(shutdown.right, restart.left) << shown;
    EXPECT_TRUE(logoff.top == shutdown.top && shutdown.top == restart.top) << shown;
    EXPECT_TRUE(logoff.bottom == shutdown.bottom && shutdown.bottom == restart.bottom) << shown;
  }
};

TEST_F(BarAtTheSystemDpi, TheSystemButtonsTouchAlsoAfterAMaximizeAndRestore) {
  expectTheSystemButtonsTouch("as the bar starts");
  ::ShowWindow(window(), SW_MAXIMIZE);
  pump(300);
  ASSERT_TRUE(::IsZoomed(window()));
  expectTheSystemButtonsTouch("maximized");
  ::ShowWindow(window(), SW_RESTORE);
  pump(300);
  ASSERT_FALSE(::IsZoomed(window()));
  expectTheSystemButtonsTouch("restored");
}

// How a label's text wraps in its window: the lines it takes and the pixels
// they need.
struct Wrapped {
  int lines = 0;
  int height = 0;
};

Wrapped wrappedIn(HWND label) {
  RECT inside{};
  ::GetClientRect(label, &inside);
  std::wstring text(static_cast<std::size_t>(::GetWindowTextLengthW(label)) + 1, L'\0');
  text.resize(static_cast<std::size_t>(::GetWindowTextW(label, text.data(), static_cast<int>(text.size()))));
  const HDC dc = ::GetDC(label);
  const HGDIOBJ before = ::SelectObject(dc, reinterpret_cast<HFONT>(::SendMessageW(label, WM_GETFONT, 0, 0)));
  TEXTMETRICW metrics{};
  ::GetTextMetricsW(dc, &metrics);
  // As a left-aligned static control draws it.
  RECT needed{0, 0, inside.right, 0};
  ::DrawTextW(dc, text.c_str(), -1, &needed, DT_CALCRECT | DT_LEFT | DT_WORDBREAK | DT_EXPANDTABS);
  ::SelectObject(dc, before);
  ::ReleaseDC(label, dc);
  return Wrapped{static_cast<int>(needed.bottom / std::max<LONG>(1, metrics.tmHeight)),
                 static_cast<int>(needed.bottom)};
}

TEST_F(BarAtTheSystemDpi, TheTourFitsA1366By768ScreenWithItsNotesWrappedAsWritten) {
  const double twipsPerPixel = 1440.0 / *dpiOfThisRun();
  module->forms.setMonitors({Monitor{1, ScreenRect{0, 0, 1366 * twipsPerPixel, 768 * twipsPerPixel}, true}});
  module->tour().Show();
  pump(300);
  const HWND tour = face->windowOf(module->tour());
  ASSERT_NE(tour, nullptr);
  const RECT outer = screenRect(tour);
  EXPECT_TRUE(outer.left >= 0 && outer.top >= 0 && outer.right <= 1366 && outer.bottom <= 768)
      << describe(outer);
  RECT inside{};
  ::GetClientRect(tour, &inside);
  for (int i = 0; i < tour::kNoteCount; ++i) {
    const tour::Note& note = tour::kNotes[i];
    const HWND heading = face->windowOf(module->tour().control("noteHeading", i));
    const HWND text = face->windowOf(module->tour().control("noteText", i));
    ASSERT_TRUE(heading && text) << note.heading;
    EXPECT_EQ(wrappedIn(heading).lines, 1) << note.heading;
    if (!note.text) continue;
    const RECT box = insideRect(text);
    EXPECT_TRUE(box.left >= 0 && box.top >= 0 && box.right <= inside.right && box.bottom <= inside.bottom)
        << note.heading << ": " << describe(box) << " in " << describe(inside);
    const Wrapped wrapped = wrappedIn(text);
    EXPECT_LE(wrapped.height, box.bottom - box.top) << note.heading;
    // A note written in lines keeps them: no word of a line wraps alone.
    const std::string written = note.text;
    const auto lines = static_cast<int>(std::count(written.begin(), written.end(), '\n'));
    if (lines > 1) {
      EXPECT_EQ(wrapped.lines, lines) << note.heading;
    }
  }
}

} // namespace
} // namespace qb::test
