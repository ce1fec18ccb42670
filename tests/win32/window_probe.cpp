// quillbay-window-probe: what a test script asks of the bar's windows.
//   quillbay-window-probe rect TITLE   prints the shown form window's outer
//                                      rectangle (left top width height),
//                                      the frame its style gives (width
//                                      height) and the inside's corner on
//                                      the screen (x y); exits 1 without one
//   quillbay-window-probe close TITLE  asks that window to close, as its
//                                      close box does; exits 1 without one
//   quillbay-window-probe resources PROGRAM
//                                      prints the sides of the images in
//                                      the program's first icon group, then
//                                      its version and version texts, one
//                                      a line; exits 1 without them
//   quillbay-window-probe message TITLE
//                                      prints the text of a shown message
//                                      box of that title and answers OK;
//                                      exits 1 without one
//   quillbay-window-probe drop TITLE FILE
//                                      drags FILE from here, as the shell
//                                      does, and drops it low in that
//                                      window; exits 1 unless it is taken
//   quillbay-window-probe link LINK TARGET
//                                      makes the shortcut LINK to TARGET
//                                      through the shell's own link object
//   quillbay-window-probe modules TITLE
//                                      prints the file names of the
//                                      libraries that window's process has
//                                      loaded, in lower case, one a line
//   quillbay-window-probe button-name TITLE
//                                      asks that window's first shown button
//                                      with a caption for its name as a
//                                      screen reader does, and prints it
//   quillbay-window-probe captions TITLE
//                                      prints the captions of that window's
//                                      shown buttons, one a line

#include <windows.h>

#include <ole2.h>
#include <oleacc.h>
#include <psapi.h>
#include <shlobj.h>

#include <algorithm>
#include <cstdio>
#include <cwchar>
#include <cwctype>
#include <string>
#include <vector>

#include "drop_data.h"

namespace {

HWND shownForm(const wchar_t* title) {
  const HWND window = ::FindWindowW(L"QuillbayForm", title);
  return window && ::IsWindowVisible(window) ? window : nullptr;
}

int printRect(HWND window) {
  RECT outer{};
  ::GetWindowRect(window, &outer);
  RECT frame{0, 0, 0, 0};
  ::AdjustWindowRectEx(&frame, static_cast<DWORD>(::GetWindowLongPtrW(window, GWL_STYLE)), FALSE,
                       static_cast<DWORD>(::GetWindowLongPtrW(window, GWL_EXSTYLE)));
  POINT inside{0, 0};
  ::ClientToScreen(window, &inside);
  std::printf("%ld %ld %ld %ld %ld %ld %ld %ld\n", outer.left, outer.top, outer.right - outer.left,
              outer.bottom - outer.top, frame.right - frame.left, frame.bottom - frame.top, inside.x,
              inside.y);
  return 0;
}

#pragma pack(push, 2)
struct IconGroupEntry {
  BYTE width;
  BYTE height;
  BYTE colors;
  BYTE reserved;
  WORD planes;
  WORD bitsPerPixel;
  DWORD bytes;
  WORD id;
};
#pragma pack(pop)

int printResources(const wchar_t* program) {
  const HMODULE module =
      ::LoadLibraryExW(program, nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
  if (!module) return 1;
  const HRSRC group = ::FindResourceW(module, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(14)); // RT_GROUP_ICON
  if (!group) return 1;
  const auto* header = static_cast<const WORD*>(::LockResource(::LoadResource(module, group)));
  const auto* entries = reinterpret_cast<const IconGroupEntry*>(header + 3);
  std::printf("icon sizes:");
  // A side of 256 is stored as 0.
  for (WORD i = 0; i < header[2]; ++i) std::printf(" %d", entries[i].width ? entries[i].width : 256);
  std::printf("\n");
  ::FreeLibrary(module);

  DWORD ignored = 0;
  const DWORD size = ::GetFileVersionInfoSizeW(program, &ignored);
  if (size == 0) return 1;
  std::vector<BYTE> version(size);
  if (!::GetFileVersionInfoW(program, 0, size, version.data())) return 1;
  void* value = nullptr;
  UINT length = 0;
  if (!::VerQueryValueW(version.data(), L"\\", &value, &length)) return 1;
  const auto* fixed = static_cast<const VS_FIXEDFILEINFO*>(value);
  std::printf("version: %u.%u\n", static_cast<unsigned>(HIWORD(fixed->dwFileVersionMS)),
              static_cast<unsigned>(LOWORD(fixed->dwFileVersionMS)));
  for (const wchar_t* name : {L"ProductName", L"FileDescription", L"FileVersion", L"ProductVersion"}) {
    const std::wstring path = std::wstring(L"\\StringFileInfo\\040904B0\\") + name;
    if (!::VerQueryValueW(version.data(), path.c_str(), &value, &length)) return 1;
    std::printf("%ls: %ls\n", name, static_cast<const wchar_t*>(value));
  }
  return 0;
}

// A message box's text is its one static control with text.
int answerMessage(const wchar_t* title) {
  const HWND box = ::FindWindowW(L"#32770", title);
  if (!box || !::IsWindowVisible(box)) return 1;
  std::wstring text;
  for (HWND child = ::GetWindow(box, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
    wchar_t kind[16] = {};
    ::GetClassNameW(child, kind, 16);
    wchar_t shown[1024] = {};
    if (_wcsicmp(kind, L"Static") == 0 && ::GetWindowTextW(child, shown, 1024) > 0) text = shown;
  }
  std::printf("%ls\n", text.c_str());
  return ::PostMessageW(box, WM_COMMAND, IDOK, 0) ? 0 : 1;
}

// A drag that ends where it begins: the pointer is put on the target first.
class DropAtOnce final : public IDropSource {
public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID id, void** object) override {
    if (IsEqualIID(id, __uuidof(IUnknown)) || IsEqualIID(id, __uuidof(IDropSource))) {
      *object = static_cast<IDropSource*>(this);
      return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return 1; }
  ULONG STDMETHODCALLTYPE Release() override { return 1; }
  HRESULT STDMETHODCALLTYPE QueryContinueDrag(BOOL escape, DWORD) override {
    return escape ? DRAGDROP_S_CANCEL : DRAGDROP_S_DROP;
  }
  HRESULT STDMETHODCALLTYPE GiveFeedback(DWORD) override { return DRAGDROP_S_USEDEFAULTCURSORS; }
};

int dropFile(HWND window, const wchar_t* file) {
  RECT inside{};
  ::GetClientRect(window, &inside);
  POINT at{inside.right / 2, inside.bottom - 8};
  ::ClientToScreen(window, &at);
  ::SetCursorPos(at.x, at.y);
  if (FAILED(::OleInitialize(nullptr))) return 1;
  qb::test::OneFormatData data(CF_HDROP, qb::test::fileList({file}));
  DropAtOnce source;
  DWORD effect = DROPEFFECT_NONE;
  const HRESULT result =
      ::DoDragDrop(&data, &source, DROPEFFECT_COPY | DROPEFFECT_LINK | DROPEFFECT_MOVE, &effect);
  ::OleUninitialize();
  return result == DRAGDROP_S_DROP && effect != DROPEFFECT_NONE ? 0 : 1;
}

int printModules(HWND window) {
  DWORD processId = 0;
  ::GetWindowThreadProcessId(window, &processId);
  const HANDLE process = ::OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, processId);
  if (!process) return 1;
  std::vector<HMODULE> modules(512);
  DWORD needed = 0;
  const bool listed = ::EnumProcessModules(process, modules.data(),
                                           static_cast<DWORD>(modules.size() * sizeof(HMODULE)), &needed);
  modules.resize(std::min<std::size_t>(modules.size(), needed / sizeof(HMODULE)));
  for (const HMODULE module : listed ? modules : std::vector<HMODULE>()) {
    wchar_t name[MAX_PATH] = {};
    if (::GetModuleBaseNameW(process, module, name, MAX_PATH) == 0) continue;
    for (wchar_t& c : name) c = static_cast<wchar_t>(std::towlower(c));
    std::printf("%ls\n", name);
  }
  ::CloseHandle(process);
  return listed ? 0 : 1;
}

// The window's shown buttons that have a caption, in their stacking order.
std::vector<HWND> captionedButtons(HWND window) {
  // The class's name may carry the common controls' version before a "!".
  std::vector<HWND> buttons;
  for (HWND child = ::GetWindow(window, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
    wchar_t kind[64] = {};
    ::GetClassNameW(child, kind, 64);
    const std::size_t length = std::wcslen(kind);
    if (length >= 6 && _wcsicmp(kind + length - 6, L"Button") == 0 && ::IsWindowVisible(child) &&
        ::GetWindowTextLengthW(child) > 0)
      buttons.push_back(child);
  }
  return buttons;
}

int printCaptions(HWND window) {
  for (const HWND button : captionedButtons(window)) {
    std::wstring caption(static_cast<std::size_t>(::GetWindowTextLengthW(button)) + 1, L'\0');
    caption.resize(
        static_cast<std::size_t>(::GetWindowTextW(button, caption.data(), static_cast<int>(caption.size()))));
    std::printf("%ls\n", caption.c_str());
  }
  return 0;
}

int printButtonName(HWND window) {
  const std::vector<HWND> buttons = captionedButtons(window);
  const HWND button = buttons.empty() ? nullptr : buttons.front();
  if (!button) return 1;
  if (FAILED(::CoInitialize(nullptr))) return 1;
  IAccessible* accessible = nullptr;
  BSTR name = nullptr;
  VARIANT self{};
  self.vt = VT_I4;
  self.lVal = CHILDID_SELF;
  const bool named =
      SUCCEEDED(::AccessibleObjectFromWindow(button, static_cast<DWORD>(OBJID_CLIENT), __uuidof(IAccessible),
                                             reinterpret_cast<void**>(&accessible))) &&
      accessible && SUCCEEDED(accessible->get_accName(self, &name)) && name;
  if (named) std::printf("%ls\n", name);
  if (name) ::SysFreeString(name);
  if (accessible) accessible->Release();
  ::CoUninitialize();
  return named ? 0 : 1;
}

int makeLink(const wchar_t* link, const wchar_t* target) {
  if (FAILED(::CoInitialize(nullptr))) return 1;
  IShellLinkW* shellLink = nullptr;
  IPersistFile* file = nullptr;
  bool made = SUCCEEDED(::CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER,
                                           __uuidof(IShellLinkW), reinterpret_cast<void**>(&shellLink))) &&
              SUCCEEDED(shellLink->SetPath(target)) &&
              SUCCEEDED(shellLink->QueryInterface(__uuidof(IPersistFile), reinterpret_cast<void**>(&file))) &&
              SUCCEEDED(file->Save(link, TRUE));
  if (file) file->Release();
  if (shellLink) shellLink->Release();
  ::CoUninitialize();
  return made ? 0 : 1;
}

} // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc == 4 && std::wcscmp(argv[1], L"link") == 0) return makeLink(argv[2], argv[3]);
  if (argc == 4 && std::wcscmp(argv[1], L"drop") == 0) {
    const HWND window = shownForm(argv[2]);
    return window ? dropFile(window, argv[3]) : 1;
  }
  if (argc != 3) return 2;
  if (std::wcscmp(argv[1], L"resources") == 0) return printResources(argv[2]);
  if (std::wcscmp(argv[1], L"message") == 0) return answerMessage(argv[2]);
  const HWND window = shownForm(argv[2]);
  if (!window) return 1;
  if (std::wcscmp(argv[1], L"close") == 0) return ::PostMessageW(window, WM_CLOSE, 0, 0) ? 0 : 1;
  if (std::wcscmp(argv[1], L"modules") == 0) return printModules(window);
  if (std::wcscmp(argv[1], L"button-name") == 0) return printButtonName(window);
  if (std::wcscmp(argv[1], L"captions") == 0) return printCaptions(window);
  if (std::wcscmp(argv[1], L"rect") != 0) return 2;
  return printRect(window);
}
