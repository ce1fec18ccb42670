#pragma once
// Files and the process environment on Windows.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/services.h"

namespace qb {

class Win32Files : public Files {
public:
  Win32Files();
  // Only files directly in `folder`, matched as Windows matches wildcards
  // (without case); every error is ignored.
  void deleteMatching(const std::string& folder, const std::string& pattern) override;
  bool deleteFile(const std::string& path) override;
  bool exists(const std::string& path) override;
  bool isDirectory(const std::string& path) override;
  // CopyFileW, then the copy flushed to the disk (FlushFileBuffers).
  std::string copyFile(const std::string& source, const std::string& destination) override;
  // MoveFileExW with write-through, which never replaces a file.
  bool rename(const std::string& from, const std::string& to) override;
  // By the later of the creation and the last-write time: a copy keeps its
  // source's last-write time, but is created anew.
  std::vector<std::string> olderFiles(const std::string& folder,
                                      const std::function<bool(const std::string&)>& wanted) override;
  std::optional<std::string> findIgnoringCase(const std::string& folder, const std::string& name) override;
  // The read-only attribute.
  bool isReadOnly(const std::string& path) override;
  // GetShortPathNameW's answer; empty when it fails (a missing file, or a
  // short name the code page cannot hold).
  std::string shortPath(const std::string& path) override;

private:
  unsigned long long started_; // a FILETIME, in 100 ns steps
};

class Win32Environment : public Environment {
public:
  std::optional<std::string> get(const std::string& name) override;
};

// A path by a name the code page holds, in UTF-8: as it is, else by its
// short (8.3) form, which the system gives in plain letters; nothing when
// neither can be held (a volume without short names).
std::optional<std::string> heldPathName(const std::wstring& path);

// The text of a Win32 error code, as the system words it.
std::string systemMessage(unsigned long error);

} // namespace qb
