#include "platform/qt/folder_watcher.h"

#include <QFileInfo>

namespace qb {

namespace {

// A drive plugged in makes its node and its partitions' in a burst; an
// installation writes many files.
constexpr int kSettleMilliseconds = 150;

} // namespace

QtFolderWatcher::QtFolderWatcher() {
  settle_.setSingleShot(true);
  settle_.setInterval(kSettleMilliseconds);
  QObject::connect(&settle_, &QTimer::timeout, [this] {
    // A copy: what it runs may watch other folders, with another function.
    const std::function<void()> changed = changed_;
    if (changed) changed();
  });
  QObject::connect(&watcher_, &QFileSystemWatcher::directoryChanged,
                   [this](const QString&) { settle_.start(); });
}

void QtFolderWatcher::watch(const QStringList& folders, std::function<void()> changed) {
  if (!watcher_.directories().isEmpty()) watcher_.removePaths(watcher_.directories());
  settle_.stop();
  changed_ = std::move(changed);
  QStringList present;
  for (const QString& folder : folders)
    if (QFileInfo(folder).isDir() && !present.contains(folder)) present.append(folder);
  if (!present.isEmpty()) watcher_.addPaths(present);
}

} // namespace qb
