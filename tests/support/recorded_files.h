#pragma once
// Files the host tests write for a started program, and what a recording
// stand-in wrote back: its arguments, each followed by a NUL.

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace qb::test {

inline std::string readAll(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Writes `text` to `path`, making the folders above it; `perms` when given.
inline void writeFile(const std::filesystem::path& path, const std::string& text,
                      std::filesystem::perms perms = std::filesystem::perms::none) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
  if (perms != std::filesystem::perms::none) std::filesystem::permissions(path, perms);
}

inline std::vector<std::string> splitAtNul(const std::string& text) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  for (std::size_t end; (end = text.find('\0', start)) != std::string::npos; start = end + 1)
    parts.push_back(text.substr(start, end - start));
  return parts;
}

} // namespace qb::test
