#pragma once
// The running copy of the program for this user and program folder, found
// through a named mutex in the session's namespace; a later copy brings the
// running bar's window back by its title.

#include <windows.h>

#include <string>

#include "platform/services.h"

namespace qb {

// Registered as a window message: a later copy posts it to the running
// bar's window, which then brings itself back as the program says (a
// hidden or shaded bar too), not only as the window system shows it.
constexpr wchar_t kLaterCopyMessage[] = L"Ostra Quillbay later copy";

class Win32Instance final : public Instance {
public:
  explicit Win32Instance(const std::string& programFolder);
  ~Win32Instance() override;
  Win32Instance(const Win32Instance&) = delete;
  Win32Instance& operator=(const Win32Instance&) = delete;

  // True when another copy holds the mutex; this copy then holds none.
  bool previousInstance() override;
  // Restores the window `title` when it is minimised, brings it to the
  // front, and tells its program that a later copy asked for it.
  bool activate(const std::string& title) override;

  // One name per user and program folder (the folder compared without case).
  static std::wstring mutexName(const std::string& programFolder);

private:
  std::wstring name_;
  HANDLE mutex_ = nullptr;
};

} // namespace qb
