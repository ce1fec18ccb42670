#include "platform/qt/icon_libraries.h"

#include <QDir>
#include <QLibraryInfo>
#include <QMimeDatabase>
#include <dlfcn.h>

namespace qb {

IconLibraries::~IconLibraries() {
  if (loader_.joinable()) loader_.join();
}

void IconLibraries::load() {
  if (loader_.joinable()) return;
  const QString plugins = QLibraryInfo::path(QLibraryInfo::PluginsPath) + QLatin1String("/imageformats");
  loader_ = std::thread([plugins] {
    // Opened and kept: Qt opens the same files when it reads the first icon,
    // and then only counts them. The database is shared and thread-safe.
    const QDir folder(plugins);
    for (const QString& name : folder.entryList({QStringLiteral("*.so")}, QDir::Files))
      dlopen(QFile::encodeName(folder.filePath(name)).constData(), RTLD_LAZY | RTLD_LOCAL);
    QMimeDatabase().mimeTypeForName(QStringLiteral("application/octet-stream"));
  });
}

} // namespace qb
