#pragma once
// What drawing the first icon loads, loaded on a thread of its own while the
// bar starts: the image format plugins, which Qt opens all together on the
// first icon it reads, and the MIME database. The user-interface thread then
// finds them ready when it draws the first page's icons.

#include <thread>

namespace qb {

class IconLibraries {
public:
  IconLibraries() = default;
  ~IconLibraries();
  IconLibraries(const IconLibraries&) = delete;
  IconLibraries& operator=(const IconLibraries&) = delete;

  // Starts loading, once; later calls do nothing.
  void load();

private:
  std::thread loader_;
};

} // namespace qb
