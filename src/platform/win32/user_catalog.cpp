/*
 * Chooses the catalog the bar's texts are translated through. userCatalog takes the first language
 * of LANGUAGE, or else the Windows UI language as a name such as "de_DE". catalogForLanguage then
 * looks for that name, and after it the part before "_", among the carried .mo catalogs, falling
 * back to English.
 */
#include "platform/win32/user_catalog.h"

#include <algorithm>

#include "platform/message_catalog.h"
#include "platform/win32/built_in_catalogs.h"
#include "platform/win32/text.h"

namespace qb {

namespace {

// The first carried catalog whose language matches exactly, with its .mo bytes copied into a new
// string.
std::optional<std::string> builtInMoBytes(const std::string& language) {
  for (const BuiltInCatalog& catalog : builtInCatalogs())
    if (language == catalog.language) return std::string(catalog.moBytes);
  return std::nullopt;
}

} // namespace

std::string languageOfUiLanguage(LANGID uiLanguage) {
  wchar_t name[LOCALE_NAME_MAX_LENGTH] = {};
  if (::LCIDToLocaleName(MAKELCID(uiLanguage, SORT_DEFAULT), name, LOCALE_NAME_MAX_LENGTH, 0) <= 0) return {};
  std::string language = narrow(name);
  std::replace(language.begin(), language.end(), '-', '_');
  return language;
}

std::unique_ptr<const Catalog> catalogForLanguage(const std::string& language) {
  if (language == kPseudoLanguage) return std::make_unique<PseudoCatalog>();
  // With no "_", find gives npos and substr gives the whole name, so the same name is tried twice.
  for (const std::string& name : {language, language.substr(0, language.find('_'))}) {
    const auto bytes = builtInMoBytes(name);
    if (!bytes) continue;
    auto catalog = MessageCatalog::fromMo(*bytes);
    // A carried catalog that does not parse ends the search, so English is used rather than the
    // shorter name.
    if (!catalog) break;
    return std::make_unique<MessageCatalog>(std::move(*catalog));
  }
  return std::make_unique<EnglishCatalog>();
}

std::unique_ptr<const Catalog> userCatalog() {
  wchar_t languages[256] = {};
  const DWORD length = ::GetEnvironmentVariableW(L"LANGUAGE", languages, 256);
  // Zero means unset or empty; 256 or more means the value did not fit. Either way the UI language
  // is used.
  if (length > 0 && length < 256) {
    const std::string first = firstLanguage(narrow(languages));
    if (!first.empty()) return catalogForLanguage(first);
  }
  return catalogForLanguage(languageOfUiLanguage(::GetUserDefaultUILanguage()));
}

std::wstring shownText(const Catalog& catalog, const char* english) {
  return widen(catalog.tr(english));
}

} // namespace qb
