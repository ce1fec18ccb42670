#pragma once
// The bytes of a profile (INI) file: its sections and keys as views into the
// bytes, reading one key, and the bytes with keys set.

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/values.h"

namespace qb::ini {

inline constexpr std::string_view lineEnd = "\r\n";

inline char foldAscii(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Hash and equality that ignore ASCII case, so lookups need no folded copies.
struct FoldedHash {
  std::size_t operator()(std::string_view text) const noexcept {
    std::size_t hash = 14695981039346656037ULL;
    for (const char c : text) {
      hash = (hash ^ static_cast<unsigned char>(foldAscii(c))) * 1099511628211ULL;
    }
    return hash;
  }
};

struct FoldedEqual {
  bool operator()(std::string_view a, std::string_view b) const noexcept { return equalsIgnoreCase(a, b); }
};

template <typename Value>
using FoldedMap = std::unordered_map<std::string_view, Value, FoldedHash, FoldedEqual>;

inline bool isBlank(char c) {
  return c == ' ' || c == '\t' || c == '\v';
}
inline bool isSpaceOrTab(char c) {
  return c == ' ' || c == '\t';
}

template <typename Pred> std::string_view trimBoth(std::string_view text, Pred drop) {
  while (!text.empty() && drop(text.front())) {
    text.remove_prefix(1);
  }
  while (!text.empty() && drop(text.back())) {
    text.remove_suffix(1);
  }
  return text;
}

inline std::string_view trimCallerName(std::string_view name) {
  return trimBoth(name, [](char c) { return c == ' '; });
}

struct KeyLine {
  std::size_t begin = 0; // first byte of the line
  std::size_t next = 0;  // first byte after its line end
  bool hasLineEnd = false;
  std::string_view name;  // trimmed, as spelled in the file
  std::string_view value; // trimmed, quotes still on
};

struct Section {
  std::size_t headerNext = 0; // first byte after the header line
  bool headerHasLineEnd = false;
  std::vector<KeyLine> keys; // every key line, in file order
  FoldedMap<std::size_t> firstKey;
};

// Sections and keys of a profile file, as views into its bytes; the bytes must
// outlive it and stay where they are.
struct ParsedProfile {
  std::vector<Section> sections; // first section of each name only
  FoldedMap<std::size_t> firstSection;

  const Section* findSection(std::string_view name) const {
    const auto it = firstSection.find(trimCallerName(name));
    return it == firstSection.end() ? nullptr : &sections[it->second];
  }

  static const KeyLine* findKey(const Section& section, std::string_view name) {
    const auto it = section.firstKey.find(trimCallerName(name));
    return it == section.firstKey.end() ? nullptr : &section.keys[it->second];
  }
};

// A byte-order mark some editors put at the start of a file: no part of the
// first line, and kept where it is.
inline constexpr std::string_view byteOrderMark = "\xEF\xBB\xBF";
// The marks of a file in UTF-16, as Windows' editors save "Unicode" text
// (little-endian) and "Unicode big endian": the profile functions read such a
// file in its UTF-16 and write it back in the same.
inline constexpr std::string_view utf16ByteOrderMark = "\xFF\xFE";
inline constexpr std::string_view utf16BigEndianByteOrderMark = "\xFE\xFF";

enum class FileEncoding { bytes, utf16LittleEndian, utf16BigEndian };

// How a file is read, by its first bytes.
FileEncoding encodingOf(std::string_view bytes);
// The text of a file in UTF-16 as UTF-8, its mark left off.
std::string utf8OfUtf16File(std::string_view bytes, FileEncoding encoding);
// UTF-8 text as a file in UTF-16, its mark first.
std::string utf16FileOfUtf8(std::string_view text, FileEncoding encoding);

ParsedProfile parseProfile(std::string_view bytes);

// A value as a read gives it: trimmed of blanks, one pair of matching quotes
// removed, cut to the buffer less one byte, before a character that would not
// fit whole.
std::string valueAsRead(std::string_view value, std::size_t bufferSize);

// The value of a key as a caller's buffer of `bufferSize` bytes receives it.
std::string lookup(const ParsedProfile& parsed, std::string_view section, std::string_view key,
                   std::string_view defaultValue, std::size_t bufferSize);

// True when a key can be written without changing the shape of the file: no
// line break anywhere, no "]" in the section's name, no "=" in the key's, and
// a key name that does not start like a header or a comment.
bool writableKey(std::string_view section, std::string_view key, std::string_view value);

// Writes waiting to reach one profile file. Applied to the file's bytes in one
// pass, they give exactly what writing each on its own, in order, gives: an
// existing key keeps its line's place, new keys follow their section's last
// key line in the order first written, and new sections go to the end.
class ProfileEdits {
public:
  void set(std::string_view section, std::string_view key, std::string_view value);
  // The last value written for a key, or null.
  const std::string* find(std::string_view section, std::string_view key) const;
  bool empty() const { return sections_.empty(); }
  void clear();
  // True when `holds` is true of every name and value.
  bool all(bool (*holds)(std::string_view)) const;
  // The same edits with every name and value passed through `recode`.
  ProfileEdits recoded(std::string (*recode)(std::string_view)) const;
  // The file's bytes with every edit applied, every other byte kept.
  std::string applyTo(std::string_view bytes, const ParsedProfile& parsed) const;

private:
  struct Key {
    std::string name; // as first written
    std::string value;
  };
  struct SectionEdits {
    std::string name; // as first written
    std::vector<Key> keys;
    std::unordered_map<std::string, std::size_t> keyIndex; // by folded name
  };
  std::vector<SectionEdits> sections_;
  std::unordered_map<std::string, std::size_t> sectionIndex_; // by folded name
};

} // namespace qb::ini
