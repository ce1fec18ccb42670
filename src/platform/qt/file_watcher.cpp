#include "platform/qt/file_watcher.h"

#include <QFileInfo>

namespace qb {

namespace {

constexpr int kSettleMilliseconds = 150;

} // namespace

QtFileWatcher::QtFileWatcher() {
  settle_.setSingleShot(true);
  settle_.setInterval(kSettleMilliseconds);
  QObject::connect(&settle_, &QTimer::timeout, [this] {
    rewatch();
    if (changed_) changed_();
  });
  // The folder tells of files made, renamed into place or removed; the file
  // of writes in place.
  const auto noticed = [this](const QString&) { settle_.start(); };
  QObject::connect(&watcher_, &QFileSystemWatcher::fileChanged, noticed);
  QObject::connect(&watcher_, &QFileSystemWatcher::directoryChanged, noticed);
}

void QtFileWatcher::watch(const std::string& path, std::function<void()> changed) {
  if (!watcher_.files().isEmpty()) watcher_.removePaths(watcher_.files());
  if (!watcher_.directories().isEmpty()) watcher_.removePaths(watcher_.directories());
  file_ = QString::fromStdString(path);
  folder_ = QFileInfo(file_).absolutePath();
  changed_ = std::move(changed);
  // A folder that is not there (the bar then saves nothing) has no notices.
  if (QFileInfo(folder_).isDir()) watcher_.addPath(folder_);
  rewatch();
}

void QtFileWatcher::rewatch() {
  if (watcher_.files().contains(file_)) watcher_.removePath(file_);
  if (QFileInfo::exists(file_)) watcher_.addPath(file_);
}

} // namespace qb
