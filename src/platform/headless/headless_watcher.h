#pragma once
// The headless stand-ins for the file and drive watchers: the script says
// when a file changed or a drive came or went, as the desktop's notices
// would.

#include <functional>
#include <string>
#include <utility>

#include "platform/drive_watcher.h"
#include "platform/services.h"

namespace qb {

class HeadlessFileWatcher final : public FileWatcher {
public:
  void watch(const std::string& path, std::function<void()> changed) override {
    path_ = path;
    changed_ = std::move(changed);
  }
  // The notice that `path` changed; false when it is not the file watched.
  bool report(const std::string& path) {
    if (!changed_ || path != path_) return false;
    changed_();
    return true;
  }

private:
  std::string path_;
  std::function<void()> changed_;
};

class HeadlessDriveWatcher final : public DriveWatcher {
public:
  void watch(std::function<void()> changed) override { changed_ = std::move(changed); }
  // The notice that a drive came or went; false when no one watches.
  bool report() {
    if (!changed_) return false;
    changed_();
    return true;
  }

private:
  std::function<void()> changed_;
};

} // namespace qb
