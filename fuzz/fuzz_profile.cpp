// Any bytes may be a hand-edited settings file, and the program writes keys
// into it. Besides not misbehaving, the store must keep these promises: a
// cached read gives what parsing the file gives; a written key reads back;
// no other key changes; a batch of writes gives the same file as the writes
// one by one; a refused write leaves the file as it was.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/profile.h"
#include "platform/profile_files.h"
#include "platform/profile_text.h"
#include "platform/values.h"
#include "scratch_folder.h"
#include "support/profile_input.h"

namespace {

using Key = std::pair<std::string, std::string>; // section, key

std::string fileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void putFileBytes(const std::string& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

bool isBlank(char c) {
  return c == ' ' || c == '\t' || c == '\v';
}

// A name or value that the file's reading gives back as it was written: no
// blanks at its ends, no pair of quotes around it, no line break.
bool plain(std::string_view text) {
  if (text.find_first_of("\r\n") != std::string_view::npos) return false;
  if (text.empty()) return true;
  if (isBlank(text.front()) || isBlank(text.back())) return false;
  return text.size() < 2 || !((text.front() == '"' || text.front() == '\'') && text.back() == text.front());
}

// Names of sections and keys the file's lines may hold, by a rough reading of
// its own, and the names written; the store decides what they hold.
std::vector<Key> keysOf(std::string_view bytes, const qb::test::ProfileInput& input) {
  std::vector<Key> keys;
  std::string section;
  std::size_t pos = 0;
  while (pos < bytes.size() && keys.size() < 64) {
    std::size_t end = bytes.find_first_of("\r\n", pos);
    if (end == std::string_view::npos) end = bytes.size();
    std::string_view line = bytes.substr(pos, end - pos);
    pos = end + 1;
    while (!line.empty() && isBlank(line.front())) line.remove_prefix(1);
    if (!line.empty() && line.front() == '[') {
      section = std::string(line.substr(1, line.find(']') - 1));
    } else if (const auto equals = line.find('='); equals != std::string_view::npos) {
      keys.emplace_back(section, std::string(line.substr(0, equals)));
    }
  }
  for (const auto& write : input.writes) keys.emplace_back(write[0], write[1]);
  return keys;
}

bool sameKey(const Key& a, const Key& b) {
  return qb::equalsIgnoreCase(qb::trimSpaces(a.first), qb::trimSpaces(b.first)) &&
         qb::equalsIgnoreCase(qb::trimSpaces(a.second), qb::trimSpaces(b.second));
}

// A caller's names keep their tabs, while the file reads a header back
// without its blanks and a key's name without its spaces and tabs: a write
// under a name with such edges can never be found again, so each one adds
// a section or key of its own, and no batch can leave the same bytes.
bool readsBackAsWritten(const Key& key) {
  const auto edge = [](std::string_view name, std::string_view blanks) {
    return !name.empty() && (blanks.find(name.front()) != std::string_view::npos ||
                             blanks.find(name.back()) != std::string_view::npos);
  };
  return !edge(qb::trimSpaces(key.first), "\t\v") && !edge(qb::trimSpaces(key.second), "\t");
}

// The text the store reads from a file's bytes: a file in UTF-16 (with its
// byte-order mark) is read as the host's text of what it holds.
std::string textOf(std::string_view bytes) {
  const qb::ini::FileEncoding encoding = qb::ini::encodingOf(bytes);
  if (encoding == qb::ini::FileEncoding::bytes) return std::string(bytes);
  return qb::ini::hostTextFromUtf8(qb::ini::utf8OfUtf16File(bytes, encoding));
}

std::vector<std::string> valuesOf(std::string_view bytes, const std::vector<Key>& keys) {
  std::vector<std::string> values;
  for (const Key& key : keys)
    values.push_back(qb::ProfileStore::readFromBytes(textOf(bytes), key.first, key.second, "<none>", 4096));
  return values;
}

void require(bool holds) {
  if (!holds) __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const qb::fuzz::ScratchFolder scratch;
  const auto input =
      qb::test::decodeProfileInput(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!input) return 0;
  const std::string path = scratch.file("Quillbay.ini");
  const std::string batchPath = scratch.file("batch.ini");
  putFileBytes(path, input->file);
  putFileBytes(batchPath, input->file);
  const std::vector<Key> keys = keysOf(input->file, *input);
  // A file in UTF-16 is read and written through the host's text, whose
  // names and values need not be UTF-8: it must not misbehave, but its
  // values are not held to the byte-level promises below.
  const bool bytewise = qb::ini::encodingOf(input->file) == qb::ini::FileEncoding::bytes;

  qb::ProfileStore store;
  for (const Key& key : keys) {
    for (const std::size_t buffer : {std::size_t{128}, std::size_t{512}}) {
      const std::string expected =
          qb::ProfileStore::readFromBytes(textOf(input->file), key.first, key.second, "d", buffer);
      require(!bytewise || store.read(path, key.first, key.second, "d", buffer) == expected);
      require(!bytewise || store.read(path, key.first, key.second, "d", buffer) == expected);
    }
  }

  for (const auto& [section, key, value] : input->writes) {
    const std::string before = fileBytes(path);
    const std::vector<std::string> valuesBefore = valuesOf(before, keys);
    const bool written = store.write(path, section, key, value);
    const std::string after = fileBytes(path);
    if (!written) {
      require(after == before);
      continue;
    }
    const bool plainNames = plain(section) && plain(key);
    if (plainNames && plain(value) && value.size() < 4096) {
      require(!bytewise || store.read(path, section, key, "<none>", 4096) == value);
    }
    if (!plainNames) continue;
    const std::vector<std::string> valuesAfter = valuesOf(after, keys);
    for (std::size_t i = 0; i < keys.size(); ++i) {
      if (!sameKey(keys[i], {section, key})) require(!bytewise || valuesAfter[i] == valuesBefore[i]);
    }
  }
  for (const Key& key : keys) {
    require(!bytewise ||
            store.read(path, key.first, key.second, "d", 512) ==
                qb::ProfileStore::readFromBytes(textOf(fileBytes(path)), key.first, key.second, "d", 512));
  }

  bool namesReadBack = true;
  for (const auto& [section, key, value] : input->writes)
    namesReadBack = namesReadBack && readsBackAsWritten({section, key});
  if (!namesReadBack) return 0;
  {
    qb::ProfileStore batchStore;
    qb::ProfileBatch batch(batchStore, batchPath);
    for (const auto& [section, key, value] : input->writes) batchStore.write(batchPath, section, key, value);
  }
  require(!bytewise || fileBytes(batchPath) == fileBytes(path));
  return 0;
}
