/*
 * Parses profile bytes into sections and key lines with byte offsets, answers reads from that
 * parse, and turns gathered edits into new file bytes by splicing. ProfileEdits collects writes by
 * case-folded section and key. applyTo then uses the offsets from a parse of the same bytes to
 * rewrite existing key lines in place and insert the rest.
 */
#include "platform/profile_text.h"

#include <algorithm>
#include <utility>

#include "platform/shortcut.h"

namespace qb::ini {

ParsedProfile parseProfile(std::string_view bytes) {
  ParsedProfile parsed;
  Section* current = nullptr; // null before the first header and in ignored copies
  // A leading UTF-8 byte order mark is skipped so the first header parses; offsets stay relative
  // to the whole input.
  std::size_t pos = bytes.starts_with(byteOrderMark) ? byteOrderMark.size() : 0;
  while (pos < bytes.size()) {
    const std::size_t begin = pos;
    std::size_t end = bytes.find_first_of("\r\n", begin);
    std::size_t next = 0;
    if (end == std::string_view::npos) {
      end = bytes.size();
      next = end;
    } else if (bytes[end] == '\r' && end + 1 < bytes.size() && bytes[end + 1] == '\n') {
      next = end + 2;
    } else {
      next = end + 1;
    }
    pos = next;
    const bool hasLineEnd = next != end;
    std::string_view line = bytes.substr(begin, end - begin);

    std::size_t first = 0;
    while (first < line.size() && isBlank(line[first])) {
      ++first;
    }
    if (first < line.size() && line[first] == '[') {
      std::string_view name = line.substr(first + 1);
      name = trimBoth(name.substr(0, name.find(']')), isBlank);
      // Only the first header of a name gets a Section. A later duplicate sets current to null, so
      // its key lines are skipped, and any text after ']' is ignored.
      const auto [it, added] = parsed.firstSection.try_emplace(name, parsed.sections.size());
      if (added) {
        current = &parsed.sections.emplace_back();
        current->headerNext = next;
        current->headerHasLineEnd = hasLineEnd;
      } else {
        current = nullptr;
      }
      continue;
    }
    // Lines before any header, lines whose first non-blank is ';', and lines without '=' carry no
    // key.
    if (current == nullptr || (first < line.size() && line[first] == ';')) {
      continue;
    }
    const std::size_t equals = line.find('=');
    if (equals == std::string_view::npos) {
      continue;
    }
    KeyLine key;
    key.begin = begin;
    key.next = next;
    key.hasLineEnd = hasLineEnd;
    key.name = trimBoth(line.substr(0, equals), isSpaceOrTab);
    key.value = trimBoth(line.substr(equals + 1), isBlank);
    // Every key line is kept in order, so keys.back() is the section's last key line even when a
    // name repeats; firstKey holds each name's first occurrence.
    current->firstKey.try_emplace(key.name, current->keys.size());
    current->keys.push_back(key);
  }
  return parsed;
} // namespace

FileEncoding encodingOf(std::string_view bytes) {
  if (bytes.starts_with(utf16ByteOrderMark)) return FileEncoding::utf16LittleEndian;
  if (bytes.starts_with(utf16BigEndianByteOrderMark)) return FileEncoding::utf16BigEndian;
  return FileEncoding::bytes;
}

namespace {

// UTF-16 of one byte order as the other: each unit's two bytes swapped.
std::string swappedUnits(std::string_view bytes) {
  std::string swapped(bytes);
  for (std::size_t at = 0; at + 1 < swapped.size(); at += 2) std::swap(swapped[at], swapped[at + 1]);
  return swapped;
}

} // namespace

std::string utf8OfUtf16File(std::string_view bytes, FileEncoding encoding) {
  // Drops the two-byte byte order mark. Big-endian units are swapped to little-endian first, and
  // an odd trailing byte stays unswapped.
  bytes.remove_prefix(std::min<std::size_t>(bytes.size(), 2));
  return utf16leToUtf8(encoding == FileEncoding::utf16BigEndian ? swappedUnits(bytes) : std::string(bytes));
}

std::string utf16FileOfUtf8(std::string_view text, FileEncoding encoding) {
  const std::string units = utf8ToUtf16le(text);
  if (encoding == FileEncoding::utf16BigEndian)
    return std::string(utf16BigEndianByteOrderMark) + swappedUnits(units);
  return std::string(utf16ByteOrderMark) + units;
}

namespace {

std::string keyLine(std::string_view name, std::string_view value) {
  std::string line;
  line.reserve(name.size() + value.size() + 3);
  line.append(name).append("=").append(value).append(lineEnd);
  return line;
}

// True when text appended after `bytes` starts on a line of its own.
bool endsWithLineEnd(std::string_view bytes) {
  return bytes.empty() || bytes == byteOrderMark || bytes.back() == '\n' || bytes.back() == '\r';
}

std::string folded(std::string_view name) {
  return toLowerAscii(trimCallerName(name));
}

std::string cutToBuffer(std::string_view text, std::size_t bufferSize) {
  // Mirrors a C buffer that keeps one byte for its terminator: bufferSize 4 yields at most 3
  // bytes, and 0 yields nothing.
  return bufferSize == 0 ? std::string() : firstBytes(text, bufferSize - 1);
}

} // namespace

std::string valueAsRead(std::string_view value, std::size_t bufferSize) {
  value = trimBoth(value, isBlank);
  // One matching pair of quotes around the trimmed value is removed: "a b" reads as a b, while a
  // value opening with one quote kind and closing with the other stays as written, as does a lone
  // quote.
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front()) {
    value = value.substr(1, value.size() - 2);
  }
  return cutToBuffer(value, bufferSize);
}

std::string lookup(const ParsedProfile& parsed, std::string_view section, std::string_view key,
                   std::string_view defaultValue, std::size_t bufferSize) {
  const Section* found = parsed.findSection(section);
  const KeyLine* line = found == nullptr ? nullptr : ParsedProfile::findKey(*found, key);
  if (line == nullptr) {
    // The default is only cut and stripped of trailing spaces, never unquoted like a value found
    // in the file.
    return cutToBuffer(trimTrailingSpaces(defaultValue), bufferSize);
  }
  return valueAsRead(line->value, bufferSize);
}

bool writableKey(std::string_view section, std::string_view key, std::string_view value) {
  const auto breaksLine = [](std::string_view text) {
    return text.find_first_of("\r\n") != std::string_view::npos;
  };
  if (breaksLine(section) || breaksLine(key) || breaksLine(value)) return false;
  // Each refusal keeps the file's shape. A ']' would end the header early, and an '=' in the key
  // would move the split. A key starting with '[' or ';' would read back as a header or a comment.
  if (section.find(']') != std::string_view::npos || key.find('=') != std::string_view::npos) return false;
  const std::string_view name = trimBoth(trimCallerName(key), isBlank);
  return name.empty() || (name.front() != '[' && name.front() != ';');
}

void ProfileEdits::set(std::string_view section, std::string_view key, std::string_view value) {
  // Sections and keys are matched case-folded, and the first spelling set is the one kept. Setting
  // a key again only replaces its value and keeps its place in first-set order.
  const auto [sectionAt, newSection] = sectionIndex_.try_emplace(folded(section), sections_.size());
  if (newSection) sections_.push_back({std::string(trimCallerName(section)), {}, {}});
  SectionEdits& edits = sections_[sectionAt->second];
  const auto [keyAt, newKey] = edits.keyIndex.try_emplace(folded(key), edits.keys.size());
  if (newKey) {
    edits.keys.push_back({std::string(trimCallerName(key)), std::string(value)});
  } else {
    edits.keys[keyAt->second].value = value;
  }
}

const std::string* ProfileEdits::find(std::string_view section, std::string_view key) const {
  const auto sectionAt = sectionIndex_.find(folded(section));
  if (sectionAt == sectionIndex_.end()) return nullptr;
  const SectionEdits& edits = sections_[sectionAt->second];
  const auto keyAt = edits.keyIndex.find(folded(key));
  return keyAt == edits.keyIndex.end() ? nullptr : &edits.keys[keyAt->second].value;
}

void ProfileEdits::clear() {
  sections_.clear();
  sectionIndex_.clear();
}

bool ProfileEdits::all(bool (*holds)(std::string_view)) const {
  for (const SectionEdits& section : sections_) {
    if (!holds(section.name)) return false;
    for (const Key& key : section.keys) {
      if (!holds(key.name) || !holds(key.value)) return false;
    }
  }
  return true;
}

ProfileEdits ProfileEdits::recoded(std::string (*recode)(std::string_view)) const {
  ProfileEdits copy;
  for (const SectionEdits& section : sections_) {
    for (const Key& key : section.keys) copy.set(recode(section.name), recode(key.name), recode(key.value));
  }
  return copy;
}

std::string ProfileEdits::applyTo(std::string_view bytes, const ParsedProfile& parsed) const {
  struct Splice {
    std::size_t begin;
    std::size_t end;
    std::string text;
  };
  std::vector<Splice> splices;
  std::vector<const SectionEdits*> newSections;
  std::size_t growth = 0;
  for (const SectionEdits& edits : sections_) {
    const Section* found = parsed.findSection(edits.name);
    if (found == nullptr) {
      newSections.push_back(&edits);
      continue;
    }
    std::string added;
    bool lastLineRewritten = false;
    for (const Key& key : edits.keys) {
      if (const KeyLine* line = ParsedProfile::findKey(*found, key.name)) {
        // A found key line is rewritten whole, from its start to the next line's start, keeping
        // the file's spelling of the name. keyLine adds a line end, so a rewritten last line gains
        // one.
        splices.push_back({line->begin, line->next, keyLine(line->name, key.value)});
        growth += splices.back().text.size();
        lastLineRewritten = lastLineRewritten || line == &found->keys.back();
      } else {
        added += keyLine(key.name, key.value);
      }
    }
    if (added.empty()) continue;
    // After the section's last key line, or after its header when it has none.
    std::size_t at = found->headerNext;
    bool hasLineEnd = found->headerHasLineEnd;
    if (!found->keys.empty()) {
      at = found->keys.back().next;
      // For the bytes [a]\r\nx=1 with edits x=2 and y=3, the edits are a replacement of 5..8 and
      // an insertion at 8. The rewritten last line now ends its line, so nothing is prepended, and
      // x=2 and y=3 each sit on their own line.
      hasLineEnd = found->keys.back().hasLineEnd || lastLineRewritten;
    }
    if (!hasLineEnd) added.insert(0, lineEnd);
    growth += added.size();
    splices.push_back({at, at, std::move(added)});
  }
  // Splices are applied in file order; at the same start, an insertion (end equal to begin) comes
  // before a replacement.
  std::sort(splices.begin(), splices.end(), [](const Splice& a, const Splice& b) {
    return a.begin < b.begin || (a.begin == b.begin && a.end < b.end);
  });

  std::string result;
  result.reserve(bytes.size() + growth + 64);
  std::size_t copied = 0;
  for (const Splice& splice : splices) {
    result.append(bytes.substr(copied, splice.begin - copied));
    result.append(splice.text);
    copied = splice.end;
  }
  result.append(bytes.substr(copied));

  // Sections absent from the file are appended at its end, each header preceded by a line end when
  // the text so far does not end a line.
  for (const SectionEdits* edits : newSections) {
    if (!endsWithLineEnd(result)) result.append(lineEnd);
    result.append("[").append(edits->name).append("]").append(lineEnd);
    for (const Key& key : edits->keys) result.append(keyLine(key.name, key.value));
  }
  return result;
}

} // namespace qb::ini
