#pragma once
// The compiled catalogs the Windows program carries inside itself, made at
// build time from po/*.po.

#include <span>
#include <string_view>

namespace qb {

struct BuiltInCatalog {
  // The language as the catalog is named: "de", "pt_BR".
  const char* language;
  // The bytes of its .mo file.
  std::string_view moBytes;
};

std::span<const BuiltInCatalog> builtInCatalogs();

} // namespace qb
