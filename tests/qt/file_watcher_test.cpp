// The settings file's watcher on the real desktop notices: writes in place,
// replacements by rename as the bar's own saves make them, and later writes
// to the file that replaced the first. The drives' watcher on the notices of
// a device folder: nodes made and removed as drives come and go.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "platform/qt/file_watcher.h"
#include "platform/qt/folder_watcher.h"
#include "support/temp_folder.h"

namespace qb {
namespace {

// Runs events until `changes` reaches `wanted`, for at most two seconds.
bool waitFor(const int& changes, int wanted) {
  QElapsedTimer clock;
  clock.start();
  while (changes < wanted && clock.elapsed() < 2000)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  return changes >= wanted;
}

TEST(QtFileWatcher, NoticesEditsInPlaceAndReplacementsEachOnce) {
  test::TempFolder folder;
  const std::string file = folder.write("Quillbay.ini", "[Options]\r\n");
  QtFileWatcher watcher;
  int changes = 0;
  watcher.watch(file, [&changes] { ++changes; });

  std::ofstream(file, std::ios::app) << "SectionNum=2\r\n";
  ASSERT_TRUE(waitFor(changes, 1));

  // Replaced as the bar saves it; then the new file edited in place.
  const std::string temporary = folder.write(".Quillbay.ini.AbCdEf", "[Options]\r\nSectionNum=3\r\n");
  ASSERT_EQ(std::rename(temporary.c_str(), file.c_str()), 0);
  ASSERT_TRUE(waitFor(changes, 2));
  std::ofstream(file, std::ios::app) << "LastSection=2\r\n";
  ASSERT_TRUE(waitFor(changes, 3));

  // A burst of notices reports once.
  QElapsedTimer quiet;
  quiet.start();
  while (quiet.elapsed() < 400) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  EXPECT_EQ(changes, 3);
}

// A drive plugged in makes its node and its partitions' at once: one
// notice; pulled out, they go: another.
TEST(QtDriveWatcher, NoticesNodesMadeAndRemovedOnceABurst) {
  test::TempFolder devices;
  devices.write("sda", "");
  QtDriveWatcher watcher(QString::fromStdString(devices.path()));
  int changes = 0;
  watcher.watch([&changes] { ++changes; });

  for (const char* node : {"sdb", "sdb1", "sdb2"}) devices.write(node, "");
  ASSERT_TRUE(waitFor(changes, 1));
  for (const char* node : {"sdb", "sdb1", "sdb2"}) std::remove(devices.file(node).c_str());
  ASSERT_TRUE(waitFor(changes, 2));

  QElapsedTimer quiet;
  quiet.start();
  while (quiet.elapsed() < 400) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  EXPECT_EQ(changes, 2);
}

} // namespace
} // namespace qb
