#pragma once
// The toolkit in the user's language: its own dialogs (file, font, colour,
// the buttons of message boxes) take the toolkit's translations, and every
// text the face writes with tr() is looked up in the bar's catalog.

#include <QTranslator>

#include "platform/services.h"

namespace qb {

// Answers the toolkit's lookups from the bar's catalog; a text the catalog
// lacks is left to the toolkit's own translations.
class CatalogTranslator final : public QTranslator {
public:
  explicit CatalogTranslator(const Catalog& catalog) : catalog_(catalog) {}
  QString translate(const char* context, const char* sourceText, const char* disambiguation,
                    int n) const override;
  bool isEmpty() const override { return false; }

private:
  const Catalog& catalog_;
};

// Installs both for the life of the object; made after the application.
class ToolkitTranslations {
public:
  explicit ToolkitTranslations(const Catalog& catalog);
  ~ToolkitTranslations();
  ToolkitTranslations(const ToolkitTranslations&) = delete;
  ToolkitTranslations& operator=(const ToolkitTranslations&) = delete;

private:
  QTranslator toolkit_;
  CatalogTranslator bar_;
};

} // namespace qb
