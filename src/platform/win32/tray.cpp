#include "platform/win32/tray.h"

#include <cwchar>

#include "platform/win32/notice_window.h"
#include "platform/win32/text.h"

namespace qb {

namespace {

constexpr wchar_t kWindowClass[] = L"QuillbayTray";

bool isProgramMessage(UINT mouseMessage) {
  switch (mouseMessage) {
  case WM_LBUTTONDOWN:
  case WM_LBUTTONUP:
  case WM_LBUTTONDBLCLK:
  case WM_RBUTTONUP:
    return true;
  default:
    return false;
  }
}

NOTIFYICONDATAW iconData(HWND window, UINT id) {
  NOTIFYICONDATAW data{};
  data.cbSize = sizeof data;
  data.hWnd = window;
  data.uID = id;
  return data;
}

} // namespace

Win32Tray::Win32Tray(NotifyCall notify) : notify_(std::move(notify)) {}

HWND Win32Tray::window() {
  if (window_) return window_;
  // Only top-level windows hear that the taskbar was created again.
  window_ = makeNoticeWindow(kWindowClass, windowProcedure, this, NoticeWindowKind::topLevel);
  taskbarCreated_ = ::RegisterWindowMessageW(L"TaskbarCreated");
  image_ = programIcons_.atSize(::GetSystemMetrics(SM_CXSMICON));
  if (!image_) image_ = ::LoadIconW(nullptr, MAKEINTRESOURCEW(32512)); // IDI_APPLICATION
  return window_;
}

Win32Tray::~Win32Tray() {
  for (auto& [key, icon] : icons_) {
    if (!icon.shown) continue;
    NOTIFYICONDATAW data = iconData(window_, icon.id);
    notify_(NIM_DELETE, &data);
  }
  if (window_) ::DestroyWindow(window_);
}

void Win32Tray::release() {
  held_ = false;
  showWaiting();
}

void Win32Tray::add(Form& owner, int id, int, int, const std::string& tip) {
  const Key key(&owner, id);
  if (icons_.count(key)) return;
  icons_[key] = Icon{&owner, nextId_++, tip};
  if (!held_) showWaiting();
}

void Win32Tray::remove(Form& owner, int id, int, int, const std::string&) {
  const auto it = icons_.find(Key(&owner, id));
  if (it == icons_.end()) return;
  if (it->second.shown) {
    NOTIFYICONDATAW data = iconData(window_, it->second.id);
    notify_(NIM_DELETE, &data);
  }
  icons_.erase(it);
}

UINT Win32Tray::iconId(const Form& owner, int id) const {
  const auto it = icons_.find(Key(&owner, id));
  return it == icons_.end() ? 0 : it->second.id;
}

bool Win32Tray::shown(const Form& owner, int id) const {
  const auto it = icons_.find(Key(&owner, id));
  return it != icons_.end() && it->second.shown;
}

void Win32Tray::show(Icon& icon) {
  NOTIFYICONDATAW data = iconData(window_, icon.id);
  data.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
  data.uCallbackMessage = kCallbackMessage;
  data.hIcon = image_;
  const std::wstring tip = widen(icon.tip);
  std::wcsncpy(data.szTip, tip.c_str(), std::size(data.szTip) - 1);
  // After a restart of the notification area, an icon it still knows is
  // brought up to date rather than added twice.
  icon.shown = notify_(NIM_ADD, &data) || notify_(NIM_MODIFY, &data);
}

void Win32Tray::showWaiting() {
  // The window is made once icons may show: a start that holds them back
  // makes it after the bar is on the screen.
  if (held_ || !window()) return;
  for (auto& [key, icon] : icons_) {
    if (!icon.shown) show(icon);
  }
}

void Win32Tray::clicked(UINT id, UINT mouseMessage) {
  if (!isProgramMessage(mouseMessage) || (ended_ && ended_())) return;
  for (auto& [key, icon] : icons_) {
    if (icon.id != id) continue;
    EventArgs args;
    args.x = mouseMessage;
    // The handler may remove the icon: nothing of it is used after.
    icon.owner->raise("Form_MouseMove", args);
    return;
  }
}

LRESULT Win32Tray::handle(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == kCallbackMessage) {
    clicked(static_cast<UINT>(wParam), LOWORD(lParam));
    return 0;
  }
  if (taskbarCreated_ && message == taskbarCreated_) {
    // A new notification area knows none of the icons.
    for (auto& [key, icon] : icons_) icon.shown = false;
    showWaiting();
    return 0;
  }
  return ::DefWindowProcW(window_, message, wParam, lParam);
}

LRESULT CALLBACK Win32Tray::windowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* tray = reinterpret_cast<Win32Tray*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
  if (!tray) return ::DefWindowProcW(window, message, wParam, lParam);
  return tray->handle(message, wParam, lParam);
}

} // namespace qb
