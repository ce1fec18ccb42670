#include "platform/win32/file_watcher.h"

#include <cstddef>
#include <vector>

#include "platform/win32/notice_window.h"
#include "platform/win32/text.h"

namespace qb {

namespace {

constexpr wchar_t kWindowClass[] = L"QuillbayFileWatcher";
constexpr UINT kNoticed = WM_APP + 0x52;
constexpr UINT_PTR kSettleTimer = 1;
constexpr DWORD kNoticeBytes = 16 * 1024;
constexpr DWORD kStartMilliseconds = 2000;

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

Win32FileWatcher::Win32FileWatcher()
    : stop_(::CreateEventW(nullptr, TRUE, FALSE, nullptr)),
      listening_(::CreateEventW(nullptr, TRUE, FALSE, nullptr)) {
  window_ = makeNoticeWindow(kWindowClass, windowProcedure, this, NoticeWindowKind::messageOnly);
}

Win32FileWatcher::~Win32FileWatcher() {
  stop();
  if (window_) ::DestroyWindow(window_);
}

void Win32FileWatcher::stop() {
  if (listener_.joinable()) {
    ::SetEvent(stop_.get());
    listener_.join();
    ::ResetEvent(stop_.get());
  }
  folder_.close();
  if (window_) ::KillTimer(window_, kSettleTimer);
  ++generation_;
}

void Win32FileWatcher::watch(const std::string& path, std::function<void()> changed) {
  stop();
  changed_ = std::move(changed);
  const std::wstring wide = widen(path);
  const std::size_t slash = wide.find_last_of(L"\\/");
  std::wstring folder = slash == std::wstring::npos ? L"." : wide.substr(0, slash);
  if (folder.size() == 2 && folder[1] == L':') folder += L'\\'; // "C:" alone is a drive's current folder
  const std::wstring name = slash == std::wstring::npos ? wide : wide.substr(slash + 1);
  // A folder that is not there (the bar then saves nothing) has no notices.
  folder_.reset(::CreateFileW(folder.c_str(), FILE_LIST_DIRECTORY,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                              FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OVERLAPPED, nullptr));
  if (!folder_.valid() || !window_ || !stop_.valid() || !listening_.valid()) return;
  ::ResetEvent(listening_.get());
  listener_ = std::thread(listen, folder_.get(), stop_.get(), listening_.get(), window_, generation_, name);
  // A change made right after this call must not slip by before the
  // listener asks for notices.
  ::WaitForSingleObject(listening_.get(), kStartMilliseconds);
}

void Win32FileWatcher::listen(HANDLE folder, HANDLE stop, HANDLE listening, HWND window, WPARAM generation,
                              std::wstring name) {
  // DWORD-aligned, as the notices must be.
  std::vector<std::byte> buffer(kNoticeBytes);
  Handle ready(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
  if (!ready.valid()) return;
  constexpr DWORD kWhat = FILE_NOTIFY_CHANGE_FILE_NAME | FILE_NOTIFY_CHANGE_LAST_WRITE |
                          FILE_NOTIFY_CHANGE_SIZE | FILE_NOTIFY_CHANGE_CREATION;
  for (;;) {
    OVERLAPPED overlapped{};
    overlapped.hEvent = ready.get();
    if (!::ReadDirectoryChangesW(folder, buffer.data(), kNoticeBytes, FALSE, kWhat, nullptr, &overlapped,
                                 nullptr)) {
      ::SetEvent(listening);
      return;
    }
    ::SetEvent(listening);
    const HANDLE waits[] = {ready.get(), stop};
    const DWORD woken = ::WaitForMultipleObjects(2, waits, FALSE, INFINITE);
    DWORD bytes = 0;
    if (woken != WAIT_OBJECT_0) {
      ::CancelIo(folder);
      ::GetOverlappedResult(folder, &overlapped, &bytes, TRUE);
      return;
    }
    if (!::GetOverlappedResult(folder, &overlapped, &bytes, FALSE)) return;
    if (concerns(buffer, bytes, name)) ::PostMessageW(window, kNoticed, generation, 0);
  }
}

LRESULT CALLBACK Win32FileWatcher::windowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* watcher = reinterpret_cast<Win32FileWatcher*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
  if (watcher && message == kNoticed) {
    if (wParam == watcher->generation_) ::SetTimer(window, kSettleTimer, kSettleMilliseconds, nullptr);
    return 0;
  }
  if (watcher && message == WM_TIMER && wParam == kSettleTimer) {
    ::KillTimer(window, kSettleTimer);
    // The callback may watch another file, which replaces it.
    if (const auto changed = watcher->changed_) changed();
    return 0;
  }
  return ::DefWindowProcW(window, message, wParam, lParam);
}

} // namespace qb
