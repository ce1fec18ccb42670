// The catalog that leaves every text in English.
#include "platform/services.h"

namespace qb {

const EnglishCatalog& EnglishCatalog::instance() {
  static const EnglishCatalog english;
  return english;
}

} // namespace qb
