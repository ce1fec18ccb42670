// Texts on Linux are UTF-8: characters are counted as UTF-8 sequences.

#include "platform/values.h"

namespace qb {

std::size_t hostCharLength(std::string_view text, std::size_t pos) {
  return utf8CharLength(text, pos);
}

} // namespace qb
