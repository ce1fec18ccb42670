#pragma once
// The name the bar gives a section the user has not named.

#include <string>

#include "platform/services.h"
#include "platform/values.h"

namespace qb {

// "Section 2" in the user's language: kept as the section's name as if the
// user had typed it, so that the settings file moves between languages as
// it is.
inline std::string defaultSectionName(const Catalog& catalog, int number) {
  // Translators: the name the bar gives a section, %s its number; it is kept
  // as the section's name, as if the user had typed it.
  return withArguments(catalog.tr("Section %s"), {std::to_string(number)});
}

} // namespace qb
