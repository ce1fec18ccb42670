// The script's language: English until `env LANGUAGE xx` names another,
// read from the catalogs the build made: on Windows those the program
// carries inside itself, as quillbay.exe does; elsewhere the build's locale
// folder.

#include "platform/headless/headless_services.h"

#ifdef _WIN32
#include "platform/win32/built_in_catalogs.h"
#else
#include <fstream>
#include <sstream>
#endif

namespace qb {

namespace {

// The bytes of the compiled catalog named `name`; nothing when there is none.
std::optional<std::string> compiledCatalog(const std::string& name) {
#ifdef _WIN32
  for (const BuiltInCatalog& catalog : builtInCatalogs())
    if (name == catalog.language) return std::string(catalog.moBytes);
  return std::nullopt;
#else
  std::ifstream file(std::string(QUILLBAY_BUILD_LOCALE_DIR) + "/" + name + "/LC_MESSAGES/quillbay.mo",
                     std::ios::binary);
  if (!file) return std::nullopt;
  std::ostringstream bytes;
  bytes << file.rdbuf();
  return bytes.str();
#endif
}

// The catalog of `language`, or of its language without the country ("pt"
// for "pt_PT"); nothing when there is none.
std::optional<MessageCatalog> builtCatalog(const std::string& language) {
  for (const std::string& name : {language, language.substr(0, language.find('_'))}) {
    if (const auto bytes = compiledCatalog(name)) return MessageCatalog::fromMo(*bytes);
  }
  return std::nullopt;
}

} // namespace

const Catalog* HeadlessCatalog::current() const {
  const auto languages = s.environment.find("LANGUAGE");
  if (languages == s.environment.end()) return nullptr;
  const std::string language = firstLanguage(languages->second);
  if (language == kPseudoLanguage) return &pseudo_;
  auto it = loaded_.find(language);
  if (it == loaded_.end()) it = loaded_.emplace(language, builtCatalog(language)).first;
  return it->second ? &*it->second : nullptr;
}

std::optional<std::string> HeadlessCatalog::find(const std::string& english) const {
  const Catalog* catalog = current();
  return catalog ? catalog->find(english) : std::nullopt;
}

} // namespace qb
