#pragma once
// Catalogs read from the bytes of a compiled message catalog (a GNU .mo
// file), and the pseudo-language that shows which texts went through the
// catalog and how much room a longer language needs.

#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "platform/services.h"

namespace qb {

// The language that brackets every text and lengthens it by a third.
inline constexpr const char* kPseudoLanguage = "qps";

class MessageCatalog final : public Catalog {
public:
  // The catalog held in `moBytes`; nothing when they are not a well-formed
  // catalog (a bad file leaves the texts in English, never half read).
  static std::optional<MessageCatalog> fromMo(std::string_view moBytes);
  std::optional<std::string> find(const std::string& english) const override;
  // Every English text with its translation.
  const std::map<std::string, std::string, std::less<>>& translations() const { return translations_; }

private:
  std::map<std::string, std::string, std::less<>> translations_;
};

class PseudoCatalog final : public Catalog {
public:
  std::optional<std::string> find(const std::string& english) const override;
};

// The pseudo-language's form of a text: "[", the text with its letters
// accented, a third as many letters again (in words of ten), "]". Accelerators ("&x"),
// arguments ("%1", "%s") and line breaks are kept as they are.
std::string pseudoText(std::string_view english);

// The first language of a LANGUAGE-style list ("de:fr" gives "de"), without
// its encoding ("ru_RU.UTF-8" gives "ru_RU").
std::string firstLanguage(std::string_view languages);

} // namespace qb
