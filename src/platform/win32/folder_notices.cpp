#include "platform/win32/folder_notices.h"

namespace qb {

namespace {

// An installation makes many files in a row.
constexpr DWORD kSettleMilliseconds = 150;

} // namespace

FolderNotices::FolderNotices(const std::vector<std::wstring>& folders, HWND window, UINT message)
    : stop_(::CreateEventW(nullptr, TRUE, FALSE, nullptr)) {
  // A folder that is not there has no notices.
  for (const std::wstring& folder : folders) {
    const HANDLE change = ::FindFirstChangeNotificationW(
        folder.c_str(), TRUE, FILE_NOTIFY_CHANGE_FILE_NAME | FILE_NOTIFY_CHANGE_DIR_NAME);
    if (change != INVALID_HANDLE_VALUE) changes_.push_back(change);
  }
  if (changes_.empty() || !stop_.valid() || changes_.size() >= MAXIMUM_WAIT_OBJECTS) return;
  listener_ = std::thread(listen, changes_, stop_.get(), window, message);
}

FolderNotices::~FolderNotices() {
  if (listener_.joinable()) {
    ::SetEvent(stop_.get());
    listener_.join();
  }
  for (const HANDLE change : changes_) ::FindCloseChangeNotification(change);
}

void FolderNotices::listen(std::vector<HANDLE> changes, HANDLE stop, HWND window, UINT message) {
  std::vector<HANDLE> waited = changes;
  waited.push_back(stop);
  const auto count = static_cast<DWORD>(waited.size());
  for (;;) {
    const DWORD woken = ::WaitForMultipleObjects(count, waited.data(), FALSE, INFINITE);
    if (woken >= WAIT_OBJECT_0 + count - 1) return; // stopped, or the wait failed
    // The rest of the burst comes in while it settles; the notice re-armed
    // after it tells of later changes only.
    if (::WaitForSingleObject(stop, kSettleMilliseconds) == WAIT_OBJECT_0) return;
    for (const HANDLE change : changes) {
      if (::WaitForSingleObject(change, 0) == WAIT_OBJECT_0) ::FindNextChangeNotification(change);
    }
    ::PostMessageW(window, message, 0, 0);
  }
}

} // namespace qb
