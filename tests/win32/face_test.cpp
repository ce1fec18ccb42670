// The bar in real Win32 windows under Wine on a virtual display: its window
// handles mirror Form1, real clicks (xdotool) start programs and open menus,
// and the shade, the options panel and the about window move the windows as
// the program says. Only the windows and the shell are real; the other
// services record.

#include <windows.h>

#include <commctrl.h>
#include <ole2.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "bar/form1.h"
#include "help/about.h"
#include "options/frmoptions.h"
#include "platform/headless/headless_platform.h"
#include "platform/win32/face.h"
#include "platform/win32/files.h"
#include "platform/win32/shell.h"
#include "platform/win32/text.h"
#include "settings/module1.h"
#include "support/temp_folder.h"
#include "support/wine_paths.h"
#include "window/form2.h"

namespace qb {
namespace {

using Clock = std::chrono::steady_clock;

// Runs the thread's messages until `done` answers true or `milliseconds`
// have passed; true when it did.
bool pumpUntil(const std::function<bool()>& done, int milliseconds) {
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

void pump(int milliseconds = 100) {
  pumpUntil([] { return false; }, milliseconds);
}

bool haveDisplay() {
  return std::getenv("DISPLAY") != nullptr && std::filesystem::exists("/usr/bin/xdotool");
}

// Runs xdotool, a Linux program Wine starts as it is, with the thread's
// messages running meanwhile; true when it ran to a good end in time. Wine
// gives no handle to wait on for a Linux process: the shell around it
// writes xdotool's status to a file when it is done.
bool xdotool(const std::string& arguments) {
  static int runs = 0;
  const std::string status =
      "/tmp/quillbay-face-xdotool-" + std::to_string(::GetCurrentProcessId()) + "-" + std::to_string(++runs);
  const std::filesystem::path seen(widen(test::windowsPathOf(status)));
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

RECT screenRect(HWND window) {
  RECT rect{};
  ::GetWindowRect(window, &rect);
  return rect;
}

// A child window's rectangle inside its form's window.
RECT insideRect(HWND child) {
  RECT rect = screenRect(child);
  ::MapWindowPoints(nullptr, ::GetParent(child), reinterpret_cast<POINT*>(&rect), 2);
  return rect;
}

std::string describe(const RECT& rect) {
  return std::to_string(rect.left) + ", " + std::to_string(rect.top) + " " +
         std::to_string(rect.right - rect.left) + " x " + std::to_string(rect.bottom - rect.top);
}

RECT rectAt(int left, int top, int width, int height) {
  return RECT{left, top, left + width, top + height};
}

std::string record(const std::string& path, int section, const std::string& tip, const std::string& text) {
  const char sep = '\xFF';
  return path + sep + std::to_string(section) + sep + tip + sep + text + sep;
}

// Three sections, ten buttons: six in the first, three in the second, one in
// the third; the window at 100, 100 pixels, 2500 x 5000 twips. The first
// button starts the argument printer with two arguments.
std::string settingsFile(const std::string& firstButton) {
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

// A data object that offers one format, as a drag source does.
class OneFormatData final : public IDataObject {
public:
  OneFormatData(CLIPFORMAT format, std::vector<char> bytes) : format_(format), bytes_(std::move(bytes)) {}

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID id, void** object) override {
    if (IsEqualIID(id, __uuidof(IUnknown)) || IsEqualIID(id, __uuidof(IDataObject))) {
      *object = static_cast<IDataObject*>(this);
      AddRef();
      return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
  ULONG STDMETHODCALLTYPE Release() override { return --references_; }
  HRESULT STDMETHODCALLTYPE GetData(FORMATETC* wanted, STGMEDIUM* medium) override {
    if (QueryGetData(wanted) != S_OK) return DV_E_FORMATETC;
    const HGLOBAL memory = ::GlobalAlloc(GMEM_MOVEABLE, bytes_.size());
    std::memcpy(::GlobalLock(memory), bytes_.data(), bytes_.size());
    ::GlobalUnlock(memory);
    medium->tymed = TYMED_HGLOBAL;
    medium->hGlobal = memory;
    medium->pUnkForRelease = nullptr;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetDataHere(FORMATETC*, STGMEDIUM*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE QueryGetData(FORMATETC* wanted) override {
    return wanted->cfFormat == format_ && (wanted->tymed & TYMED_HGLOBAL) ? S_OK : DV_E_FORMATETC;
  }
  HRESULT STDMETHODCALLTYPE GetCanonicalFormatEtc(FORMATETC*, FORMATETC* out) override {
    out->ptd = nullptr;
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE SetData(FORMATETC*, STGMEDIUM*, BOOL) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE EnumFormatEtc(DWORD, IEnumFORMATETC**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE DAdvise(FORMATETC*, DWORD, IAdviseSink*, DWORD*) override {
    return OLE_E_ADVISENOTSUPPORTED;
  }
  HRESULT STDMETHODCALLTYPE DUnadvise(DWORD) override { return OLE_E_ADVISENOTSUPPORTED; }
  HRESULT STDMETHODCALLTYPE EnumDAdvise(IEnumSTATDATA**) override { return OLE_E_ADVISENOTSUPPORTED; }

private:
  CLIPFORMAT format_;
  std::vector<char> bytes_;
  std::atomic<ULONG> references_{1};
};

// A DROPFILES block with wide names, as the shell writes it.
std::vector<char> fileList(const std::vector<std::wstring>& names) {
  std::wstring list;
  for (const std::wstring& name : names) list += name + L'\0';
  list += L'\0';
  std::vector<char> bytes(sizeof(DROPFILES) + list.size() * sizeof(wchar_t));
  DROPFILES header{};
  header.pFiles = sizeof(DROPFILES);
  header.fWide = TRUE;
  std::memcpy(bytes.data(), &header, sizeof header);
  std::memcpy(bytes.data() + sizeof header, list.data(), list.size() * sizeof(wchar_t));
  return bytes;
}

// OLE on the test's thread, for the drop targets of the windows.
class OleOnThisThread {
public:
  OleOnThisThread() { ::OleInitialize(nullptr); }
  ~OleOnThisThread() { ::OleUninitialize(); }
  OleOnThisThread(const OleOnThisThread&) = delete;
  OleOnThisThread& operator=(const OleOnThisThread&) = delete;
};

class WindowsBar : public ::testing::Test {
protected:
  WindowsBar() {
    printer = test::windowsPathOf(QUILLBAY_SHOW_ARGUMENTS);
    marker = test::windowsPathOf(folder.path()) + "\\seen";
    ::SetEnvironmentVariableW(L"QUILLBAY_ARGUMENTS_OUT", widen(marker).c_str());
    folder.write("Quillbay.ini", settingsFile(printer + " \"two words\" plain"));
    host.setProgramFolder(test::windowsPathOf(folder.path()));
    Platform& recorded = host.platform();
    platform = std::make_unique<Platform>(
        Platform{recorded.programFolder, recorded.loop, recorded.clock, recorded.session, recorded.drives,
                 recorded.ejector, shell, recorded.shortcuts, recorded.icons, recorded.sound, recorded.tray,
                 recorded.dialogs, recorded.instance, files, recorded.environment});
    module = std::make_unique<Module1>(*platform);
    host.attach(module->forms);
    face = std::make_unique<Win32Face>(module->forms);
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
  test::TempFolder folder;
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

TEST_F(WindowsBar, TheWindowIsTheFormsOuterRectangleWithEveryControlWhereTheLayoutPutsIt) {
  ASSERT_EQ(face->twipsPerPixel(), 15);
  ASSERT_NE(window(), nullptr);
  EXPECT_TRUE(::IsWindowVisible(window()));
  wchar_t title[64] = {};
  ::GetWindowTextW(window(), title, 64);
  EXPECT_EQ(std::wstring(title), L"Ostra Quillbay");
  // 1500, 1500 twips; 2500 x 5000 twips outside, the frame within it as
  // far as the layout allows.
  const SIZE outer = outerSize(window(), 167, 333);
  EXPECT_EQ(describe(screenRect(window())), describe(rectAt(100, 100, outer.cx, outer.cy)));
  RECT inside{};
  ::GetClientRect(window(), &inside);
  const SIZE frame = frameOf(window());
  EXPECT_EQ(inside.right, 167 - std::min<LONG>(frame.cx, 8));
  EXPECT_EQ(inside.bottom, 333 - std::min<LONG>(frame.cy, 22));

  struct Case {
    const char* name;
    int index;
    RECT pixels;
  };
  // Twips of the layout, divided by 15 and rounded at each edge: the same
  // pixels as the bar's widgets on Linux.
  for (const Case& c : {Case{"sectionButton", 0, rectAt(15, 4, 128, 23)}, // 225, 52.5, 1925 x 350
                        Case{"sectionButton", 1, rectAt(2, 30, 155, 24)}, // 25, 455, 2325 x 350
                        Case{"sectionButton", 2, rectAt(2, 57, 155, 24)}, // 25, 857.5, 2325 x 350
                        Case{"oButton", -1, rectAt(2, 4, 13, 23)},        // 25, 52.5, 200 x 350
                        Case{"aButton", -1, rectAt(143, 4, 14, 23)},      // 2150, 52.5, 200 x 350
                        Case{"buttonBG", -1, rectAt(1, 87, 156, 206)},    // 10, 1307.5, 2345 x 3092.5
                        Case{"buttonObj", 0, rectAt(8, 94, 58, 58)},      // 125, 1407.5, 870 x 870
                        Case{"buttonObj", 1, rectAt(8, 159, 58, 58)},     // 125, 2377.5
                        Case{"buttonObj", 2, rectAt(73, 94, 58, 58)},     // 1095, 1407.5
                        Case{"buttonObj", 3, rectAt(73, 159, 58, 58)},    // 1095, 2377.5
                        Case{"HScroll1", -1, rectAt(3, 275, 153, 16)},    // 45, 4130, 2295 x 240
                        Case{"MinBut", -1, rectAt(1, 296, 40, 13)},       // 15, 4440, 600 x 200
                        Case{"reOrgBut", -1, rectAt(41, 296, 13, 13)}}) { // 615, 4440, 200 x 200
    const HWND shown = child(c.name, c.index);
    ASSERT_NE(shown, nullptr) << c.name << "(" << c.index << ")";
    EXPECT_EQ(describe(insideRect(shown)), describe(c.pixels)) << c.name << "(" << c.index << ")";
    EXPECT_TRUE(::IsWindowVisible(shown)) << c.name << "(" << c.index << ")";
  }
  // Every control of the form has a child window that mirrors it.
  for (const Control* control : form().all()) {
    const HWND shown = face->windowOf(*control);
    if (control->kind() == ControlKind::Menu || control->kind() == ControlKind::MenuItem) {
      EXPECT_EQ(shown, nullptr) << control->path();
      continue;
    }
    ASSERT_NE(shown, nullptr) << control->path();
    EXPECT_EQ(::GetParent(shown), window()) << control->path();
    EXPECT_EQ(::IsWindowVisible(shown) != FALSE, control->Visible()) << control->path();
  }
  wchar_t caption[32] = {};
  ::GetWindowTextW(child("sectionButton", 1), caption, 32);
  EXPECT_EQ(std::wstring(caption), L"Docs && Notes");
}

TEST_F(WindowsBar, FontsAndColoursFollowTheModel) {
  const auto fontOf = [](HWND shown) {
    LOGFONTW font{};
    ::GetObjectW(reinterpret_cast<HFONT>(::SendMessageW(shown, WM_GETFONT, 0, 0)), sizeof font, &font);
    return font;
  };
  // The open section's button is bold, the others not; 6.75 points are 9
  // pixels at 96 dpi.
  EXPECT_EQ(fontOf(child("sectionButton", 0)).lfWeight, FW_BOLD);
  EXPECT_EQ(fontOf(child("sectionButton", 1)).lfWeight, FW_NORMAL);
  EXPECT_EQ(std::wstring(fontOf(child("buttonObj", 0)).lfFaceName), L"Arial");
  EXPECT_EQ(fontOf(child("buttonObj", 0)).lfHeight, -9);
  // The first section's colour (255, red) behind its buttons.
  const HDC screen = ::GetDC(window());
  POINT inBackground{150, 100};
  const COLORREF shown = ::GetPixel(screen, inBackground.x, inBackground.y);
  ::ReleaseDC(window(), screen);
  EXPECT_EQ(shown, RGB(255, 0, 0));
}

TEST_F(WindowsBar, EachControlsTooltipFollowsTheModel) {
  // The form window's tooltip control.
  struct Search {
    HWND owner;
    HWND found;
  } search{window(), nullptr};
  ::EnumThreadWindows(
      ::GetCurrentThreadId(),
      [](HWND candidate, LPARAM data) {
        auto* wanted = reinterpret_cast<Search*>(data);
        wchar_t kind[64] = {};
        ::GetClassNameW(candidate, kind, 64);
        if (std::wstring(kind) != L"tooltips_class32" || ::GetWindow(candidate, GW_OWNER) != wanted->owner)
          return TRUE;
        wanted->found = candidate;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&search));
  ASSERT_NE(search.found, nullptr);
  const auto tipOf = [&](HWND control) {
    wchar_t text[256] = {};
    TTTOOLINFOW tool{};
    tool.cbSize = sizeof tool;
    tool.hwnd = window();
    tool.uId = reinterpret_cast<UINT_PTR>(control);
    tool.lpszText = text;
    ::SendMessageW(search.found, TTM_GETTEXTW, 256, reinterpret_cast<LPARAM>(&tool));
    return std::wstring(text);
  };
  EXPECT_EQ(tipOf(child("oButton")), L" Options ");
  EXPECT_EQ(tipOf(child("buttonObj", 2)), L"tip 2");
  form().control("buttonObj", 2).setToolTipText("another tip");
  EXPECT_EQ(tipOf(child("buttonObj", 2)), L"another tip");
}

TEST_F(WindowsBar, AUserResizeArrangesTheBarAgain) {
  // The form's size is the window's outer one; the user sizes the window
  // with its frame.
  const SIZE outer = outerSize(window(), 300, 400);
  ::SetWindowPos(window(), nullptr, 100, 100, outer.cx, outer.cy, SWP_NOZORDER | SWP_NOACTIVATE);
  pump();
  EXPECT_EQ(form().Width(), 4500);
  EXPECT_EQ(form().Height(), 6000);
  // Wider: the first section button grows with the window; taller and
  // wider, the fourth button moves up into the first row.
  EXPECT_EQ(describe(insideRect(child("sectionButton", 0))), describe(rectAt(15, 4, 262, 23)));
  EXPECT_EQ(describe(insideRect(child("buttonObj", 3))), describe(rectAt(73, 94, 58, 58)));
  EXPECT_TRUE(::IsWindowVisible(child("buttonObj", 4)));
  EXPECT_FALSE(::IsWindowVisible(child("HScroll1")));
  EXPECT_EQ(describe(screenRect(window())), describe(rectAt(100, 100, outer.cx, outer.cy)));
}

TEST_F(WindowsBar, ARealClickOnAButtonStartsItsProgramWithTheExactCommandLine) {
  if (!haveDisplay()) GTEST_SKIP() << "needs a display and xdotool";
  ASSERT_TRUE(xdotool("mousemove " + at(middleOf(child("buttonObj", 0))) + " click 1"));
  const std::vector<std::string> words = seen();
  ASSERT_EQ(words.size(), 3u) << log.str();
  // In the program's own folder, each argument whole.
  EXPECT_EQ(words[0], printer.substr(0, printer.rfind('\\')));
  EXPECT_EQ(words[1], "two words");
  EXPECT_EQ(words[2], "plain");
}

TEST_F(WindowsBar, TheRealWheelOverTheButtonsPagesAsTheScrollBarDoes) {
  if (!haveDisplay()) GTEST_SKIP() << "needs a display and xdotool";
  ASSERT_TRUE(::IsWindowVisible(child("HScroll1")));
  ASSERT_EQ(form().control("HScroll1").Value(), 0);
  // The wheel turned towards the user: the next page, as the bar on Linux.
  ASSERT_TRUE(xdotool("mousemove " + at(middleOf(child("buttonObj", 0))) + " click 5"));
  EXPECT_TRUE(pumpUntil([&] { return form().control("HScroll1").Value() == 1; }, 3000));
  SCROLLINFO shown{};
  shown.cbSize = sizeof shown;
  shown.fMask = SIF_POS;
  ::GetScrollInfo(child("HScroll1"), SB_CTL, &shown);
  EXPECT_EQ(shown.nPos, 1);
}

TEST_F(WindowsBar, ARightPressOnAButtonOpensTheButtonMenu) {
  if (!haveDisplay()) GTEST_SKIP() << "needs a display and xdotool";
  // The menu's own loop runs the timer: it reads the menu, then closes it.
  static std::vector<std::wstring> items;
  items.clear();
  const UINT_PTR timer = ::SetTimer(nullptr, 0, 200, [](HWND, UINT, UINT_PTR, DWORD) {
    const HWND shown = ::FindWindowW(L"#32768", nullptr);
    if (!shown || !::IsWindowVisible(shown) || !items.empty()) return;
    const auto menu = reinterpret_cast<HMENU>(::SendMessageW(shown, MN_GETHMENU, 0, 0));
    for (int i = 0; menu && i < ::GetMenuItemCount(menu); ++i) {
      wchar_t text[128] = {};
      ::GetMenuStringW(menu, static_cast<UINT>(i), text, 128, MF_BYPOSITION);
      items.emplace_back(text);
    }
    ::EndMenu();
  });
  ASSERT_TRUE(xdotool("mousemove " + at(middleOf(child("buttonObj", 1))) + " click 3"));
  pumpUntil([] { return !items.empty(); }, 5000);
  ::KillTimer(nullptr, timer);
  ASSERT_FALSE(items.empty()) << "no menu opened";
  EXPECT_EQ(items.front(), L"Add/Edit &Button Text");
}

TEST_F(WindowsBar, InEditModeARealDragMovesAButtonWithItsOutlineFollowingThePointer) {
  if (!haveDisplay()) GTEST_SKIP() << "needs a display and xdotool";
  ::SendMessageW(child("reOrgBut"), BM_CLICK, 0, 0);
  pump();
  ASSERT_EQ(form().control("buttonObj", 0).DragMode(), 1);
  const POINT from = middleOf(child("buttonObj", 0));
  const POINT to = middleOf(child("buttonObj", 3));
  const POINT halfway{(from.x + to.x) / 2, (from.y + to.y) / 2};
  ASSERT_TRUE(xdotool("mousemove " + at(from) + " mousedown 1 mousemove " + at(halfway) +
                      " sleep 0.2 mousemove " + at(to) + " sleep 0.2"));
  pump(300);
  // The form's window holds the mouse, and the control's outline stands
  // where the pointer took it.
  EXPECT_EQ(::GetCapture(), window());
  const HWND outline = ::FindWindowExW(window(), nullptr, L"QuillbayOutline", nullptr);
  ASSERT_NE(outline, nullptr);
  EXPECT_TRUE(::IsWindowVisible(outline));
  EXPECT_EQ(describe(screenRect(outline)), describe(screenRect(child("buttonObj", 3))));
  ASSERT_TRUE(xdotool("mouseup 1"));
  pump(300);
  EXPECT_EQ(::GetCapture(), nullptr);
  EXPECT_EQ(::FindWindowExW(window(), nullptr, L"QuillbayOutline", nullptr), nullptr);
  // The first button went to the fourth's place.
  EXPECT_TRUE(module->ButtonsMoved);
  EXPECT_EQ(form().control("buttonObj", 3).Caption(), "Button 0");
  EXPECT_EQ(form().control("buttonObj", 0).Caption(), "Button 1");
}

TEST_F(WindowsBar, DroppedFilesReachTheHandlersAndAFileBecomesAButton) {
  // The drop target the window registered, as a drag from the shell finds it.
  auto* target = static_cast<IDropTarget*>(::GetPropW(window(), L"OleDropTargetInterface"));
  ASSERT_NE(target, nullptr);
  // Over the buttons' background, beside the buttons.
  POINT over{145, 120};
  ::ClientToScreen(window(), &over);
  const POINTL at{over.x, over.y};
  struct Case {
    const char* what;
    CLIPFORMAT format;
    std::vector<char> data;
    int buttonsAfter;
  };
  const std::string text = "just some text";
  for (const Case& c :
       {Case{"data without a file list adds nothing", CF_TEXT,
             std::vector<char>(text.begin(), text.end() + 1), 10},
        Case{"one dropped program becomes a button", CF_HDROP, fileList({widen(printer)}), 11}}) {
    OneFormatData data(c.format, c.data);
    DWORD effect = DROPEFFECT_COPY | DROPEFFECT_MOVE | DROPEFFECT_LINK;
    ASSERT_EQ(target->DragEnter(&data, MK_LBUTTON, at, &effect), S_OK) << c.what;
    EXPECT_EQ(effect, static_cast<DWORD>(DROPEFFECT_COPY)) << c.what;
    effect = DROPEFFECT_COPY;
    ASSERT_EQ(target->DragOver(MK_LBUTTON, at, &effect), S_OK) << c.what;
    effect = DROPEFFECT_COPY;
    ASSERT_EQ(target->Drop(&data, 0, at, &effect), S_OK) << c.what;
    pump();
    EXPECT_EQ(module->ButtonCount, c.buttonsAfter) << c.what << "\n" << log.str();
  }
  // The new button, named for the program, has its window with its caption.
  const Control* added = nullptr;
  for (const Control* control : form().all()) {
    if (control->name() == "buttonObj" && control->Caption().rfind("quillbay", 0) == 0) added = control;
  }
  ASSERT_NE(added, nullptr);
  wchar_t caption[32] = {};
  ::GetWindowTextW(face->windowOf(*added), caption, 32);
  EXPECT_EQ(std::wstring(caption), widen(added->Caption()));
}

TEST_F(WindowsBar, TheShadeRunsToTheTopAndBack) {
  const RECT before = screenRect(window());
  module->WindowShadeMode = 0;
  module->ShadeToggle();
  pump();
  EXPECT_EQ(module->WindowShade, 1);
  EXPECT_EQ(form().Top(), -5000 + 300);
  EXPECT_TRUE(::IsWindowVisible(window()));
  EXPECT_TRUE(::GetWindowLongPtrW(window(), GWL_EXSTYLE) & WS_EX_TOPMOST);
  // 300 twips of the outer rectangle stay on the screen: 20 pixels.
  EXPECT_EQ(screenRect(window()).top, -313);

  module->ShadeToggle();
  pump();
  EXPECT_EQ(module->WindowShade, 0);
  EXPECT_EQ(form().Top(), 0);
  EXPECT_FALSE(::GetWindowLongPtrW(window(), GWL_EXSTYLE) & WS_EX_TOPMOST);
  EXPECT_EQ(screenRect(window()).top, 0);
  EXPECT_EQ(screenRect(window()).left, before.left);
}

TEST_F(WindowsBar, TheShadeRunsToTheSideLeavingTheStripAndBack) {
  const double screenWidth = module->forms.screenWidth();
  const int screenPixels = static_cast<int>(std::lround(screenWidth / 15));
  struct Case {
    const char* side;
    double left;
    int shadedBarLeft;
    int stripLeft;
    double restoredLeft;
  };
  // The strip is 100 twips (7 pixels) wide and shows 15 twips (1 pixel).
  for (const Case& c : {Case{"left", 1500, -167, -6, 1}, Case{"right", screenWidth - 4000, screenPixels,
                                                              screenPixels - 1, screenWidth - 2500}}) {
    form().setLeft(c.left);
    module->WindowShadeMode = 1;
    module->ShadeToggle();
    pump();
    ASSERT_EQ(module->WindowShade, 1) << c.side;
    EXPECT_EQ(screenRect(window()).left, c.shadedBarLeft) << c.side;
    const HWND strip = face->windowOf(module->form2());
    ASSERT_NE(strip, nullptr) << c.side;
    EXPECT_TRUE(::IsWindowVisible(strip)) << c.side;
    EXPECT_EQ(describe(screenRect(strip)), describe(rectAt(c.stripLeft, 100, 7, 333))) << c.side;

    module->ShadeToggle();
    pump();
    EXPECT_EQ(module->WindowShade, 0) << c.side;
    EXPECT_EQ(face->windowOf(module->form2()), nullptr) << c.side;
    EXPECT_EQ(form().Left(), c.restoredLeft) << c.side;
    EXPECT_EQ(screenRect(window()).left, static_cast<int>(std::lround(c.restoredLeft / 15))) << c.side;
    EXPECT_TRUE(::IsWindowVisible(window())) << c.side;
  }
}

TEST_F(WindowsBar, TheOptionsPanelSlidesOutFromUnderTheBar) {
  // Where the panel's window stands at each step of the slide.
  std::vector<int> lefts;
  for (int step = 1; step <= 18; ++step) {
    host.atYield(step, [&] {
      if (const HWND panel = face->windowOf(module->optionsPanel())) lefts.push_back(screenRect(panel).left);
    });
  }
  ::SendMessageW(child("oButton"), BM_CLICK, 0, 0);
  pump();
  const HWND panel = face->windowOf(module->optionsPanel());
  ASSERT_NE(panel, nullptr);
  EXPECT_TRUE(::IsWindowVisible(panel));
  EXPECT_TRUE(::GetWindowLongPtrW(panel, GWL_EXSTYLE) & WS_EX_TOOLWINDOW);
  EXPECT_EQ(::GetWindowLongPtrW(panel, GWL_STYLE) & WS_CAPTION, 0);
  // From under the bar (1525 twips) to 50 twips beyond its right edge (4050),
  // 150 twips (10 pixels) a step.
  std::vector<int> expected;
  for (int twips = 1525; twips <= 4050; twips += 150)
    expected.push_back(static_cast<int>(std::lround(twips / 15.0)));
  EXPECT_EQ(lefts, expected);
  EXPECT_EQ(describe(screenRect(panel)), describe(rectAt(270, 123, 165, 200)));
  EXPECT_EQ(module->OptionsOpen, 1);
  // The focus the program gives the bar's out-of-sight button waits for the
  // bar's window: the panel stays the active window, for its keys.
  EXPECT_EQ(::GetActiveWindow(), panel);

  ::SendMessageW(child("oButton"), BM_CLICK, 0, 0);
  pump();
  EXPECT_EQ(face->windowOf(module->optionsPanel()), nullptr);
  EXPECT_EQ(module->OptionsOpen, 0);
}

TEST_F(WindowsBar, ARealEscapeKeyClosesTheOptionsPanelAsTheOptionsButtonDoes) {
  if (!haveDisplay()) GTEST_SKIP() << "needs a display and xdotool";
  ::SendMessageW(child("oButton"), BM_CLICK, 0, 0);
  pump();
  const HWND panel = face->windowOf(module->optionsPanel());
  ASSERT_NE(panel, nullptr);
  // The user ticks a box in it, then presses Escape.
  const HWND box = face->windowOf(module->optionsPanel().control("Check3"));
  RECT place = screenRect(box);
  ASSERT_TRUE(xdotool("mousemove " + at(POINT{place.left + 6, (place.top + place.bottom) / 2}) + " click 1"));
  ASSERT_TRUE(pumpUntil([&] { return ::GetForegroundWindow() == panel; }, 3000));
  ASSERT_TRUE(xdotool("key Escape"));
  EXPECT_TRUE(pumpUntil([&] { return face->windowOf(module->optionsPanel()) == nullptr; }, 3000));
  EXPECT_EQ(module->OptionsOpen, 0);
  // Closing stored the box.
  EXPECT_EQ(module->EnableOnTop, 1);
}

TEST_F(WindowsBar, TheAboutWindowRollsOpenAndClosedStepByStep) {
  ::SendMessageW(child("aButton"), BM_CLICK, 0, 0);
  pump();
  frmAbout& about = module->about();
  const HWND shown = face->windowOf(about);
  ASSERT_NE(shown, nullptr);
  EXPECT_TRUE(::IsWindowVisible(shown));
  EXPECT_TRUE(::GetWindowLongPtrW(shown, GWL_EXSTYLE) & WS_EX_TOOLWINDOW);
  const auto height = [&] { return static_cast<int>(screenRect(shown).bottom - screenRect(shown).top); };
  EXPECT_EQ(height(), outerSize(shown, 281, 121).cy); // 1815 twips

  const auto roll = [&] {
    std::vector<int> heights;
    for (int step = 1; step <= 40; ++step) host.atYield(step, [&] { heights.push_back(height()); });
    ::SendMessageW(face->windowOf(about.control("Command1")), BM_CLICK, 0, 0);
    pump();
    heights.erase(std::unique(heights.begin(), heights.end()), heights.end());
    return heights;
  };
  // 1815 to 5850 twips in 200-twip steps, each shown in turn.
  const std::vector<int> opening = roll();
  EXPECT_GE(opening.size(), 20u);
  EXPECT_TRUE(std::is_sorted(opening.begin(), opening.end()));
  EXPECT_EQ(height(), outerSize(shown, 281, 390).cy);
  const std::vector<int> closing = roll();
  EXPECT_GE(closing.size(), 20u);
  EXPECT_TRUE(std::is_sorted(closing.rbegin(), closing.rend()));
  EXPECT_EQ(height(), outerSize(shown, 281, 121).cy);
}

} // namespace
} // namespace qb
