#include "platform/profile_text.h"

namespace qb::ini {

ParsedProfile parseProfile(std::string_view bytes) {
  ParsedProfile parsed;
  Section* current = nullptr; // null before the first header and in ignored copies
  std::size_t pos = 0;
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
    current->firstKey.try_emplace(key.name, current->keys.size());
    current->keys.push_back(key);
  }
  return parsed;
} // namespace

namespace {

// At most bufferSize - 1 bytes, as a caller's buffer with its terminator holds.
std::string cutToBuffer(std::string_view text, std::size_t bufferSize) {
  if (bufferSize == 0) {
    return {};
  }
  return std::string(text.substr(0, bufferSize - 1));
}

} // namespace

std::string lookup(const ParsedProfile& parsed, std::string_view section, std::string_view key,
                   std::string_view defaultValue, std::size_t bufferSize) {
  const Section* found = parsed.findSection(section);
  const KeyLine* line = found == nullptr ? nullptr : ParsedProfile::findKey(*found, key);
  if (line == nullptr) {
    return cutToBuffer(trimTrailingSpaces(defaultValue), bufferSize);
  }
  std::string_view value = line->value;
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front()) {
    value = value.substr(1, value.size() - 2);
  }
  return cutToBuffer(value, bufferSize);
}

// The file's bytes with one key set, every other byte kept.
std::string editedBytes(std::string_view bytes, const ParsedProfile& parsed, std::string_view section,
                        std::string_view key, std::string_view value) {
  const std::string_view sectionName = trimCallerName(section);
  const std::string_view keyName = trimCallerName(key);
  std::string result;
  result.reserve(bytes.size() + sectionName.size() + keyName.size() + value.size() + 8);

  const Section* found = parsed.findSection(sectionName);
  if (found == nullptr) {
    result.append(bytes);
    if (!bytes.empty() && bytes.back() != '\n' && bytes.back() != '\r') {
      result.append(lineEnd);
    }
    result.append("[").append(sectionName).append("]").append(lineEnd);
    result.append(keyName).append("=").append(value).append(lineEnd);
    return result;
  }

  if (const KeyLine* line = ParsedProfile::findKey(*found, keyName)) {
    result.append(bytes.substr(0, line->begin));
    result.append(line->name).append("=").append(value).append(lineEnd);
    result.append(bytes.substr(line->next));
    return result;
  }

  // After the section's last key line, or after its header when it has none.
  std::size_t at = found->headerNext;
  bool hasLineEnd = found->headerHasLineEnd;
  if (!found->keys.empty()) {
    at = found->keys.back().next;
    hasLineEnd = found->keys.back().hasLineEnd;
  }
  result.append(bytes.substr(0, at));
  if (!hasLineEnd) {
    result.append(lineEnd);
  }
  result.append(keyName).append("=").append(value).append(lineEnd);
  result.append(bytes.substr(at));
  return result;
}

} // namespace qb::ini
