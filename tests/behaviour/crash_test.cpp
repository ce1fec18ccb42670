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
#include <utility>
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

// About 32 KB: 100 buttons with long paths and texts. Fewer buttons than a
// full bar keep each start short, so that the kills take little time.
std::string settingsWithButtons() {
  std::string bytes = "[Options]\r\nWindowLeft=500\r\nSectionNum=2\r\n[Buttons]\r\n";
  for (int k = 1; k <= 100; ++k) {
    const std::string n = std::to_string(k);
    bytes += "Button" + n +
             "=/usr/share/applications/programs/of/this/user/in/a/deep/folder/program-number-" + n +
             "-with-a-long-name\xFF" + std::to_string(1 + k % 2) + "\xFF" + "The tooltip of program " + n +
             " which says what it does, at some length, and then at more length\xFF" + "Program " + n +
             "\xFF/usr/share/icons/hicolor/48x48/apps/in/a/deep/folder/program-" + n + ".png\r\n";
  }
  return bytes;
}

// The identity of one version of a file: a save replaces the file, so both
// change with each.
std::pair<ino_t, timespec> versionOf(const std::string& path) {
  struct stat info {};
  EXPECT_EQ(::stat(path.c_str(), &info), 0);
  return {info.st_ino, info.st_ctim};
}

bool sameVersion(const std::pair<ino_t, timespec>& a, const std::pair<ino_t, timespec>& b) {
  return a.first == b.first && a.second.tv_sec == b.second.tv_sec && a.second.tv_nsec == b.second.tv_nsec;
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
  const std::string initial = settingsWithButtons();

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
  std::vector<std::string> endless;
  for (int i = 0; i < 2000; ++i) endless.insert(endless.end(), kSaveCycle.begin(), kSaveCycle.end());
  TempFolder folder;
  const std::string path = folder.file("Quillbay.ini");
  folder.write("Quillbay.ini", initial);
  std::mt19937 random(20240531);
  std::uniform_int_distribution<int> delay(0, 25);

  std::set<std::string> leftBehind; // copies of killed saves
  int killsLeavingACopy = 0;
  for (int kill = 0; kill < kKills; ++kill) {
    SCOPED_TRACE("kill " + std::to_string(kill));
    const auto before = versionOf(path);
    auto bar = runBar(folder, endless);
    // Once the bar saves, or begins to, its start is over: the copies of
    // earlier kills must be gone. The kill falls at a random moment of the
    // saves that follow.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    const auto saving = [&] {
      const std::set<std::string> copies = temporaries(folder);
      return !sameVersion(versionOf(path), before) ||
             std::any_of(copies.begin(), copies.end(),
                         [&](const std::string& name) { return !leftBehind.contains(name); });
    };
    while (!saving()) {
      ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "the bar never saved";
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(delay(random)));
    bar->kill();

    ASSERT_TRUE(wholeFiles.contains(fileBytes(path))) << "a torn or unknown settings file";
    const std::set<std::string> copies = temporaries(folder);
    for (const std::string& name : leftBehind)
      EXPECT_FALSE(copies.contains(name)) << name << " outlived a start";
    leftBehind = copies;
    if (!copies.empty()) ++killsLeavingACopy;
  }
  // Some kills did fall inside a save.
  EXPECT_GT(killsLeavingACopy, 0);

  ASSERT_EQ(runBar(folder, {"close"})->waitFor(std::chrono::seconds(30)), 0);
  EXPECT_TRUE(temporaries(folder).empty());
  std::cout << "[ kills ] " << kKills << " kills, " << killsLeavingACopy << " left a copy behind\n";
}

} // namespace
} // namespace qb
