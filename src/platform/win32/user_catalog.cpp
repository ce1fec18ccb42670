#include "platform/win32/user_catalog.h"

#include <algorithm>

#include "platform/message_catalog.h"
#include "platform/win32/built_in_catalogs.h"
#include "platform/win32/text.h"

namespace qb {

namespace {

bool isAscii(const std::string& text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

std::optional<std::string> builtInMoBytes(const std::string& language) {
  for (const BuiltInCatalog& catalog : builtInCatalogs())
    if (language == catalog.language) return std::string(catalog.moBytes);
  return std::nullopt;
}

bool codePageHoldsEveryText(const MessageCatalog& catalog) {
  return std::all_of(catalog.translations().begin(), catalog.translations().end(),
                     [](const auto& entry) { return ansiFromUtf8(entry.second).has_value(); });
}

std::unique_ptr<const Catalog> englishInAnsi() {
  return std::make_unique<AnsiCatalog>(std::make_unique<EnglishCatalog>());
}

} // namespace

std::optional<std::string> AnsiCatalog::find(const std::string& english) const {
  if (const auto translation = utf8_->find(english))
    if (const auto held = ansiFromUtf8(*translation)) return held;
  if (isAscii(english)) return std::nullopt;
  return ansiFromUtf8(english);
}

std::string languageOfUiLanguage(LANGID uiLanguage) {
  wchar_t name[LOCALE_NAME_MAX_LENGTH] = {};
  if (::LCIDToLocaleName(MAKELCID(uiLanguage, SORT_DEFAULT), name, LOCALE_NAME_MAX_LENGTH, 0) <= 0) return {};
  std::string language = narrowExactly(name).value_or(std::string());
  std::replace(language.begin(), language.end(), '-', '_');
  return language;
}

std::unique_ptr<const Catalog> catalogForLanguage(const std::string& language) {
  if (language == kPseudoLanguage) return std::make_unique<AnsiCatalog>(std::make_unique<PseudoCatalog>());
  for (const std::string& name : {language, language.substr(0, language.find('_'))}) {
    const auto bytes = builtInMoBytes(name);
    if (!bytes) continue;
    auto catalog = MessageCatalog::fromMo(*bytes);
    if (!catalog || !codePageHoldsEveryText(*catalog)) break;
    return std::make_unique<AnsiCatalog>(std::make_unique<MessageCatalog>(std::move(*catalog)));
  }
  return englishInAnsi();
}

std::unique_ptr<const Catalog> userCatalog() {
  wchar_t languages[256] = {};
  const DWORD length = ::GetEnvironmentVariableW(L"LANGUAGE", languages, 256);
  if (length > 0 && length < 256) {
    const std::string first = firstLanguage(narrowExactly(languages).value_or(std::string()));
    if (!first.empty()) return catalogForLanguage(first);
  }
  return catalogForLanguage(languageOfUiLanguage(::GetUserDefaultUILanguage()));
}

std::wstring shownText(const Catalog& catalog, const char* english) {
  if (const auto shown = catalog.find(english)) return widen(*shown);
  return wideFromUtf8(english).value_or(std::wstring());
}

} // namespace qb
