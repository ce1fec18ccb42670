#pragma once
// The headless stand-in for the file watcher: the script says when a file
// changed, as the desktop's change notices would.

#include <functional>
#include <string>
#include <utility>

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

} // namespace qb
