// The settings file's watcher reports changes made by anyone, on the
// program's own thread, once per burst.

#include <windows.h>

#include <tlhelp32.h>

#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <thread>

#include "platform/win32/file_watcher.h"
#include "support/temp_folder.h"
#include "test_window.h"

namespace qb {
namespace {

// The stream is a temporary, so the text is written and the file closed by the end of this
// statement, before any wait starts. Binary mode keeps the "\r\n" as written, and an existing file
// is cut to the new text.
void writeFile(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

// Takes a snapshot of every thread in the system and counts only those owned by this process. It
// returns -1 when no snapshot can be made, which the callers' `ASSERT_GT(before, 0)` turns into a
// failure.
int threadsOfThisProcess() {
  const HANDLE snapshot = ::CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return -1;
  int count = 0;
  THREADENTRY32 entry{};
  // Thread32First fails unless dwSize is set first.
  entry.dwSize = sizeof(entry);
  for (BOOL more = ::Thread32First(snapshot, &entry); more; more = ::Thread32Next(snapshot, &entry)) {
    if (entry.th32OwnerProcessID == ::GetCurrentProcessId()) ++count;
  }
  ::CloseHandle(snapshot);
  return count;
}

class FileWatching : public ::testing::Test {
protected:
  // The file is written before the watch starts, so the watched file exists. The callback records
  // how many reports came and on which thread the last one ran.
  void SetUp() override {
    writeFile(file, "[Settings]\r\n");
    watcher.watch(file, [this] {
      ++reports;
      reportedOn = std::this_thread::get_id();
    });
  }
  // True when a report came within the wait.
  bool reported(int milliseconds = 5000) {
    // This waits for the first report, then pumps twice the settle time with a condition that is
    // never met. Later reports from the same burst land in `seenReports` instead of leaking into
    // the next case. For example, five quick writes that are merged properly leave `seenReports`
    // at 1.
    const bool came = testing::pumpUntil([this] { return reports > 0; }, milliseconds);
    // Let the rest of a burst settle, then start counting afresh.
    testing::pumpUntil([] { return false; }, 2 * Win32FileWatcher::kSettleMilliseconds);
    seenReports = reports;
    reports = 0;
    return came;
  }

  // Members are initialised in declaration order, so `folder` must come before `file`, which uses
  // its path. The watcher comes after both, so it is destroyed before the folder is removed.
  test::TempFolder folder;
  std::string file = folder.path() + "\\Quillbay.ini";
  Win32FileWatcher watcher;
  int reports = 0;
  int seenReports = 0;
  std::thread::id reportedOn;
};

// The cases share one file and run in order: the removal leaves no file, and "a new file" then
// creates it again. `reported()` clears the count between cases.
TEST_F(FileWatching, EachWayOfChangingTheFileIsReportedOnTheProgramsThread) {
  struct Case {
    const char* what;
    void (*change)(const std::string& file, const std::string& folder);
  };
  const Case cases[] = {
      {"a write in place",
       [](const std::string& path, const std::string&) { writeFile(path, "[Settings]\r\nA=1\r\n"); }},
      {"a replacement by rename",
       [](const std::string& path, const std::string& in) {
         // The copy is made in the same folder, so MoveFileExA is a rename within one volume.
         const std::string copy = in + "\\~new.tmp";
         writeFile(copy, "[Settings]\r\nB=2\r\n");
         ::MoveFileExA(copy.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING);
       }},
      {"a removal", [](const std::string& path, const std::string&) { ::DeleteFileA(path.c_str()); }},
      {"a new file", [](const std::string& path, const std::string&) { writeFile(path, "[Settings]\r\n"); }},
  };
  for (const Case& c : cases) {
    c.change(file, folder.path());
    EXPECT_TRUE(reported()) << c.what;
    EXPECT_EQ(reportedOn, std::this_thread::get_id()) << c.what;
  }
}

TEST_F(FileWatching, ABurstOfWritesReportsOnce) {
  for (int i = 0; i < 5; ++i) writeFile(file, "[Settings]\r\nN=" + std::to_string(i) + "\r\n");
  EXPECT_TRUE(reported());
  EXPECT_EQ(seenReports, 1);
}

TEST_F(FileWatching, OtherFilesOfTheFolderAreNotReported) {
  writeFile(folder.path() + "\\other.txt", "text");
  EXPECT_FALSE(reported(1000));
}

TEST_F(FileWatching, ALaterWatchWatchesTheOtherFileInstead) {
  const std::string other = folder.path() + "\\Other.ini";
  writeFile(other, "");
  int otherReports = 0;
  watcher.watch(other, [&otherReports] { ++otherReports; });
  writeFile(file, "changed");
  // A second watch takes the place of the first, so this second of pumping must bring no report
  // from either callback.
  testing::pumpUntil([] { return false; }, 1000);
  EXPECT_EQ(otherReports, 0);
  EXPECT_EQ(reports, 0);
  writeFile(other, "changed");
  EXPECT_TRUE(testing::pumpUntil([&otherReports] { return otherReports > 0; }));
}

TEST_F(FileWatching, AMissingFolderGivesNoNoticesAndNoFault) {
  int missingReports = 0;
  // The watch must neither throw nor report when the folder is absent, even though a file
  // elsewhere in the real folder changes.
  watcher.watch(folder.path() + "\\gone\\Quillbay.ini", [&missingReports] { ++missingReports; });
  writeFile(file, "changed");
  testing::pumpUntil([] { return false; }, 500);
  EXPECT_EQ(missingReports, 0);
}

// Each thread costs the idle bar about a megabyte under Wine.
TEST(FileWatcherThreads, WatchingStartsNoThread) {
  test::TempFolder folder;
  const std::string file = folder.path() + "\\Quillbay.ini";
  writeFile(file, "[Settings]\r\n");
  // Counted before the watcher exists, so any thread that `watch` starts would show up in the
  // comparison.
  const int before = threadsOfThisProcess();
  ASSERT_GT(before, 0);
  Win32FileWatcher watcher;
  int reports = 0;
  watcher.watch(file, [&reports] { ++reports; });
  EXPECT_EQ(threadsOfThisProcess(), before);
  writeFile(file, "changed");
  EXPECT_TRUE(testing::pumpUntil([&reports] { return reports > 0; }));
  EXPECT_EQ(threadsOfThisProcess(), before);
}

// The system finishes a request after its watch ended: what it heard is
// dropped, and the memory it wrote to is still the request's.
TEST(FileWatcherThreads, NoticesOfAnEndedWatchAreDropped) {
  test::TempFolder folder;
  const std::string file = folder.path() + "\\Quillbay.ini";
  writeFile(file, "[Settings]\r\n");
  int reports = 0;
  {
    Win32FileWatcher ended;
    ended.watch(file, [&reports] { ++reports; });
    writeFile(file, "changed");
    // Heard but not yet delivered to this thread.
    ::Sleep(200);
  }
  Win32FileWatcher later;
  int laterReports = 0;
  later.watch(file, [&laterReports] { ++laterReports; });
  // Alertable pumping now delivers the ended watch's pending completion. It must reach neither
  // `reports` nor the later watcher.
  testing::pumpUntil([] { return false; }, 3 * Win32FileWatcher::kSettleMilliseconds);
  EXPECT_EQ(reports, 0);
  writeFile(file, "changed again");
  EXPECT_TRUE(testing::pumpUntil([&laterReports] { return laterReports > 0; }));
  EXPECT_EQ(reports, 0);
}

} // namespace
} // namespace qb
