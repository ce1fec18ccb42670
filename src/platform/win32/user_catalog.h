#pragma once
// The bar's texts on Windows: the catalog of the user's language, among those
// the program carries, with its texts as the program holds every text, in
// the system's ANSI code page.

#include <windows.h>

#include <memory>
#include <optional>
#include <string>

#include "platform/services.h"

namespace qb {

// A catalog in UTF-8 whose texts are given as ANSI bytes. A translation the
// code page cannot hold is left in English; so is an English text with
// characters beyond ASCII ("…"), as ANSI bytes where the code page holds it.
class AnsiCatalog final : public Catalog {
public:
  explicit AnsiCatalog(std::unique_ptr<const Catalog> utf8) : utf8_(std::move(utf8)) {}
  std::optional<std::string> find(const std::string& english) const override;

private:
  std::unique_ptr<const Catalog> utf8_;
};

// The language a Windows language id names, as the catalogs are named:
// 0x0407 gives "de_DE", 0x0416 "pt_BR"; empty for an id Windows does not know.
std::string languageOfUiLanguage(LANGID uiLanguage);

// The catalog for `language` ("pt_BR", "de_DE", or the pseudo-language):
// the one of that name, else the one of its language alone ("de"); English
// when the program carries neither or the code page cannot hold every one
// of its translations (the bar speaks one language, not two).
std::unique_ptr<const Catalog> catalogForLanguage(const std::string& language);

// The catalog for the user of this process: the first language of the
// LANGUAGE environment variable when it is set (so that a test can choose,
// as on Linux), else the user's UI language.
std::unique_ptr<const Catalog> userCatalog();

// A text of the face itself, through `catalog`, as the wide calls take it.
std::wstring shownText(const Catalog& catalog, const char* english);

} // namespace qb
