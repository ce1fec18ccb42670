#pragma once
// The texts in the user's language on Linux: GNU gettext over the catalogs
// installed with the program, chosen by LANGUAGE, LC_ALL, LC_MESSAGES and
// LANG as every desktop program's are.

#include <optional>
#include <string>

#include "platform/services.h"

namespace qb {

class GettextCatalog final : public Catalog {
public:
  // Reads the catalogs of `localeFolder` (LANG/LC_MESSAGES/quillbay.mo) and
  // takes the user's locale for messages and characters.
  explicit GettextCatalog(const std::string& localeFolder);
  std::optional<std::string> find(const std::string& english) const override;
};

// The catalogs' folder for the program in `binaryFolder`: a locale folder
// beside it (the build's, or a portable copy's), else the installed one.
std::string localeFolderFor(const std::string& binaryFolder);

} // namespace qb
