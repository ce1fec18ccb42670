// The notification-area icon speaks to its owner in mouse messages, and
// comes back when the taskbar is made again.

#include <windows.h>

#include <shellapi.h>

#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "platform/win32/tray.h"
#include "test_window.h"

namespace qb {
namespace {

// An owner that records the X of each Form_MouseMove.
class TrayOwner final : public Form {
public:
  explicit TrayOwner(Forms& forms) : Form(forms, "frmTray") {
    on("Form_MouseMove", HandlerShape::Mouse, false, [this](const EventArgs& a) { seen.push_back(a.x); });
  }
  std::vector<double> seen;

protected:
  void design() override {}
};

// Whether the notification area still holds the icon: it refuses to change
// one it does not know.
bool knownToTheNotificationArea(HWND window, UINT id) {
  NOTIFYICONDATAW data{};
  data.cbSize = sizeof data;
  data.hWnd = window;
  data.uID = id;
  data.uFlags = NIF_TIP;
  return ::Shell_NotifyIconW(NIM_MODIFY, &data) != 0;
}

// Sent by the shell to every top-level window when it has made the taskbar.
void announceTaskbar(Win32Tray& tray) {
  ::SendMessageW(tray.window(), ::RegisterWindowMessageW(L"TaskbarCreated"), 0, 0);
}

class TrayIcon : public ::testing::Test {
protected:
  void SetUp() override {
    owner.Load();
    ASSERT_NE(tray.window(), nullptr);
  }
  void click(UINT mouseMessage) {
    ::SendMessageW(tray.window(), Win32Tray::kCallbackMessage, tray.iconId(owner, 1), mouseMessage);
  }

  Forms forms;
  TrayOwner owner{forms};
  Win32Tray tray;
};

TEST_F(TrayIcon, ClicksReachTheOwnerAsTheMouseMessagesTheProgramReads) {
  tray.add(owner, 1, 7, 0x200, "Ostra Quillbay");
  ASSERT_NE(tray.iconId(owner, 1), 0u);
  struct Case {
    UINT message;
    bool delivered;
  };
  for (const Case c : {Case{WM_LBUTTONDOWN, true}, Case{WM_LBUTTONUP, true}, Case{WM_LBUTTONDBLCLK, true},
                       Case{WM_RBUTTONUP, true}, Case{WM_MOUSEMOVE, false}, Case{WM_RBUTTONDOWN, false},
                       Case{WM_MBUTTONUP, false}}) {
    owner.seen.clear();
    click(c.message);
    if (c.delivered)
      EXPECT_EQ(owner.seen, std::vector<double>{static_cast<double>(c.message)}) << std::hex << c.message;
    else
      EXPECT_TRUE(owner.seen.empty()) << std::hex << c.message;
  }
}

TEST_F(TrayIcon, OnceTheProgramEndedClicksReachNoHandler) {
  bool ended = false;
  tray.setEndedQuery([&ended] { return ended; });
  tray.add(owner, 1, 7, 0x200, "Ostra Quillbay");
  ended = true;
  click(WM_LBUTTONUP);
  EXPECT_TRUE(owner.seen.empty());
}

TEST_F(TrayIcon, ARemovedIconIsGoneFromTheNotificationArea) {
  tray.add(owner, 1, 7, 0x200, "Ostra Quillbay");
  const UINT id = tray.iconId(owner, 1);
  if (!tray.shown(owner, 1)) GTEST_SKIP() << "no notification area answers on this display";
  EXPECT_TRUE(knownToTheNotificationArea(tray.window(), id));
  tray.remove(owner, 1, 7, 0x200, "Ostra Quillbay");
  EXPECT_FALSE(knownToTheNotificationArea(tray.window(), id));
  click(WM_LBUTTONUP);
  EXPECT_TRUE(owner.seen.empty());
}

TEST_F(TrayIcon, ANewTaskbarGetsTheIconAgain) {
  tray.add(owner, 1, 7, 0x200, "Ostra Quillbay");
  const UINT id = tray.iconId(owner, 1);
  if (!tray.shown(owner, 1)) GTEST_SKIP() << "no notification area answers on this display";
  // A restarted notification area has forgotten every icon.
  NOTIFYICONDATAW data{};
  data.cbSize = sizeof data;
  data.hWnd = tray.window();
  data.uID = id;
  ASSERT_TRUE(::Shell_NotifyIconW(NIM_DELETE, &data));
  ASSERT_FALSE(knownToTheNotificationArea(tray.window(), id));
  announceTaskbar(tray);
  EXPECT_TRUE(knownToTheNotificationArea(tray.window(), id));
  click(WM_RBUTTONUP);
  EXPECT_EQ(owner.seen, std::vector<double>{WM_RBUTTONUP});
}

TEST_F(TrayIcon, HeldBackIconsComeOnRelease) {
  tray.holdBack();
  tray.add(owner, 1, 7, 0x200, "Ostra Quillbay");
  EXPECT_FALSE(tray.shown(owner, 1));
  tray.release();
  if (!tray.shown(owner, 1)) GTEST_SKIP() << "no notification area answers on this display";
  EXPECT_TRUE(knownToTheNotificationArea(tray.window(), tray.iconId(owner, 1)));
}

// The windows of this thread of the tray's hidden class.
int trayWindows() {
  int count = 0;
  ::EnumThreadWindows(
      ::GetCurrentThreadId(),
      [](HWND window, LPARAM found) -> BOOL {
        wchar_t kind[64] = {};
        ::GetClassNameW(window, kind, 64);
        if (std::wstring(kind) == L"QuillbayTray") ++*reinterpret_cast<int*>(found);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&count));
  return count;
}

// The program holds the icon back until its bar is on the screen: nothing
// of the tray is made before, not even its hidden window.
TEST(HeldBackTray, MakesItsWindowOnlyOnRelease) {
  Forms forms;
  TrayOwner owner(forms);
  owner.Load();
  std::vector<DWORD> asked;
  Win32Tray tray([&asked](DWORD message, NOTIFYICONDATAW*) -> BOOL {
    asked.push_back(message);
    return TRUE;
  });
  tray.holdBack();
  tray.add(owner, 1, 7, 0x200, "Ostra Quillbay");
  EXPECT_EQ(trayWindows(), 0);
  EXPECT_TRUE(asked.empty());
  tray.release();
  EXPECT_EQ(trayWindows(), 1);
  EXPECT_EQ(asked, std::vector<DWORD>{NIM_ADD});
  EXPECT_TRUE(tray.shown(owner, 1));
}

// A notification area that is not there until the test says so, as at
// log-in before the panel starts, or while the shell restarts.
struct LateNotificationArea {
  bool present = false;
  std::vector<DWORD> asked;
  Win32Tray::NotifyCall call() {
    return [this](DWORD message, NOTIFYICONDATAW*) -> BOOL {
      asked.push_back(message);
      return present && message != NIM_MODIFY;
    };
  }
};

// How long a waiting icon is watched for any look of its own: a few of the
// seconds a polling look would take.
constexpr int kQuietMilliseconds = 2500;

TEST(TrayWithoutNotificationArea, TheIconWaitsQuietlyAndComesWithTheTaskbar) {
  Forms forms;
  TrayOwner owner(forms);
  owner.Load();
  LateNotificationArea area;
  Win32Tray tray(area.call());
  tray.add(owner, 1, 7, 0x200, "Ostra Quillbay");
  EXPECT_FALSE(tray.shown(owner, 1));
  EXPECT_FALSE(area.asked.empty());
  // Nothing asks again while no taskbar says it came, though one now answers.
  area.asked.clear();
  area.present = true;
  testing::pumpUntil([] { return false; }, kQuietMilliseconds);
  EXPECT_TRUE(area.asked.empty());
  EXPECT_FALSE(tray.shown(owner, 1));
  announceTaskbar(tray);
  EXPECT_TRUE(tray.shown(owner, 1));
  ::SendMessageW(tray.window(), Win32Tray::kCallbackMessage, tray.iconId(owner, 1), WM_LBUTTONUP);
  EXPECT_EQ(owner.seen, std::vector<double>{WM_LBUTTONUP});
}

TEST(TrayWithoutNotificationArea, ATaskbarMadeAgainWhileTheAreaIsAwayKeepsTheIconWaiting) {
  Forms forms;
  TrayOwner owner(forms);
  owner.Load();
  LateNotificationArea area;
  area.present = true;
  Win32Tray tray(area.call());
  tray.add(owner, 1, 7, 0x200, "Ostra Quillbay");
  ASSERT_TRUE(tray.shown(owner, 1));
  area.present = false;
  announceTaskbar(tray);
  EXPECT_FALSE(tray.shown(owner, 1));
  area.present = true;
  announceTaskbar(tray);
  EXPECT_TRUE(tray.shown(owner, 1));
  // Removed, it is asked away once, and nothing later brings it back.
  area.asked.clear();
  tray.remove(owner, 1, 7, 0x200, "Ostra Quillbay");
  EXPECT_EQ(area.asked, std::vector<DWORD>{NIM_DELETE});
  testing::pumpUntil([] { return false; }, kQuietMilliseconds);
  announceTaskbar(tray);
  EXPECT_EQ(area.asked, std::vector<DWORD>{NIM_DELETE});
}

} // namespace
} // namespace qb
