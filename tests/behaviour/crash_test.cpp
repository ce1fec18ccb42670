// A bar killed in the middle of its saves, hundreds of times: the settings
// file is always one whole file the bar wrote, and the copies a killed save
// leaves go at the next start.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <sys/stat.h>

#include "support/child_process.h"
#include "support/files.h"
#include "support/temp_folder.h"

namespace qb {
namespace {

namespace fs = std::filesystem;

using test::ChildProcess;
using test::fileBytes;
using test::TempFolder;

constexpr int kKills = 200;

// About 69 KB: 200 buttons with long paths and texts, as a full bar has.
std::string fullSettings() {
  std::string bytes = "[Options]\r\nWindowLeft=500\r\nSectionNum=2\r\n[Buttons]\r\n";
  for (int k = 1; k <= 200; ++k) {
    const std::string n = std::to_string(k);
    bytes += "Button" + n + "=/usr/share/applications/programs/of/this/user/program-number-" + n +
             "-with-a-long-name\xFF" + std::to_string(1 + k % 2) + "\xFF" + "The tooltip of program " + n +
             " which says what it does, at some length\xFF" + "Program " + n +
             "\xFF/usr/share/icons/hicolor/48x48/apps/program-" + n + ".png\r\n";
  }
  return bytes;
}

// The saves the killed bar runs over and over.
const std::vector<std::string> kSaveCycle = {
    "set Form1.Left 1000", "call SaveSettings", "call SaveButtons",
    "set Form1.Left 2000", "call SaveSettings", "call SaveButtons",
};

std::set<std::string> temporaries(const TempFolder& folder) {
  std::set<std::string> names;
  for (const std::string& name : folder.entries())
    if (name.starts_with(".Quillbay.ini.")) names.insert(name);
  return names;
}

class CrashTest : public ::testing::Test {
protected:
  // Starts a bar on `folder` that runs `commands` after its start.
  std::unique_ptr<ChildProcess> runBar(const TempFolder& folder, const std::vector<std::string>& commands) {
    std::ofstream script(scripts_.file("script.qbs"), std::ios::trunc);
    script << "folder " << folder.path() << "\nstart\n";
    for (const std::string& command : commands) script << command << "\n";
    script.close();
    return std::make_unique<ChildProcess>(std::vector<std::string>{QUILLBAY_HEADLESS},
                                          scripts_.file("script.qbs"));
  }

  TempFolder scripts_;
};

TEST_F(CrashTest, AKilledSaveLeavesTheOldOrTheNewWholeFileAndItsCopyGoesAtTheNextStart) {
  const std::string initial = fullSettings();

  // Every whole file the saves write, from clean runs of each prefix of two
  // cycles; later cycles write the same files again.
  std::set<std::string> wholeFiles{initial};
  for (std::size_t length = 1; length <= 2 * kSaveCycle.size(); ++length) {
    TempFolder clean;
    clean.write("Quillbay.ini", initial);
    std::vector<std::string> commands;
    for (std::size_t i = 0; i < length; ++i) commands.push_back(kSaveCycle[i % kSaveCycle.size()]);
    ASSERT_EQ(runBar(clean, commands)->waitFor(std::chrono::seconds(30)), 0);
    wholeFiles.insert(fileBytes(clean.file("Quillbay.ini")));
  }
  // How long a start takes here, so that the kills fall from start-up into
  // the first few saves.
  TempFolder timed;
  timed.write("Quillbay.ini", initial);
  const auto started = std::chrono::steady_clock::now();
  ASSERT_EQ(runBar(timed, {})->waitFor(std::chrono::seconds(30)), 0);
  const auto startUp =
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started);

  std::vector<std::string> endless;
  for (int i = 0; i < 2000; ++i) endless.insert(endless.end(), kSaveCycle.begin(), kSaveCycle.end());
  TempFolder folder;
  const std::string path = folder.file("Quillbay.ini");
  folder.write("Quillbay.ini", initial);
  std::mt19937 random(20240531);
  std::uniform_int_distribution<long> delay(startUp.count(), startUp.count() + 20);

  std::set<std::string> leftBehind; // copies of killed saves, not yet past a start
  int killsLeavingACopy = 0;
  int startsSeen = 0;
  for (int kill = 0; kill < kKills; ++kill) {
    SCOPED_TRACE("kill " + std::to_string(kill));
    struct stat before {};
    ASSERT_EQ(::stat(path.c_str(), &before), 0);
    auto bar = runBar(folder, endless);
    std::this_thread::sleep_for(std::chrono::milliseconds(delay(random)));
    bar->kill();

    ASSERT_TRUE(wholeFiles.contains(fileBytes(path))) << "a torn or unknown settings file";
    // A bar that saved, or began to, was past its start: the copies of
    // earlier kills were gone by then.
    struct stat after {};
    ASSERT_EQ(::stat(path.c_str(), &after), 0);
    const bool saved = after.st_ino != before.st_ino || after.st_ctim.tv_sec != before.st_ctim.tv_sec ||
                       after.st_ctim.tv_nsec != before.st_ctim.tv_nsec;
    const std::set<std::string> copies = temporaries(folder);
    const bool beganToSave = std::any_of(copies.begin(), copies.end(),
                                         [&](const std::string& name) { return !leftBehind.contains(name); });
    if (saved || beganToSave) {
      ++startsSeen;
      for (const std::string& name : leftBehind) EXPECT_FALSE(copies.contains(name)) << name;
      leftBehind.clear();
    }
    for (const std::string& name : copies) {
      if (leftBehind.insert(name).second) ++killsLeavingACopy;
    }
  }
  // The kills did fall inside saves and after start-ups.
  EXPECT_GT(killsLeavingACopy, 0);
  EXPECT_GT(startsSeen, kKills / 2);

  ASSERT_EQ(runBar(folder, {"close"})->waitFor(std::chrono::seconds(30)), 0);
  EXPECT_TRUE(temporaries(folder).empty());
  std::cout << "[ kills ] " << kKills << " kills, " << killsLeavingACopy << " left a copy behind, "
            << startsSeen << " past a start\n";
}

} // namespace
} // namespace qb
