// The script's language: English until `env LANGUAGE xx` names another,
// read from the catalogs the build made.

#include <fstream>
#include <sstream>

#include "platform/headless/headless_services.h"

namespace qb {

namespace {

// The compiled catalog of `language` in the build's locale folder, or of its
// language without the country ("pt" for "pt_PT"); nothing when there is none.
std::optional<MessageCatalog> builtCatalog(const std::string& language) {
  for (const std::string& name : {language, language.substr(0, language.find('_'))}) {
    std::ifstream file(std::string(QUILLBAY_BUILD_LOCALE_DIR) + "/" + name + "/LC_MESSAGES/quillbay.mo",
                       std::ios::binary);
    if (!file) continue;
    std::ostringstream bytes;
    bytes << file.rdbuf();
    return MessageCatalog::fromMo(bytes.str());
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
