#pragma once
// Files and the process environment on the Linux host.

#include <optional>
#include <string>
#include <string_view>

#include "platform/services.h"

namespace qb {

// True when a file name matches a wildcard pattern of '*' (any run of
// characters) and '?' (one character); case is significant, as on the host.
bool matchesWildcard(std::string_view name, std::string_view pattern);

class PosixFiles : public Files {
public:
  // Only regular files directly in `folder`; every error is ignored.
  void deleteMatching(const std::string& folder, const std::string& pattern) override;
  bool deleteFile(const std::string& path) override;
  bool exists(const std::string& path) override;
  bool isDirectory(const std::string& path) override;
  std::string copyFile(const std::string& source, const std::string& destination) override;
  std::optional<std::string> findIgnoringCase(const std::string& folder, const std::string& name) override;
  bool isReadOnly(const std::string& path) override;
  // Linux keeps no short names.
  std::string shortPath(const std::string& path) override;
};

class ProcessEnvironment : public Environment {
public:
  std::optional<std::string> get(const std::string& name) override;
};

} // namespace qb
