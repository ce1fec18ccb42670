#include "platform/posix/gettext_catalog.h"

#include <clocale>
#include <filesystem>
#include <libintl.h>

namespace qb {

namespace {

constexpr const char* kDomain = "quillbay";

} // namespace

GettextCatalog::GettextCatalog(const std::string& localeFolder) {
  // Only what messages need: numbers keep the C locale's form.
  std::setlocale(LC_MESSAGES, "");
  std::setlocale(LC_CTYPE, "");
  bindtextdomain(kDomain, localeFolder.c_str());
  bind_textdomain_codeset(kDomain, "UTF-8");
}

std::optional<std::string> GettextCatalog::find(const std::string& english) const {
  if (english.empty()) return std::nullopt;
  // gettext answers its own argument where the catalog has no translation.
  const char* shown = dgettext(kDomain, english.c_str());
  if (shown == english.c_str()) return std::nullopt;
  return std::string(shown);
}

std::string localeFolderFor(const std::string& binaryFolder) {
  namespace fs = std::filesystem;
  const fs::path beside = fs::path(binaryFolder) / "locale";
  std::error_code error;
  if (fs::is_directory(beside, error)) return beside.string();
  return (fs::path(binaryFolder) / QUILLBAY_LOCALE_FROM_BINARY).lexically_normal().string();
}

} // namespace qb
