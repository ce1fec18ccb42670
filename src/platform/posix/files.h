#pragma once
// Files and the process environment on the Linux host.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/services.h"

namespace qb {

// True when a file name matches a wildcard pattern of '*' (any run of
// characters) and '?' (one character); case is significant, as on the host.
bool matchesWildcard(std::string_view name, std::string_view pattern);

class PosixFiles : public Files {
public:
  PosixFiles();
  // Only regular files directly in `folder`; every error is ignored.
  void deleteMatching(const std::string& folder, const std::string& pattern) override;
  bool deleteFile(const std::string& path) override;
  bool exists(const std::string& path) override;
  bool isDirectory(const std::string& path) override;
  std::string copyFile(const std::string& source, const std::string& destination) override;
  // rename(2) that refuses to replace, then the folder synced.
  bool rename(const std::string& from, const std::string& to) override;
  // By the change time, which no one can set back.
  std::vector<std::string> olderFiles(const std::string& folder,
                                      const std::function<bool(const std::string&)>& wanted) override;
  std::optional<std::string> findIgnoringCase(const std::string& folder, const std::string& name) override;
  bool isReadOnly(const std::string& path) override;
  // Linux keeps no short names.
  std::string shortPath(const std::string& path) override;

private:
  std::int64_t started_; // nanoseconds, as file times count
};

class ProcessEnvironment : public Environment {
public:
  std::optional<std::string> get(const std::string& name) override;
};

} // namespace qb
