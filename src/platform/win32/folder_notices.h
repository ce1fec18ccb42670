#pragma once
// Folders and everything below them watched through Windows' change
// notices (FindFirstChangeNotificationW) on a thread of its own, for as long
// as the object lives: a file or folder made, renamed or removed in them
// posts `message` to `window`, once a burst of such changes is over. No
// polling.

#include <windows.h>

#include <string>
#include <thread>
#include <vector>

#include "platform/win32/handle.h"

namespace qb {

class FolderNotices {
public:
  FolderNotices(const std::vector<std::wstring>& folders, HWND window, UINT message);
  ~FolderNotices();
  FolderNotices(const FolderNotices&) = delete;
  FolderNotices& operator=(const FolderNotices&) = delete;

private:
  static void listen(std::vector<HANDLE> changes, HANDLE stop, HWND window, UINT message);

  std::vector<HANDLE> changes_;
  Handle stop_;
  std::thread listener_;
};

} // namespace qb
