#pragma once
// The profile fuzzer's input, which the profile tests also write as seeds: a
// count of key writes, each three texts (section, key, value) of a length
// byte and that many bytes, then the bytes of the file they are written to.

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qb::test {

struct ProfileInput {
  using Write = std::array<std::string, 3>; // section, key, value
  std::vector<Write> writes;
  std::string file;
};

inline std::string encodeProfileInput(const ProfileInput& input) {
  std::string bytes(1, static_cast<char>(input.writes.size()));
  for (const ProfileInput::Write& write : input.writes) {
    for (const std::string& text : write) {
      bytes += static_cast<char>(text.size() < 255 ? text.size() : 255);
      bytes += text.substr(0, 255);
    }
  }
  return bytes + input.file;
}

// Nothing when the bytes end inside the writes.
inline std::optional<ProfileInput> decodeProfileInput(std::string_view bytes) {
  if (bytes.empty()) return std::nullopt;
  ProfileInput input;
  const unsigned count = static_cast<unsigned char>(bytes[0]) % 8u;
  bytes.remove_prefix(1);
  for (unsigned i = 0; i < count; ++i) {
    ProfileInput::Write write;
    for (std::string& text : write) {
      if (bytes.empty()) return std::nullopt;
      const auto length = static_cast<unsigned char>(bytes[0]);
      if (bytes.size() < 1u + length) return std::nullopt;
      text = std::string(bytes.substr(1, length));
      bytes.remove_prefix(1u + length);
    }
    input.writes.push_back(write);
  }
  input.file = std::string(bytes);
  return input;
}

} // namespace qb::test
