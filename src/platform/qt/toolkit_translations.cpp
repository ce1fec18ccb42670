/*
 * Installs the toolkit's qtbase translations for the system locale when they load, with a
 * translator over the bar's catalog on top, and removes both on destruction.
 */
#include "platform/qt/toolkit_translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>

namespace qb {

QString CatalogTranslator::translate(const char*, const char* sourceText, const char*, int) const {
  // Context, disambiguation and count are ignored: the source text alone is the key.
  if (!sourceText) return {};
  const auto shown = catalog_.find(sourceText);
  // A text the catalog lacks gives a null QString, which sends Qt on to the next installed
  // translator.
  return shown ? QString::fromStdString(*shown) : QString();
}

ToolkitTranslations::ToolkitTranslations(const Catalog& catalog) : bar_(catalog) {
  // The system locale's UI languages follow LANGUAGE, then LC_MESSAGES and LANG.
  if (toolkit_.load(QLocale::system(), QStringLiteral("qtbase"), QStringLiteral("_"),
                    QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
    QCoreApplication::installTranslator(&toolkit_);
  // Installed last, asked first.
  QCoreApplication::installTranslator(&bar_);
}

ToolkitTranslations::~ToolkitTranslations() {
  QCoreApplication::removeTranslator(&bar_);
  QCoreApplication::removeTranslator(&toolkit_);
}

} // namespace qb
