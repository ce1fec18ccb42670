#pragma once
// Profile (INI) files: read one key, write one key, byte-exact, with the
// rules of the platform's private-profile functions.

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace qb {

// Reads and writes keys of profile files. Keeps a parsed copy of each file it
// read, keyed on the file's identity, size and modification time, so that
// reading many keys of an unchanged file parses it once; every read still sees
// every earlier write, whoever made it.
class ProfileStore {
public:
  ProfileStore();
  ~ProfileStore();
  ProfileStore(const ProfileStore&) = delete;
  ProfileStore& operator=(const ProfileStore&) = delete;

  // The value of `key` in `section` of the file at `path`, at most
  // bufferSize - 1 bytes; `defaultValue` (less its trailing spaces, cut the
  // same way) when the file, the section or the key is missing.
  std::string read(const std::string& path, std::string_view section, std::string_view key,
                   std::string_view defaultValue, std::size_t bufferSize);

  // Sets `key` in `section` to `value`, editing the file in place and writing
  // it atomically (a temporary file beside it, then a rename). Returns false
  // and leaves the file as it was when it cannot be written (a missing or
  // read-only folder, a full disk).
  bool write(const std::string& path, std::string_view section, std::string_view key, std::string_view value);

  // How many times a file has been parsed; for tests and benchmarks.
  std::uint64_t parseCount() const { return parses_; }

  // Parses `bytes` and reads one key, without any cache; the reference the
  // cached path is measured against.
  static std::string readFromBytes(std::string_view bytes, std::string_view section, std::string_view key,
                                   std::string_view defaultValue, std::size_t bufferSize);

private:
  struct CachedFile;
  std::map<std::string, std::unique_ptr<CachedFile>> cache_;
  std::uint64_t parses_ = 0;
};

} // namespace qb
