/*
 * Tests the POSIX sound player in three parts: how a play request is chosen from a file and a
 * flag, how the length of a WAVE image comes from its format and data chunks, and that playing
 * stays quiet and returns. A fixture makes a per-process temporary folder with a 100 ms silent
 * wave and a directory named like a wave file, and removes the folder after each test. The riff,
 * chunk and format helpers build WAVE byte images in memory, so waveLength is tested without
 * files, while waveFileLength is checked against the fixture's files. The last two tests drive
 * CanberraSound directly: one sends stderr to a file, the other is timed against a ten-second
 * bound.
 */
#include "platform/posix/sound.h"

#include "platform/posix/wave_length.h"
#include "support/wave_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

namespace qb {
namespace {

namespace fs = std::filesystem;

class CanberraSoundTest : public ::testing::Test {
protected:
  void SetUp() override {
    // The process ID in the name keeps concurrent test processes from sharing one folder.
    folder = fs::temp_directory_path() / ("quillbay-sound-" + std::to_string(getpid()));
    // A directory whose name ends in .wav, so a folder must be told from a sound file by more than
    // its name.
    fs::create_directories(folder / "folder.wav");
    // A real 100 ms silent wave; its length is checked below as 100000 microseconds.
    test::writeSilentWave((folder / "here.wav").string(), std::chrono::milliseconds(100));
  }
  void TearDown() override { fs::remove_all(folder); }
  fs::path folder;
};

TEST_F(CanberraSoundTest, AMissingFilePlaysTheDefaultSoundAndFlagZeroWaits) {
  // Each row gives a file and a flag. playsFile says whether the request keeps that file or has an
  // empty name instead, and waits says whether the request waits.
  struct Case {
    std::string file;
    int flags;
    bool playsFile;
    bool waits;
  };
  // Flag 0 waits and flag 1 does not, whatever the file. A missing file, the folder and an empty
  // name all leave the request's file empty.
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
    // The text streamed after each check names the row, since the loop alone would not say which
    // one failed.
    EXPECT_EQ(request.file, c.playsFile ? c.file : std::string()) << c.file << " " << c.flags;
    EXPECT_EQ(request.wait, c.waits) << c.file << " " << c.flags;
  }
}

// A RIFF/WAVE header with the given chunks after "WAVE".
std::string riff(const std::string& chunks) {
  // Writes v as four bytes, least significant first, the order RIFF sizes use.
  auto u32 = [](std::uint32_t v) {
    std::string bytes;
    for (int i = 0; i < 4; ++i) bytes += static_cast<char>((v >> (8 * i)) & 0xFF);
    return bytes;
  };
  // The RIFF size counts the four bytes of WAVE plus the chunks, so one 12-byte chunk gives 16.
  return "RIFF" + u32(static_cast<std::uint32_t>(4 + chunks.size())) + "WAVE" + chunks;
}

// Builds one chunk: a four-byte id, a four-byte little-endian size, then the body. A declared
// size, when given, replaces the true body size in the header, so a test can write a size that
// lies.
std::string chunk(const std::string& id, const std::string& body, std::uint32_t declared = 0xFFFFFFFF) {
  std::string bytes = id;
  // 0xFFFFFFFF means no declared size was given, so the header carries body.size().
  const std::uint32_t size = declared == 0xFFFFFFFF ? static_cast<std::uint32_t>(body.size()) : declared;
  for (int i = 0; i < 4; ++i) bytes += static_cast<char>((size >> (8 * i)) & 0xFF);
  bytes += body;
  // An odd body gets one zero pad byte that the size does not count. LIST with abc is 4 + 4 + 3 +
  // 1 = 12 bytes, so the next chunk starts on an even offset.
  if (body.size() % 2 == 1) bytes += '\0';
  return bytes;
}

// The 16 bytes of a "fmt " chunk that matter here: PCM, and its byte rate.
std::string format(std::uint32_t byteRate) {
  std::string body = std::string("\x01\x00\x01\x00", 4) + std::string("\x22\x56\x00\x00", 4);
  // The byte rate goes little-endian after the first eight body bytes.
  for (int i = 0; i < 4; ++i) body += static_cast<char>((byteRate >> (8 * i)) & 0xFF);
  body += std::string("\x02\x00\x10\x00", 4);
  return body;
}

TEST(WaveLength, ComesFromTheDataSizeOverTheByteRate) {
  using std::chrono::microseconds;
  struct Case {
    const char* name;
    std::string bytes;
    std::optional<microseconds> length;
  };
  // Traces: 1764 / 44100 = 0.04 s = 40000 us, and 250 / 1000 = 0.25 s. A declared 0x7FFFFFFF with
  // only 100 bytes present counts as 100 / 1000 = 0.1 s. A missing format, a zero rate, no data
  // chunk, a non-RIFF header or a size past the end give no length.
  const Case cases[] = {
      {"40 ms at 44100 bytes a second",
       riff(chunk("fmt ", format(44100)) + chunk("data", std::string(1764, '\0'))), microseconds(40000)},
      {"an odd-sized chunk before the format",
       riff(chunk("LIST", "abc") + chunk("fmt ", format(1000)) + chunk("data", std::string(250, '\0'))),
       microseconds(250000)},
      {"a data size its writer never set counts what is there",
       riff(chunk("fmt ", format(1000)) + chunk("data", std::string(100, '\0'), 0x7FFFFFFF)),
       microseconds(100000)},
      {"no format before the data", riff(chunk("data", std::string(100, '\0'))), std::nullopt},
      {"a byte rate of 0", riff(chunk("fmt ", format(0)) + chunk("data", std::string(100, '\0'))),
       std::nullopt},
      {"no data", riff(chunk("fmt ", format(1000))), std::nullopt},
      {"not a wave", "OggS" + std::string(40, '\0'), std::nullopt},
      {"a chunk size past the end", riff(chunk("fmt ", format(1000), 0xFFFFFFF0)), std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(waveLength(c.bytes, c.bytes.size()), c.length) << c.name;
}

TEST_F(CanberraSoundTest, AWaveFileKnowsItsLengthAndAMissingOneHasNone) {
  // here.wav was written as 100 ms, which is 100000 microseconds. The missing file and the folder
  // named folder.wav both give none.
  EXPECT_EQ(waveFileLength((folder / "here.wav").string()), std::chrono::microseconds(100000));
  EXPECT_EQ(waveFileLength((folder / "gone.wav").string()), std::nullopt);
  EXPECT_EQ(waveFileLength((folder / "folder.wav").string()), std::nullopt);
}

// A bar without any sound server or device says nothing about it on each
// cue: whatever the sound libraries would print is kept off the terminal.
TEST_F(CanberraSoundTest, NoServerPrintsNothing) {
  const std::string log = (folder / "stderr").string();
  // Flushed first, so anything already buffered for stderr is not written into the log.
  std::fflush(stderr);
  // Keeps a copy of the real stderr descriptor so it can be put back afterwards.
  const int saved = ::dup(2);
  const int file = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  ASSERT_GE(file, 0);
  ::dup2(file, 2);
  ::close(file);
  {
    // The inner scope ends the player's life while descriptor 2 still points at the log, so output
    // from its teardown is caught too.
    CanberraSound sound({}, std::chrono::milliseconds(0));
    for (int i = 0; i < 3; ++i) {
      sound.play((folder / "here.wav").string(), 1);
      sound.play((folder / "gone.wav").string(), 1);
    }
  }
  // Flushed again before descriptor 2 is restored, so nothing buffered during the block reaches
  // the terminal.
  std::fflush(stderr);
  ::dup2(saved, 2);
  ::close(saved);
  std::ifstream in(log);
  std::stringstream printed;
  printed << in.rdbuf();
  // Any byte written to descriptor 2 inside the block, by this code or by a library it loads,
  // would show up here.
  EXPECT_EQ(printed.str(), "");
}

// Whatever the host has in the way of sound (often nothing in a test run),
// playing never fails and never hangs the bar.
TEST_F(CanberraSoundTest, PlayingReturnsWithOrWithoutASoundServer) {
  using Clock = std::chrono::steady_clock;
  // Timing starts before construction, so the bound covers construction, every play and
  // destruction.
  const auto start = Clock::now();
  {
    CanberraSound sound;
    sound.play((folder / "here.wav").string(), 0);
    sound.play((folder / "gone.wav").string(), 0);
    sound.play((folder / "here.wav").string(), 1);
    sound.play((folder / "here.wav").string(), 1); // cuts the one before
    sound.play((folder / "gone.wav").string(), 1);
  } // destroyed while a sound may still play
  // Ten seconds is far beyond the 100 ms sound, so passing it means some call blocked well past
  // the sound itself.
  EXPECT_LT(Clock::now() - start, std::chrono::seconds(10));
}

} // namespace
} // namespace qb
