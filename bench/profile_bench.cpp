// Reading the 200 button records of a settings file: through the store's
// cache against parsing the file's bytes again for every key.

#include "platform/profile.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Writes one settings file holding a 40-key Options section and 200 button records, then times
// reading every button key in two ways: through a single ProfileStore kept across all reads, and
// by loading the file from disk and parsing its bytes with readFromBytes for each key. Both
// benchmarks share the one file and the same key list. The cached run also reports the store's
// parse count.
constexpr int buttonCount = 200;
// Both reads get this buffer size, so they cut values alike; each record here is about thirty
// bytes, far below it.
constexpr std::size_t recordBuffer = 512;

// A settings file of the usual shape in a temporary folder, removed at exit.
class SettingsFile {
public:
  SettingsFile() {
    std::string pattern = (fs::temp_directory_path() / "quillbay-bench-XXXXXX").string();
    // mkdtemp swaps the XXXXXX for a unique name in place, so pattern then holds the folder's real
    // path.
    if (::mkdtemp(pattern.data()) == nullptr) {
      throw std::runtime_error("cannot create a temporary folder");
    }
    folder_ = pattern;
    path_ = (folder_ / "Quillbay.ini").string();

    std::string bytes = "[Options]\r\n";
    for (int n = 1; n <= 40; ++n) {
      bytes += "Option" + std::to_string(n) + "=" + std::to_string(n * 37) + "\r\n";
    }
    bytes += "[Buttons]\r\n";
    for (int k = 1; k <= buttonCount; ++k) {
      bytes += "Button" + std::to_string(k) + "=/usr/bin/prog" + std::to_string(k) +
               "\xFF"
               "1\xFFtip\xFFtext\xFF\r\n";
    }
    std::ofstream out(path_, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
  ~SettingsFile() {
    std::error_code ignored;
    fs::remove_all(folder_, ignored);
  }
  SettingsFile(const SettingsFile&) = delete;
  SettingsFile& operator=(const SettingsFile&) = delete;

  const std::string& path() const { return path_; }

private:
  fs::path folder_;
  std::string path_;
};

const SettingsFile& settingsFile() {
  // Built on the first call, before either timed loop starts, so the file is written only once;
  // its destructor removes the folder at exit.
  static const SettingsFile file;
  return file;
}

std::vector<std::string> buttonKeys() {
  std::vector<std::string> keys;
  for (int k = 1; k <= buttonCount; ++k) {
    keys.push_back("Button" + std::to_string(k));
  }
  return keys;
}

void BM_Read200Cached(benchmark::State& state) {
  const std::string& path = settingsFile().path();
  const std::vector<std::string> keys = buttonKeys();
  qb::ProfileStore store;
  for (auto _ : state) {
    for (const std::string& key : keys) {
      benchmark::DoNotOptimize(store.read(path, "Buttons", key, "", recordBuffer));
    }
  }
  // Read after every iteration has run, so it counts the store's parses over the whole run.
  state.counters["parses"] = static_cast<double>(store.parseCount());
}
BENCHMARK(BM_Read200Cached);

void BM_Read200Uncached(benchmark::State& state) {
  const std::string& path = settingsFile().path();
  const std::vector<std::string> keys = buttonKeys();
  for (auto _ : state) {
    for (const std::string& key : keys) {
      // Opening and reading the file again for each key means all 200 keys pay for disk input as
      // well as parsing.
      std::ifstream in(path, std::ios::binary);
      const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
      benchmark::DoNotOptimize(qb::ProfileStore::readFromBytes(bytes, "Buttons", key, "", recordBuffer));
    }
  }
}
BENCHMARK(BM_Read200Uncached);

} // namespace

BENCHMARK_MAIN();
