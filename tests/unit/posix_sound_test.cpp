#include "platform/posix/sound.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

namespace qb {
namespace {

namespace fs = std::filesystem;

// 0.1 s of silence as 16-bit mono PCM.
void writeSilentWave(const fs::path& path) {
  const std::uint32_t rate = 22050, samples = rate / 10, dataBytes = samples * 2;
  std::ofstream out(path, std::ios::binary);
  auto u32 = [&](std::uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
  auto u16 = [&](std::uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
  out << "RIFF";
  u32(36 + dataBytes);
  out << "WAVEfmt ";
  u32(16);
  u16(1);
  u16(1);
  u32(rate);
  u32(rate * 2);
  u16(2);
  u16(16);
  out << "data";
  u32(dataBytes);
  out << std::string(dataBytes, '\0');
}

class CanberraSoundTest : public ::testing::Test {
protected:
  void SetUp() override {
    folder = fs::temp_directory_path() / ("quillbay-sound-" + std::to_string(getpid()));
    fs::create_directories(folder / "folder.wav");
    writeSilentWave(folder / "here.wav");
  }
  void TearDown() override { fs::remove_all(folder); }
  fs::path folder;
};

TEST_F(CanberraSoundTest, AMissingFilePlaysTheDefaultSoundAndFlagZeroWaits) {
  struct Case {
    std::string file;
    int flags;
    bool playsFile;
    bool waits;
  };
  const Case cases[] = {
      {(folder / "here.wav").string(), 0, true, true},
      {(folder / "here.wav").string(), 1, true, false},
      {(folder / "gone.wav").string(), 0, false, true},
      {(folder / "gone.wav").string(), 1, false, false},
      {(folder / "folder.wav").string(), 1, false, false}, // a folder is no sound
      {"", 1, false, false},
  };
  for (const Case& c : cases) {
    const SoundRequest request = soundRequest(c.file, c.flags);
    EXPECT_EQ(request.file, c.playsFile ? c.file : std::string()) << c.file << " " << c.flags;
    EXPECT_EQ(request.wait, c.waits) << c.file << " " << c.flags;
  }
}

// Whatever the host has in the way of sound (often nothing in a test run),
// playing never fails and never hangs the bar.
TEST_F(CanberraSoundTest, PlayingReturnsWithOrWithoutASoundServer) {
  using Clock = std::chrono::steady_clock;
  const auto start = Clock::now();
  {
    CanberraSound sound;
    sound.play((folder / "here.wav").string(), 0);
    sound.play((folder / "gone.wav").string(), 0);
    sound.play((folder / "here.wav").string(), 1);
    sound.play((folder / "here.wav").string(), 1); // cuts the one before
    sound.play((folder / "gone.wav").string(), 1);
  } // destroyed while a sound may still play
  EXPECT_LT(Clock::now() - start, std::chrono::seconds(10));
}

} // namespace
} // namespace qb
