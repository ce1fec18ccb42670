#pragma once
// Paths of the build, which are Linux paths, as a Windows program under Wine
// names them: through drive Z:, which Wine maps to "/".

#include <string>

namespace qb::test {

inline std::string windowsPathOf(std::string path) {
  if (path.empty() || path.front() != '/') return path;
  for (char& c : path) {
    if (c == '/') c = '\\';
  }
  return "Z:" + path;
}

} // namespace qb::test
