#pragma once
// A recording stand-in for the programs the start tests launch, and the
// fixture that makes it in a folder of the test's own.

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform/paths.h"
#include "platform/posix/shell.h"
#include "support/recorded_files.h"

namespace qb::test {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// A script that writes each of its arguments, each followed by a NUL, to
// `marker`, with nothing but the shell's own commands and absolute paths, so
// that it runs whatever PATH a test gives.
inline std::string recorderScript(const fs::path& marker) {
  return "#!/bin/sh\nout=" + quoteArgument(marker.string()) +
         "\n{ for a in \"$@\"; do printf '%s\\000' \"$a\"; done; } > \"$out.tmp\" && /bin/mv \"$out.tmp\" "
         "\"$out\"\n";
}

class PosixStart : public ::testing::Test {
protected:
  void SetUp() override {
    root = fs::temp_directory_path() / ("quillbay-start-" + std::to_string(getpid()) + "-" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(root);
    marker = root / "marker";
    recorder = root / "bin dir" / "record";
    writeFile(recorder, recorderScript(marker), fs::perms::owner_all);
  }
  void TearDown() override { fs::remove_all(root); }

  // The arguments the recorder saw; none when it did not run.
  std::vector<std::string> seen(std::chrono::milliseconds limit = 10s) {
    for (auto waited = 0ms; waited < limit && !fs::exists(marker); waited += 20ms)
      std::this_thread::sleep_for(20ms);
    if (!fs::exists(marker)) return {"<did not run>"};
    std::vector<std::string> words = splitAtNul(readAll(marker));
    fs::remove(marker);
    return words;
  }

  fs::path entry(const std::string& lines) {
    const fs::path path = root / "entries" / "tool.desktop";
    writeFile(path, "[Desktop Entry]\n" + lines);
    return path;
  }

  fs::path root, marker, recorder;
};

} // namespace qb::test
