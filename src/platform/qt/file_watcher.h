#pragma once
// A file watched through the desktop's change notices (inotify under Qt's
// file system watcher): edits in place, replacements by rename, removals.

#include <QFileSystemWatcher>
#include <QTimer>
#include <functional>
#include <string>

#include "platform/services.h"

namespace qb {

class QtFileWatcher final : public FileWatcher {
public:
  QtFileWatcher();
  void watch(const std::string& path, std::function<void()> changed) override;

private:
  // Watches the file again: a replacement by rename leaves the old one watched.
  void rewatch();

  QFileSystemWatcher watcher_;
  // A burst of notices (an editor's save, a rename) reports once.
  QTimer settle_;
  QString file_;
  QString folder_;
  std::function<void()> changed_;
};

} // namespace qb
