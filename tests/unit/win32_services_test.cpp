// The Windows services that need no files of their own: drives, the session
// and the eject (through stand-ins: no test ends a session or ejects a
// volume), the single copy, sound, the message loop and the clock.

#include <windows.h>

#include <winioctl.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <vector>

#include "platform/paths.h"
#include "platform/win32/drives.h"
#include "platform/win32/ejector.h"
#include "platform/win32/event_loop.h"
#include "platform/win32/files.h"
#include "platform/win32/instance.h"
#include "platform/win32/program_folder.h"
#include "platform/win32/session.h"
#include "platform/win32/sound.h"
#include "platform/win32/text.h"
#include "support/temp_folder.h"
#include "support/wine_paths.h"

namespace qb {
namespace {

// Needs a C: drive on the machine that runs the tests. Every entry from list() must start with a
// lower-case letter and a colon.
TEST(Win32DrivesTest, ListsTheSystemDriveAndAsksItsType) {
  Win32Drives drives;
  const std::vector<std::string> list = drives.list();
  ASSERT_FALSE(list.empty());
  const auto c =
      std::find_if(list.begin(), list.end(), [](const std::string& e) { return e.rfind("c:", 0) == 0; });
  EXPECT_NE(c, list.end());
  for (const std::string& entry : list) {
    EXPECT_GE(entry.size(), 2u);
    EXPECT_TRUE(entry[0] >= 'a' && entry[0] <= 'z') << entry;
    EXPECT_EQ(entry[1], ':') << entry;
  }
  // driveType and totalBytes accept the root in either case. A path below a root is not itself a
  // root, so it reports DriveNoRoot.
  EXPECT_EQ(drives.driveType("c:\\"), DriveFixed);
  EXPECT_GT(drives.totalBytes("C:\\"), 0u);
  EXPECT_EQ(drives.driveType("c:\\no such folder\\"), DriveNoRoot);
}

TEST(Win32SessionTest, PrivilegeStepsRunAndTheEndGoesToTheStandIn) {
  std::vector<std::pair<UINT, DWORD>> asked;
  // The lambda given to the constructor takes the place of the real session end. It records the
  // flags and reason it receives and reports success, so no test ends the session.
  Win32Session session([&](UINT flags, DWORD reason) {
    asked.emplace_back(flags, reason);
    return TRUE;
  });
  // version() must pass GetVersion through unchanged.
  EXPECT_EQ(session.version(), ::GetVersion());
  // Clears the error state before the privilege steps, so nothing left by earlier calls shows up
  // in the results checked below.
  session.clearLastError();
  for (auto step :
       {Session::PrivilegeStep::GetCurrentProcess, Session::PrivilegeStep::OpenProcessToken,
        Session::PrivilegeStep::LookupPrivilegeValue, Session::PrivilegeStep::AdjustTokenPrivileges})
    EXPECT_EQ(session.privilegeStep(step), 0u) << static_cast<int>(step);
  // The flags 2 + 4 reach the function as a single value, 6, with reason 0. The function is called
  // exactly once, and success means no refusal.
  EXPECT_FALSE(session.exitWindows(2 + 4, 0).refused);
  EXPECT_EQ(asked, (std::vector<std::pair<UINT, DWORD>>{{6u, 0u}}));
}

TEST(Win32SessionTest, AStepWithoutItsTokenReportsTheError) {
  // This function fails with ERROR_PRIVILEGE_NOT_HELD set, which lets the test check how a failed
  // session end is reported.
  Win32Session session([](UINT, DWORD) {
    ::SetLastError(ERROR_PRIVILEGE_NOT_HELD);
    return FALSE;
  });
  session.clearLastError();
  EXPECT_NE(session.privilegeStep(Session::PrivilegeStep::AdjustTokenPrivileges), 0u);
  // exitWindows turns the failure into a refusal whose reason is the system's own message for the
  // error that was left set.
  const ServiceResult refused = session.exitWindows(0, 0);
  EXPECT_TRUE(refused.refused);
  EXPECT_EQ(refused.reason, systemMessage(ERROR_PRIVILEGE_NOT_HELD));
}

// A volume that records the calls made on it.
class RecordingVolume : public VolumeControl {
public:
  // calls belongs to the test and is held by reference, so the test can read it after the ejector
  // takes ownership of the volume. With lockable false, the lock request fails with
  // ERROR_ACCESS_DENIED.
  explicit RecordingVolume(std::vector<std::string>& calls, bool lockable)
      : calls_(calls), lockable_(lockable) {}
  bool open(char letter) override {
    // Logs the letter as it arrives, so the expected lists show the case the ejector passes on.
    calls_.push_back(std::string("open ") + letter);
    return true;
  }
  bool flush() override {
    calls_.push_back("flush");
    return true;
  }
  // Logs each control code by a readable name; a code not listed here logs as "other". The buffer
  // arguments are ignored.
  bool control(DWORD code, const void*, DWORD) override {
    const char* name = code == FSCTL_LOCK_VOLUME             ? "lock"
                       : code == FSCTL_DISMOUNT_VOLUME       ? "dismount"
                       : code == IOCTL_STORAGE_MEDIA_REMOVAL ? "allow removal"
                       : code == IOCTL_STORAGE_EJECT_MEDIA   ? "eject"
                       : code == FSCTL_UNLOCK_VOLUME         ? "unlock"
                                                             : "other";
    // Repeats of one code in a row collapse into one entry, so the expected lists do not depend on
    // how many times a request is sent.
    if (calls_.empty() || calls_.back() != name) calls_.push_back(name);
    // Only the lock request can fail, and only when lockable is false, so the test can model a
    // volume that is in use.
    if (code == FSCTL_LOCK_VOLUME && !lockable_) {
      ::SetLastError(ERROR_ACCESS_DENIED);
      return false;
    }
    return true;
  }
  // Logged so the tests can check that close runs both after a full eject and after a refusal.
  void close() override { calls_.push_back("close"); }

private:
  std::vector<std::string>& calls_;
  bool lockable_;
};

TEST(Win32EjectorTest, ALockedVolumeIsDismountedThenEjected) {
  std::vector<std::string> calls;
  // The ejector owns the volume from here on. The test still sees every call through the shared
  // vector.
  Win32Ejector ejector(std::make_unique<RecordingVolume>(calls, true));
  // The lower-case 'e' must be opened as "E", and the steps must run in exactly this order, ending
  // with unlock and close.
  EXPECT_FALSE(ejector.eject(5, 'e').refused);
  EXPECT_EQ(calls, (std::vector<std::string>{"open E", "flush", "lock", "dismount", "allow removal", "eject",
                                             "unlock", "close"}));
}

TEST(Win32EjectorTest, AVolumeInUseIsNotEjectedAndSaysWhy) {
  std::vector<std::string> calls;
  Win32Ejector ejector(std::make_unique<RecordingVolume>(calls, false));
  const ServiceResult result = ejector.eject(4, 'D');
  // When the lock fails, the ejector only closes the volume. It never dismounts, ejects or
  // unlocks.
  EXPECT_EQ(calls, (std::vector<std::string>{"open D", "flush", "lock", "close"}));
  EXPECT_TRUE(result.refused);
  // The reason must explain the failed lock in words a user can act on, not only as an error code.
  EXPECT_NE(result.reason.find("a file on it is open"), std::string::npos) << result.reason;
}

TEST(Win32EjectorTest, NoDriveLetterNoCall) {
  std::vector<std::string> calls;
  Win32Ejector ejector(std::make_unique<RecordingVolume>(calls, true));
  // A zero letter and a digit are both refused before open is ever called, so the vector stays
  // empty.
  EXPECT_TRUE(ejector.eject(0, 0).refused);
  EXPECT_TRUE(ejector.eject(1, '1').refused);
  EXPECT_TRUE(calls.empty());
}

// The probe exits with 1 when it finds a running copy for its folder.
DWORD probe(const std::string& folder) {
  // Runs the probe program with the folder as its single quoted argument, then waits up to a
  // minute for it to exit.
  std::wstring line =
      widen(quoteArgument(test::windowsPathOf(QUILLBAY_INSTANCE_PROBE)) + " " + quoteArgument(folder));
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  // 99 and 98 lie outside the 0 and 1 the probe is checked for, so a failed start or an unread
  // exit code cannot pass as an answer.
  if (!::CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                        &process))
    return 99;
  ::WaitForSingleObject(process.hProcess, 60000);
  DWORD code = 98;
  ::GetExitCodeProcess(process.hProcess, &code);
  ::CloseHandle(process.hThread);
  ::CloseHandle(process.hProcess);
  return code;
}

TEST(Win32InstanceTest, ASecondProcessFindsTheFirstForTheSameFolderOnly) {
  {
    // While first is alive, another process asking for the same folder finds it, whatever the case
    // or a trailing backslash. A different folder finds nothing.
    Win32Instance first("C:\\Tools\\Quillbay Test Folder");
    EXPECT_FALSE(first.previousInstance());
    // Run as a separate process, so the check crosses a process boundary rather than looking
    // inside this one.
    EXPECT_EQ(probe("C:\\Tools\\Quillbay Test Folder"), 1u);
    EXPECT_EQ(probe("c:\\tools\\quillbay test folder\\"), 1u); // names compare without case
    EXPECT_EQ(probe("C:\\Tools\\Another Folder"), 0u);
  }
  // first was destroyed at the closing brace, so the same folder is free again.
  EXPECT_EQ(probe("C:\\Tools\\Quillbay Test Folder"), 0u); // gone with the first copy
}

TEST(Win32InstanceTest, ActivatingAMissingWindowFails) {
  Win32Instance instance("C:\\x");
  // Looks up a window by a title no window should have, and activate must report failure.
  EXPECT_FALSE(instance.activate("No Such Window Title 7f3a"));
}

TEST(Win32SoundTest, AMissingCueNeitherHangsNorFails) {
  Win32Sound sound;
  // Both calls must return even though the file is missing. The test passes simply by reaching
  // SUCCEED.
  sound.play("C:\\no such folder\\cue.wav", 1);
  sound.play("C:\\no such folder\\cue.wav", 0);
  SUCCEED();
}

TEST(Win32SoundTest, CuesBesideTheProgramComeFirstThenTheProgramFolder) {
  test::TempFolder binary;
  test::TempFolder settings;
  const std::string inBinary = binary.path() + "\\shade.wav";
  const std::string inSettings = settings.path() + "\\shade.wav";
  ::CloseHandle(::CreateFileW(widen(inBinary).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr));
  ::CloseHandle(::CreateFileW(widen(inSettings).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr));
  const std::vector<std::wstring> besideTheProgram{widen(binary.path())};
  // When a cue of the same name lies beside the program, it wins over the copy in the settings
  // folder.
  EXPECT_EQ(cueFile(inSettings, besideTheProgram), widen(inBinary));
  // Only beside the settings file: played from there.
  const std::string welcome = settings.path() + "\\welcome.wav";
  // The cue in the settings folder is used as a whole path when no program folder has a file of
  // that name.
  EXPECT_EQ(cueFile(welcome, besideTheProgram), widen(welcome));
  // With no program folders to search, the settings path is returned unchanged.
  EXPECT_EQ(cueFile(inSettings, {}), widen(inSettings));
}

TEST(Win32EventLoopTest, PostedMessagesRunOnYieldAndQuitStops) {
  Win32EventLoop loop;
  int ran = 0;
  // A message-only window receives WM_APP posts on this thread without ever showing on screen.
  const HWND window =
      ::CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
  ASSERT_NE(window, nullptr);
  ::SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&ran));
  const auto procedure = [](HWND w, UINT message, WPARAM wParam, LPARAM lParam) -> LRESULT {
    // Counts only WM_APP. Everything else goes to the default procedure, so creation and
    // destruction messages behave as usual.
    if (message == WM_APP) ++*reinterpret_cast<int*>(::GetWindowLongPtrW(w, GWLP_USERDATA));
    return ::DefWindowProcW(w, message, wParam, lParam);
  };
  ::SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(+procedure));
  ::PostMessageW(window, WM_APP, 0, 0);
  ::PostMessageW(window, WM_APP, 0, 0);
  // yield dispatches the two posts already queued, which brings ran to 2.
  loop.yield();
  EXPECT_EQ(ran, 2);
  // After quit, yield must dispatch nothing: the third post stays queued and ran stays at 2.
  loop.quit();
  ::PostMessageW(window, WM_APP, 0, 0);
  loop.yield();
  EXPECT_EQ(ran, 2);
  EXPECT_TRUE(loop.quitting());
  ::DestroyWindow(window);
  MSG message{};
  // Drains the leftover post so it cannot reach a later test running on this thread.
  while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {}
}

TEST(Win32ClockTest, SleepAndTheClocksAgree) {
  Win32Clock clock;
  Win32EventLoop loop;
  const std::int64_t before = clock.monotonicMilliseconds();
  // Allows 10 ms of slack below the 50 asked for, to cover timer granularity.
  loop.sleep(50);
  EXPECT_GE(clock.monotonicMilliseconds() - before, 40);
  const DateTime now = clock.now();
  EXPECT_GE(now.year, 2020);
  // Must fall in [0, 86400), the number of seconds in one day.
  const double seconds = clock.secondsSinceMidnight();
  EXPECT_GE(seconds, 0.0);
  EXPECT_LT(seconds, 86400.0);
}

TEST(Win32ProgramFolderTest, TheProgramsOwnFolderUnlessItCannotBeWritten) {
  test::TempFolder temp;
  const std::string binary = temp.path() + "\\bin";
  const std::string appData = temp.path() + "\\AppData";
  ASSERT_TRUE(::CreateDirectoryW(widen(binary).c_str(), nullptr));
  WindowsFolderSources sources{std::nullopt, binary, temp.path(), appData, binary};
  // With no folder option and a writable program folder, that folder itself is chosen and no
  // problem is reported.
  EXPECT_EQ(chooseWindowsProgramFolder(sources).folder, binary);
  EXPECT_EQ(chooseWindowsProgramFolder(sources).problem, "");

  // A folder that cannot take a file: a plain file stands where it should be.
  const std::string blocked = temp.path() + "\\blocked";
  ::CloseHandle(::CreateFileW(widen(blocked).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr));
  // A plain file named "blocked" means nothing can be created inside it. The choice falls back to
  // a Quillbay folder under appData, which is created and writable.
  sources.binaryFolder = blocked;
  const WindowsFolderChoice fallback = chooseWindowsProgramFolder(sources);
  EXPECT_EQ(fallback.folder, appData + "\\Quillbay");
  EXPECT_EQ(fallback.problem, "");
  EXPECT_TRUE(folderIsWritable(appData + "\\Quillbay"));

  // A relative option is resolved against the working folder, temp.path(), and takes precedence
  // over both other folders.
  sources.folderOption = "mine";
  EXPECT_EQ(chooseWindowsProgramFolder(sources).folder, temp.path() + "\\mine");
}

TEST(Win32ProgramFolderTest, AFolderNameOutsideTheCodePageIsHeldByItsShortName) {
  test::TempFolder temp;
  // "Programs" in Cyrillic, which code page 1252 cannot hold.
  const std::wstring folder =
      widen(temp.path()) + L"\\\u041F\u0440\u043E\u0433\u0440\u0430\u043C\u043C\u044B";
  ASSERT_TRUE(::CreateDirectoryW(folder.c_str(), nullptr));
  // The folder's name cannot be held in the code page. heldPathName must still give a non-empty,
  // writable name that is accepted as the program folder.
  ASSERT_FALSE(narrowHeld(folder));
  const auto held = heldPathName(folder);
  ASSERT_TRUE(held);
  EXPECT_NE(*held, "");
  EXPECT_TRUE(folderIsWritable(*held)) << *held;
  EXPECT_EQ(
      chooseWindowsProgramFolder({std::nullopt, held, temp.path(), temp.path() + "\\AppData", *held}).folder,
      *held);
  // A missing path has no short name, so there is no held name either.
  EXPECT_FALSE(heldPathName(folder + L"\\missing"));
}

TEST(Win32ProgramFolderTest, WithNoFolderItCanNameTheBarDoesNotStart) {
  test::TempFolder temp;
  // Neither quillbay.exe's folder nor %APPDATA% can be named, short names included.
  const WindowsFolderChoice nowhere =
      chooseWindowsProgramFolder({std::nullopt, std::nullopt, temp.path(), std::nullopt, "U+041Fx"});
  EXPECT_EQ(nowhere.folder, "");
  EXPECT_NE(nowhere.refusal.find("U+041Fx"), std::string::npos) << nowhere.refusal;
  EXPECT_NE(nowhere.refusal.find("--folder"), std::string::npos) << nowhere.refusal;

  // Given a folder, it starts there.
  const WindowsFolderChoice given = chooseWindowsProgramFolder(
      {temp.path() + "\\mine", std::nullopt, temp.path(), std::nullopt, "U+041Fx"});
  EXPECT_EQ(given.folder, temp.path() + "\\mine");
  EXPECT_EQ(given.refusal, "");
}

TEST(Win32ProgramFolderTest, ARelativeFolderOptionWithNoNameableWorkingFolderIsRefused) {
  test::TempFolder temp;
  // The working folder's name, short name included, cannot be held.
  WindowsFolderSources sources{"mine", temp.path(), "", temp.path() + "\\AppData", temp.path()};
  const WindowsFolderChoice relative = chooseWindowsProgramFolder(sources);
  EXPECT_EQ(relative.folder, "");
  EXPECT_NE(relative.refusal.find("mine"), std::string::npos) << relative.refusal;
  EXPECT_NE(relative.refusal.find("full path"), std::string::npos) << relative.refusal;

  // A full path needs no working folder.
  sources.folderOption = temp.path() + "\\mine";
  const WindowsFolderChoice full = chooseWindowsProgramFolder(sources);
  EXPECT_EQ(full.folder, temp.path() + "\\mine");
  EXPECT_EQ(full.refusal, "");
  EXPECT_EQ(full.problem, "");
}

TEST(Win32ProgramFolderTest, AFolderNamedNoWayGoesToAppDataAndIsToldOnce) {
  test::TempFolder temp;
  const std::string appData = temp.path() + "\\AppData";
  const WindowsFolderSources sources{std::nullopt, std::nullopt, temp.path(), appData, "U+041Fx"};
  // The fallback to appData carries a notice that names both the unholdable folder and the folder
  // chosen in its place.
  const WindowsFolderChoice first = chooseWindowsProgramFolder(sources);
  EXPECT_EQ(first.folder, appData + "\\Quillbay");
  EXPECT_EQ(first.problem, "");
  EXPECT_NE(first.notice.find("U+041Fx"), std::string::npos) << first.notice;
  EXPECT_NE(first.notice.find(first.folder), std::string::npos) << first.notice;
  ::CloseHandle(::CreateFileW(widen(first.folder + "\\Quillbay.ini").c_str(), GENERIC_WRITE, 0, nullptr,
                              CREATE_NEW, 0, nullptr));
  // Once a settings file exists in the fallback folder, the same folder is chosen with an empty
  // notice, so the user is told only once.
  const WindowsFolderChoice later = chooseWindowsProgramFolder(sources);
  EXPECT_EQ(later.folder, first.folder);
  EXPECT_EQ(later.notice, "");
}

} // namespace
} // namespace qb
