// Reading compiled message catalogs, and the pseudo-language.
#include "platform/message_catalog.h"

#include <cstdint>

namespace qb {

namespace {

// The pseudo-language's padding comes in words of this many letters.
constexpr std::size_t kPaddingWord = 10;

constexpr std::uint32_t kMoMagic = 0x950412de;
constexpr std::uint32_t kMoMagicSwapped = 0xde120495;

std::uint32_t swapped(std::uint32_t value) {
  return (value >> 24) | ((value >> 8) & 0xff00) | ((value << 8) & 0xff0000) | (value << 24);
}

// The 32-bit word at `offset`, in the file's byte order; nothing past the end.
std::optional<std::uint32_t> wordAt(std::string_view bytes, std::size_t offset, bool swap) {
  if (offset > bytes.size() || bytes.size() - offset < 4) return std::nullopt;
  std::uint32_t value = 0;
  for (int i = 3; i >= 0; --i)
    value = (value << 8) | static_cast<unsigned char>(bytes[offset + static_cast<std::size_t>(i)]);
  return swap ? swapped(value) : value;
}

// The string that the table entry at `entry` (length, offset) describes.
std::optional<std::string_view> stringAt(std::string_view bytes, std::size_t entry, bool swap) {
  const auto length = wordAt(bytes, entry, swap);
  const auto offset = wordAt(bytes, entry + 4, swap);
  if (!length || !offset || *offset > bytes.size() || bytes.size() - *offset < *length) return std::nullopt;
  return bytes.substr(*offset, *length);
}

// A letter of the pseudo-language for each ASCII letter that has one.
const char* accented(char c) {
  switch (c) {
  case 'a':
    return "á";
  case 'e':
    return "é";
  case 'i':
    return "í";
  case 'o':
    return "ö";
  case 'u':
    return "ü";
  case 'c':
    return "ç";
  case 'n':
    return "ñ";
  case 'A':
    return "Å";
  case 'E':
    return "É";
  case 'O':
    return "Ö";
  case 'U':
    return "Ü";
  default:
    return nullptr;
  }
}

bool startsCharacter(char c) {
  return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
}

} // namespace

std::optional<MessageCatalog> MessageCatalog::fromMo(std::string_view moBytes) {
  const auto magic = wordAt(moBytes, 0, false);
  if (!magic || (*magic != kMoMagic && *magic != kMoMagicSwapped)) return std::nullopt;
  const bool swap = *magic == kMoMagicSwapped;
  const auto count = wordAt(moBytes, 8, swap);
  const auto originals = wordAt(moBytes, 12, swap);
  const auto translations = wordAt(moBytes, 16, swap);
  if (!count || !originals || !translations) return std::nullopt;
  MessageCatalog catalog;
  for (std::uint32_t i = 0; i < *count; ++i) {
    const auto original = stringAt(moBytes, std::size_t{*originals} + 8u * i, swap);
    const auto translation = stringAt(moBytes, std::size_t{*translations} + 8u * i, swap);
    if (!original || !translation) return std::nullopt;
    // The header (empty msgid) and texts with a context are not the program's.
    if (original->empty() || original->find('\x04') != std::string_view::npos) continue;
    // Of a text with plural forms, the singular.
    const std::string_view singular = original->substr(0, original->find('\0'));
    const std::string_view shown = translation->substr(0, translation->find('\0'));
    if (!shown.empty()) catalog.translations_.emplace(singular, shown);
  }
  return catalog;
}

std::optional<std::string> MessageCatalog::find(const std::string& english) const {
  const auto it = translations_.find(english);
  if (it == translations_.end()) return std::nullopt;
  return it->second;
}

std::optional<std::string> PseudoCatalog::find(const std::string& english) const {
  return pseudoText(english);
}

std::string pseudoText(std::string_view english) {
  std::string shown = "[";
  std::size_t letters = 0;
  for (std::size_t i = 0; i < english.size(); ++i) {
    const char c = english[i];
    if (startsCharacter(c)) ++letters;
    // An argument keeps its letters: "%1", "%s", "%d", "%2$s".
    if (c == '%' && i + 1 < english.size()) {
      std::size_t end = i + 1;
      while (end < english.size() && english[end] >= '0' && english[end] <= '9') ++end;
      end = end > i + 1 && end + 1 < english.size() && english[end] == '$' ? end + 2 : i + 2;
      shown += english.substr(i, end - i);
      i = end - 1;
      continue;
    }
    const char* replacement = accented(c);
    shown += replacement ? replacement : std::string(1, c);
  }
  // "ý": a letter the western code pages hold as well, so that the
  // pseudo-language shows on Windows too. In words of ten at most, so that a
  // long text wraps as a longer sentence does, not as one endless word.
  for (std::size_t extra = 0; extra < (letters + 2) / 3; ++extra) {
    if (extra > 0 && extra % kPaddingWord == 0) shown += ' ';
    shown += "\u00FD";
  }
  return shown + "]";
}

std::string firstLanguage(std::string_view languages) {
  std::string_view first = languages.substr(0, languages.find(':'));
  first = first.substr(0, first.find('.'));
  return std::string(first.substr(0, first.find('@')));
}

} // namespace qb
