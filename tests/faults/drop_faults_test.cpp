// A drop of shortcuts killed before each file call in turn, then a start:
// no copy stays that no record names, no record names a missing copy, and
// nothing the bar made for a moment (a pending copy, a temporary settings
// file) outlives the start. And the order of the calls that makes this
// hold after a power cut too: the copy is on the disk before the save that
// names it.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "buttons/copy_names.h"
#include "faults/bar_runs.h"

namespace qb {
namespace {

using namespace faults;

// Two shortcuts outside the program folder, so that making them counts no
// call, dropped on the bar of layOutBar.
std::string dropScript(const TempFolder& work) {
  work.write("Word.lnk", "a shortcut to a word processor");
  work.write("mail.desktop", "[Desktop Entry]\nType=Application\nName=Mail\nExec=mail\n");
  return "start\ndrop buttonBG \"" + work.file("Word.lnk") + "\" \"" + work.file("mail.desktop") + "\"\n";
}

// The files of a folder (the headless bar keeps its TEMP folder there).
std::vector<std::string> filesOf(const std::string& folder) {
  std::vector<std::string> names;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder))
    if (entry.is_regular_file()) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// The paths the button records of the folder's settings file name.
std::set<std::string> recordedPaths(const std::string& folder) {
  const std::string bytes = readAll(folder + "/Quillbay.ini");
  std::set<std::string> paths;
  for (int k = 1; k <= 200; ++k) {
    const auto record = parseButtonRecord(
        ProfileStore::readFromBytes(bytes, "Buttons", "Button" + std::to_string(k), "", kRecordBuffer));
    if (record) paths.insert(record->path);
  }
  return paths;
}

TEST(KilledDrop, LeavesNoCopyWithoutARecordNorARecordWithoutItsCopy) {
  TempFolder work;
  TempFolder original;
  layOutBar(original);
  const std::string script = dropScript(work);
  const std::string bar = work.file("bar");

  copyFolder(original.path(), bar);
  const std::string countFile = work.file("count");
  const BarRun whole = runBar(work, bar, script, {"QB_COUNT_FILE=" + countFile});
  ASSERT_EQ(whole.status, 0) << whole.transcript;
  ASSERT_EQ(meaningOf(bar).buttons.size(), 14u) << "the drop added no buttons";
  const long calls = std::stol(readAll(countFile));
  ASSERT_GT(calls, 0);

  for (long n = 1; n <= calls; ++n) {
    SCOPED_TRACE("killed before file call " + std::to_string(n));
    copyFolder(original.path(), bar);
    ASSERT_EQ(runBar(work, bar, script, {"QB_KILL_AT=" + std::to_string(n)}).status, kKilled);
    // Start-up settles only what is older than itself by the coarse clock
    // file times are taken from; a user's restart is never within its tick.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_EQ(runBar(work, bar, "start\nclose\n", {}).status, 0);
    const std::set<std::string> recorded = recordedPaths(bar);
    for (const std::string& name : filesOf(bar)) {
      EXPECT_FALSE(name.starts_with(".")) << name << " outlived a start";
      if (isDatedCopyName(name)) {
        EXPECT_TRUE(recorded.contains(name)) << name << " has no record";
      }
    }
    for (const std::string& path : recorded) {
      if (!isDatedCopyName(path)) continue;
      const std::string dropped = work.file(path.ends_with(".lnk") ? "Word.lnk" : "mail.desktop");
      EXPECT_EQ(readAll(bar + "/" + path), readAll(dropped)) << path << " is not a whole copy";
    }
  }
}

TEST(Drop, PutsTheCopyOnTheDiskBeforeTheSaveThatNamesIt) {
  TempFolder work;
  TempFolder original;
  layOutBar(original);
  const std::string bar = work.file("bar");
  copyFolder(original.path(), bar);
  const std::string log = work.file("calls");
  ASSERT_EQ(runBar(work, bar, dropScript(work), {"QB_CALL_LOG=" + log}).status, 0);

  std::vector<std::string> calls;
  std::istringstream lines(readAll(log));
  for (std::string line; std::getline(lines, line);) calls.push_back(line);
  const auto at = [&](const std::string& call, std::size_t from) {
    return static_cast<std::size_t>(std::find(calls.begin() + static_cast<long>(from), calls.end(), call) -
                                    calls.begin());
  };
  std::size_t checked = 0;
  for (const std::string& call : calls) {
    if (!call.starts_with("open ") || !call.ends_with(".pending")) continue;
    const std::string pending = call.substr(5);
    const std::string name = copyNameOfPending(pending);
    SCOPED_TRACE(name);
    ASSERT_FALSE(name.empty()) << call;
    const std::size_t opened = at(call, 0);
    const std::size_t synced = at("fsync " + pending, opened);
    const std::size_t folderSynced = at("fsync .", synced);
    std::size_t saved = folderSynced;
    while (saved < calls.size() &&
           !(calls[saved].starts_with("rename .Quillbay.ini.") && calls[saved].ends_with(" Quillbay.ini")))
      ++saved;
    const std::size_t named = at("rename " + pending + " " + name, saved);
    EXPECT_LT(synced, calls.size()) << "the copy was never synced";
    EXPECT_LT(folderSynced, calls.size()) << "its folder was never synced";
    EXPECT_LT(saved, calls.size()) << "no save after the copy";
    EXPECT_LT(named, calls.size()) << "the copy never took its name after the save";
    EXPECT_NE(readAll(bar + "/Quillbay.ini").find(name), std::string::npos);
    EXPECT_TRUE(fs::exists(bar + "/" + name));
    ++checked;
  }
  EXPECT_EQ(checked, 2u) << readAll(log);
}

TEST(Start, NamesOrRemovesOnlyWhatTheBarLeftBehind) {
  TempFolder work;
  const std::string bar = work.file("bar");
  fs::create_directory(bar);
  std::ofstream(bar + "/Quillbay.ini", std::ios::binary) << "[Buttons]\r\n"
                                                            "Button1=3-1-2020 10-00-00-1.lnk\xFF"
                                                            "1\xFF\xFF\xFF\r\n"
                                                            "Button2=3-1-2020 10-00-00-5.lnk\xFF"
                                                            "1\xFF\xFF\xFF\r\n";
  struct File {
    const char* name;
    const char* before; // its bytes before the start; nullptr: no such file
    const char* after;  // its bytes after the start; nullptr: no such file
  };
  const File files[] = {
      // Recorded, killed before it took its name: it takes it.
      {".3-1-2020 10-00-00-1.lnk.pending", "copy 1", nullptr},
      {"3-1-2020 10-00-00-1.lnk", nullptr, "copy 1"},
      // Never recorded: it goes.
      {".3-1-2020 10-00-00-2.lnk.pending", "copy 2", nullptr},
      {".12-31-1999 23-59-59-17.desktop.pending", "copy 17", nullptr},
      // A save's temporary file, left by a kill.
      {".Quillbay.ini.a1B2c3", "half a save", nullptr},
      // Recorded and in place already: the pending one goes, the copy stays.
      {".3-1-2020 10-00-00-5.lnk.pending", "copy 5, again", nullptr},
      {"3-1-2020 10-00-00-5.lnk", "copy 5", "copy 5"},
      // The user's files, whatever they look like.
      {"3-1-2020 10-00-00-3.lnk", "mine", "mine"},
      {".notes.pending", "mine", "mine"},
      {"3-1-2020 10-00-00-4.lnk.pending", "mine", "mine"},
      {".3-1-2020 10-00-00-4.lnk.pending.old", "mine", "mine"},
      {".3-1-2020 10-00-00-6.txt.pending", "mine", "mine"},
      {".3-1-2020 at 10-00-00-7.lnk.pending", "mine", "mine"},
  };
  for (const File& file : files)
    if (file.before) std::ofstream(bar + "/" + file.name, std::ios::binary) << file.before;
  // A second start that hands over to the running bar touches nothing:
  // the files may be that bar's own.
  ASSERT_EQ(runBar(work, bar, "previnstance\nstart\n", {}).status, 0);
  for (const File& file : files) {
    SCOPED_TRACE(file.name);
    EXPECT_EQ(fs::exists(bar + "/" + file.name), file.before != nullptr);
  }
  // Start-up settles only what is older than itself by the coarse clock
  // file times are taken from; the files were written within moments.
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  ASSERT_EQ(runBar(work, bar, "start\n", {}).status, 0);
  for (const File& file : files) {
    SCOPED_TRACE(file.name);
    EXPECT_EQ(fs::exists(bar + "/" + file.name), file.after != nullptr);
    if (file.after) {
      EXPECT_EQ(readAll(bar + "/" + file.name), file.after);
    }
  }
}

} // namespace
} // namespace qb
