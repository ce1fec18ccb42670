// Cues under a sound server that reports their end late, as PulseAudio's
// null sink does (about 2 s after a 40 ms cue): a waited cue still holds the
// bar no longer than the cue itself, from a release to the started program
// too; and a server that goes away or comes later is handled.

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <sstream>
#include <thread>
#include <vector>

#include "bar/form1.h"
#include "platform/headless/headless_platform.h"
#include "platform/posix/shell.h"
#include "platform/posix/sound.h"
#include "settings/module1.h"
#include "support/private_sound_server.h"
#include "support/temp_folder.h"
#include "support/wave_file.h"

namespace qb {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

constexpr milliseconds kCue{40};
// What a waited cue may hold the bar beyond its own length.
constexpr milliseconds kAllowance{10};
// Timing on a shared machine: the best of a few tries shows what the code
// does; a wait for the server's late report would show in every try.
constexpr int kTries = 5;

double msSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Plays through the real sound, noting how long each waited play held the bar.
class TimedSound final : public Sound {
public:
  explicit TimedSound(Sound& real) : real_(real) {}
  void play(const std::string& file, int flags) override {
    const Clock::time_point start = Clock::now();
    real_.play(file, flags);
    if (flags == 0) held.push_back(msSince(start));
  }
  std::vector<double> held;

private:
  Sound& real_;
};

class LateSoundServer : public ::testing::Test {
protected:
  void SetUp() override {
    if (!test::PrivateSoundServer::program())
      GTEST_SKIP() << "pulseaudio is not installed (tools/install-deps.sh)";
    test::writeSilentWave(folder.file("cue.wav"), kCue);
  }

  // The shortest of `kTries` measures, each at least `atLeast` (else the cue
  // was not waited for, and the test would prove nothing).
  static double best(const std::function<double()>& measure, milliseconds atLeast) {
    double shortest = 1e9;
    for (int i = 0; i < kTries; ++i) {
      const double took = measure();
      EXPECT_GE(took, static_cast<double>(atLeast.count()) - 0.5) << "the cue was not waited for";
      shortest = std::min(shortest, took);
    }
    return shortest;
  }

  static double timed(const std::function<void()>& what) {
    const Clock::time_point start = Clock::now();
    what();
    return msSince(start);
  }

  test::TempFolder folder;
  test::PrivateSoundServer server;
};

TEST_F(LateSoundServer, AWaitedCueEndsWithItsOwnLength) {
  ASSERT_TRUE(server.start());
  test::SoundClientEnvironment client(server);
  CanberraSound sound;
  const double took = best([&] { return timed([&] { sound.play(folder.file("cue.wav"), 0); }); }, kCue);
  std::printf("a waited %lld ms cue took %.1f ms at best\n", static_cast<long long>(kCue.count()), took);
  EXPECT_LE(took, static_cast<double>((kCue + kAllowance).count()));
}

TEST_F(LateSoundServer, AReleaseHoldsTheBarForItsCueNoLongerThanTheCue) {
  ASSERT_TRUE(server.start());
  test::SoundClientEnvironment client(server);
  const std::string program = folder.write("quick", "#!/bin/sh\nexit 0\n");
  ::chmod(program.c_str(), 0755);
  test::writeSilentWave(folder.file("clickdown.wav"), kCue);
  test::writeSilentWave(folder.file("clickup.wav"), kCue);
  folder.write("Quillbay.ini",
               "[Options]\r\nEnableSound=1\r\nUseHomeSection=0\r\n[Buttons]\r\nButton1=" + program +
                   "\xFF"
                   "1\xFF\xFF\xFF\r\n");

  std::ostringstream sink;
  Transcript transcript(sink);
  HeadlessPlatform host(transcript);
  host.setProgramFolder(folder.path());
  PosixShell shell;
  CanberraSound sound;
  TimedSound timedSound(sound);
  const Platform& recorded = host.platform();
  Platform platform{recorded.programFolder,
                    recorded.loop,
                    recorded.clock,
                    recorded.session,
                    recorded.drives,
                    recorded.ejector,
                    shell,
                    recorded.shortcuts,
                    recorded.icons,
                    timedSound,
                    recorded.tray,
                    recorded.dialogs,
                    recorded.instance,
                    recorded.files,
                    recorded.environment};
  auto module = std::make_unique<Module1>(platform);
  host.attach(module->forms);
  module->form1().Load();
  Form1& bar = module->form1();

  // The press's cue, then the release's: its cue and the program's start.
  std::vector<double> releases;
  for (int i = 0; i < kTries; ++i) {
    bar.buttonObj_MouseDown(0, 1, 0, 0, 0);
    releases.push_back(timed([&] { bar.buttonObj_MouseUp(0, 1, 0, 0, 0); }));
  }
  host.detach();
  module.reset();
  ASSERT_EQ(timedSound.held.size(), static_cast<std::size_t>(2 * kTries));
  std::vector<double> releaseCues;
  for (std::size_t i = 1; i < timedSound.held.size(); i += 2) releaseCues.push_back(timedSound.held[i]);
  for (const double held : timedSound.held)
    EXPECT_GE(held, static_cast<double>(kCue.count()) - 0.5) << "the cue was not waited for";
  const double cue = *std::min_element(releaseCues.begin(), releaseCues.end());
  const double release = *std::min_element(releases.begin(), releases.end());
  std::printf("release to started program with a %lld ms cue: %.1f ms at best, the cue %.1f ms of it\n",
              static_cast<long long>(kCue.count()), release, cue);
  // The start of a program is the machine's; the cue's wait is ours.
  EXPECT_LE(cue, static_cast<double>((kCue + kAllowance).count()));
}

// Whether libcanberra is loaded in this process.
bool soundLibraryLoaded() {
  void* handle = ::dlopen("libcanberra.so.0", RTLD_LAZY | RTLD_NOLOAD);
  if (handle) ::dlclose(handle);
  return handle != nullptr;
}

// The sound library comes with the first cue, not with the program; that
// first cue still plays to its end.
TEST_F(LateSoundServer, TheFirstCueAfterAColdStartLoadsTheLibraryAndPlays) {
  if (soundLibraryLoaded()) GTEST_SKIP() << "an earlier test in this process loaded the sound library";
  ASSERT_TRUE(server.start());
  test::SoundClientEnvironment client(server);
  CanberraSound sound;
  EXPECT_FALSE(soundLibraryLoaded()) << "loaded before any cue";
  const double took = timed([&] { sound.play(folder.file("cue.wav"), 0); });
  EXPECT_TRUE(soundLibraryLoaded());
  EXPECT_GE(took, static_cast<double>(kCue.count()) - 0.5) << "the first cue was not played to its end";
  // A cue that is not waited for goes ahead of the next, which it does not
  // keep from playing to its end.
  sound.play(folder.file("cue.wav"), 1);
  EXPECT_GE(timed([&] { sound.play(folder.file("cue.wav"), 0); }), static_cast<double>(kCue.count()) - 0.5);
}

// The bar starts before the sound server, the server goes away and comes
// back: cues are silent while there is none, and play again once it is back.
TEST_F(LateSoundServer, AServerThatComesAndGoesIsFoundAgain) {
  test::SoundClientEnvironment client(server);
  const milliseconds reconnect{100};
  CanberraSound sound({}, reconnect);
  const std::string cue = folder.file("cue.wav");
  // Whether a waited cue was played: it then lasts its length.
  const auto plays = [&] {
    return timed([&] { sound.play(cue, 0); }) >= static_cast<double>(kCue.count()) - 0.5;
  };
  // Once the server is there, a cue plays again within a few reconnections.
  const auto playsSoon = [&] {
    for (int i = 0; i < 20; ++i) {
      if (plays()) return true;
      std::this_thread::sleep_for(reconnect);
    }
    return false;
  };

  EXPECT_FALSE(plays()) << "no server yet";
  ASSERT_TRUE(server.start());
  EXPECT_TRUE(playsSoon()) << "the server that came later";
  server.stop();
  for (int i = 0; i < 3; ++i) EXPECT_LT(timed([&] { sound.play(cue, 0); }), 1000.0) << "the server went away";
  ASSERT_TRUE(server.start());
  EXPECT_TRUE(playsSoon()) << "the server that came back";
}

} // namespace
} // namespace qb
