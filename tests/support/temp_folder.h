#pragma once
// A fresh folder under the system's temporary folder, removed with everything
// in it at the end of a test.

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>

namespace qb::test {

class TempFolder {
public:
  TempFolder() {
    // A new folder of a random name: create_directory fails on one that is there.
    const std::filesystem::path parent = std::filesystem::temp_directory_path();
    std::random_device device;
    std::mt19937_64 random(device());
    for (int attempt = 0; attempt < 100 && path_.empty(); ++attempt) {
      const auto folder = parent / ("quillbay-test-" + std::to_string(random() % 1000000000));
      if (std::filesystem::create_directory(folder)) path_ = folder.string();
    }
    if (path_.empty()) throw std::runtime_error("cannot create a temporary folder");
  }
  ~TempFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::string& path() const { return path_; }
  std::string file(std::string_view name) const { return path_ + "/" + std::string(name); }
  // Writes `bytes` to the file `name` and returns its path.
  std::string write(std::string_view name, std::string_view bytes) const {
    std::ofstream(file(name), std::ios::binary) << bytes;
    return file(name);
  }
  std::set<std::string> entries() const {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(path_))
      names.insert(entry.path().filename().string());
    return names;
  }

private:
  std::string path_;
};

} // namespace qb::test
