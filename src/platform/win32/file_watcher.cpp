#include "platform/win32/file_watcher.h"

#include <cstddef>
#include <memory>
#include <vector>

#include "platform/win32/notice_window.h"
#include "platform/win32/text.h"

namespace qb {

namespace {

constexpr wchar_t kWindowClass[] = L"QuillbayFileWatcher";
constexpr UINT_PTR kSettleTimer = 1;
constexpr DWORD kNoticeBytes = 16 * 1024;

bool sameName(const wchar_t* a, std::size_t aLength, const std::wstring& b) {
  return ::CompareStringOrdinal(a, static_cast<int>(aLength), b.c_str(), static_cast<int>(b.size()), TRUE) ==
         CSTR_EQUAL;
}

// Whether the notices in `buffer` (or an overflow, which lost them) may
// concern `name`.
bool concerns(const std::vector<std::byte>& buffer, DWORD bytes, const std::wstring& name) {
  if (bytes == 0) return true;
  std::size_t offset = 0;
  while (offset + sizeof(FILE_NOTIFY_INFORMATION) <= bytes) {
    const auto* notice = reinterpret_cast<const FILE_NOTIFY_INFORMATION*>(buffer.data() + offset);
    if (sameName(notice->FileName, notice->FileNameLength / sizeof(wchar_t), name)) return true;
    if (notice->NextEntryOffset == 0) break;
    offset += notice->NextEntryOffset;
  }
  return false;
}

} // namespace

Win32FileWatcher::Win32FileWatcher() {
  window_ = makeNoticeWindow(kWindowClass, windowProcedure, this, NoticeWindowKind::messageOnly);
}

Win32FileWatcher::~Win32FileWatcher() {
  stop();
  if (window_) ::DestroyWindow(window_);
}

void Win32FileWatcher::stop() {
  if (request_) {
    // The request's completion routine frees it once the system lets go of
    // its buffer; it reports nothing more.
    request_->watcher = nullptr;
    ::CancelIoEx(request_->folder, &request_->overlapped);
    request_ = nullptr;
  }
  folder_.close();
  if (window_) ::KillTimer(window_, kSettleTimer);
}

void Win32FileWatcher::watch(const std::string& path, std::function<void()> changed) {
  stop();
  changed_ = std::move(changed);
  const std::wstring wide = widen(path);
  const std::size_t slash = wide.find_last_of(L"\\/");
  std::wstring folder = slash == std::wstring::npos ? L"." : wide.substr(0, slash);
  if (folder.size() == 2 && folder[1] == L':') folder += L'\\'; // "C:" alone is a drive's current folder
  // A folder that is not there (the bar then saves nothing) has no notices.
  folder_.reset(::CreateFileW(folder.c_str(), FILE_LIST_DIRECTORY,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                              FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OVERLAPPED, nullptr));
  if (!folder_.valid() || !window_) return;
  auto request = std::make_unique<Request>();
  request->watcher = this;
  request->folder = folder_.get();
  request->name = slash == std::wstring::npos ? wide : wide.substr(slash + 1);
  request->buffer.resize(kNoticeBytes);
  // Asked before returning: a change made right after this call is seen.
  if (ask(*request)) request_ = request.release();
}

bool Win32FileWatcher::ask(Request& request) {
  constexpr DWORD kWhat = FILE_NOTIFY_CHANGE_FILE_NAME | FILE_NOTIFY_CHANGE_LAST_WRITE |
                          FILE_NOTIFY_CHANGE_SIZE | FILE_NOTIFY_CHANGE_CREATION;
  request.overlapped = OVERLAPPED{};
  return ::ReadDirectoryChangesW(request.folder, request.buffer.data(), kNoticeBytes, FALSE, kWhat, nullptr,
                                 &request.overlapped, completed) != 0;
}

void CALLBACK Win32FileWatcher::completed(DWORD error, DWORD bytes, OVERLAPPED* overlapped) {
  auto* request = CONTAINING_RECORD(overlapped, Request, overlapped);
  Win32FileWatcher* watcher = request->watcher;
  // An overflow (ERROR_NOTIFY_ENUM_DIR, no bytes) lost the notices: they may
  // have been of the file.
  const bool heard = error == ERROR_SUCCESS || error == ERROR_NOTIFY_ENUM_DIR;
  if (watcher && heard) {
    if (concerns(request->buffer, bytes, request->name))
      ::SetTimer(watcher->window_, kSettleTimer, kSettleMilliseconds, nullptr);
    if (ask(*request)) return;
  }
  // Stopped, or the folder gives no more notices (it went away).
  if (watcher) watcher->request_ = nullptr;
  delete request;
}

LRESULT CALLBACK Win32FileWatcher::windowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* watcher = reinterpret_cast<Win32FileWatcher*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
  if (watcher && message == WM_TIMER && wParam == kSettleTimer) {
    ::KillTimer(window, kSettleTimer);
    // The callback may watch another file, which replaces it.
    if (const auto changed = watcher->changed_) changed();
    return 0;
  }
  return ::DefWindowProcW(window, message, wParam, lParam);
}

} // namespace qb
