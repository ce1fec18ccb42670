#pragma once
// Folders watched through the desktop's change notices (inotify under Qt's
// file system watcher): a file made, renamed into place or removed in one of
// them reports, once a burst of such notices is over. No polling.

#include <QFileSystemWatcher>
#include <QStringList>
#include <QTimer>
#include <functional>

#include "platform/drive_watcher.h"

namespace qb {

class QtFolderWatcher {
public:
  QtFolderWatcher();
  // From now on `changed` runs from the event loop after a change in one of
  // `folders`; folders that are not there are left out. A later call
  // watches those folders instead.
  void watch(const QStringList& folders, std::function<void()> changed);

private:
  QFileSystemWatcher watcher_;
  QTimer settle_;
  std::function<void()> changed_;
};

// Drives come and go as the kernel makes and removes their device nodes in
// its device folder.
class QtDriveWatcher final : public DriveWatcher {
public:
  explicit QtDriveWatcher(QString deviceFolder) : deviceFolder_(std::move(deviceFolder)) {}
  void watch(std::function<void()> changed) override { folders_.watch({deviceFolder_}, std::move(changed)); }

private:
  QString deviceFolder_;
  QtFolderWatcher folders_;
};

} // namespace qb
