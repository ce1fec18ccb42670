#pragma once
// Fontconfig's set-up, begun on a thread of its own as the program starts.

#include <thread>

namespace qb {

// Fontconfig reads its configuration files and its font caches at the first
// font lookup: the welcome window's first paint. Begun as the program starts,
// it runs beside the toolkit's start and the start-up's first pause, and is
// done by then.
class FontconfigSetup {
public:
  FontconfigSetup();
  ~FontconfigSetup();
  FontconfigSetup(const FontconfigSetup&) = delete;
  FontconfigSetup& operator=(const FontconfigSetup&) = delete;

private:
  std::thread thread_;
};

} // namespace qb
