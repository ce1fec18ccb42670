#pragma once
// The bar's texts on Windows: the catalog of the user's language, among those
// the program carries. Its texts are UTF-8, as the program holds every text,
// and reach the windows through the wide calls whatever the code page.

#include <windows.h>

#include <memory>
#include <optional>
#include <string>

#include "platform/services.h"

namespace qb {

// The language a Windows language id names, as the catalogs are named:
// 0x0407 gives "de_DE", 0x0416 "pt_BR"; empty for an id Windows does not know.
std::string languageOfUiLanguage(LANGID uiLanguage);

// The catalog for `language` ("pt_BR", "de_DE", or the pseudo-language):
// the one of that name, else the one of its language alone ("de"); English
// when the program carries neither.
std::unique_ptr<const Catalog> catalogForLanguage(const std::string& language);

// The catalog for the user of this process: the first language of the
// LANGUAGE environment variable when it is set (so that a test can choose,
// as on Linux), else the user's UI language.
std::unique_ptr<const Catalog> userCatalog();

// A text of the face itself, through `catalog`, as the wide calls take it.
std::wstring shownText(const Catalog& catalog, const char* english);

} // namespace qb
