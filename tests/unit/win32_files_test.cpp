/*
 * Exercises the Windows file layer and the profile store on real files, each test in a fresh
 * temporary folder. Each test writes its fixtures with put, drives a ProfileStore or the fixture's
 * Win32Files, then checks raw bytes with bytesOf, attributes with attributesOf and the folder
 * listing with folder.entries(). Paths stay UTF-8 and are widened before every wide call, so the
 * helpers reach the same files as the code under test. The tests cover in-place saves, batching,
 * refusal on read-only files, change detection, clean-up of stale temporaries, copy and rename
 * that never overwrite, case-blind names, short names and environment reads.
 */
#include "platform/win32/files.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/profile.h"
#include "platform/win32/text.h"
#include "support/temp_folder.h"

namespace qb {
namespace {

namespace fs = std::filesystem;

// Reads the whole file as raw bytes. If the file cannot be opened, the stream yields nothing and
// the result is an empty string.
std::string bytesOf(const std::string& path) {
  std::ifstream in(fs::path(widen(path)), std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Writes in binary mode so "\r\n" lands exactly as given. The temporary stream is flushed and
// closed at the end of the statement, before the next line runs.
void put(const std::string& path, std::string_view bytes) {
  std::ofstream(fs::path(widen(path)), std::ios::binary) << bytes;
}

DWORD attributesOf(const std::string& path) {
  return ::GetFileAttributesW(widen(path).c_str());
}

class Win32FilesTest : public ::testing::Test {
protected:
  // Joins with a backslash, as Windows spells paths, so expected strings compare with what the
  // code under test returns.
  std::string file(const std::string& name) const { return folder.path() + "\\" + name; }
  test::TempFolder folder;
  Win32Files files;
};

TEST_F(Win32FilesTest, SafeReplaceLeavesOnlyTheNewFile) {
  const std::string path = file("Quillbay.ini");
  put(path, "[Options]\r\nEnableSound=1\r\n");
  // The file is marked hidden so the test can check later that the save kept the attribute of the
  // file it replaced.
  ASSERT_TRUE(::SetFileAttributesW(widen(path).c_str(), FILE_ATTRIBUTE_HIDDEN));
  ProfileStore store;
  ASSERT_TRUE(store.write(path, "Options", "EnableSound", "0"));
  EXPECT_EQ(bytesOf(path), "[Options]\r\nEnableSound=0\r\n");
  // Nothing but the file itself: the temporary copy took its place.
  EXPECT_EQ(folder.entries(), std::set<std::string>{"Quillbay.ini"});
  // The replaced file keeps what Windows knows of the old one.
  EXPECT_NE(attributesOf(path) & FILE_ATTRIBUTE_HIDDEN, 0u);
  EXPECT_EQ(store.read(path, "Options", "EnableSound", "", 16), "0");
}

TEST_F(Win32FilesTest, NewFilesAreMadeAndBatchesWriteOnce) {
  const std::string path = file("new.ini");
  ProfileStore store;
  store.beginBatch(path);
  EXPECT_TRUE(store.write(path, "A", "x", "1"));
  EXPECT_TRUE(store.write(path, "A", "y", "2"));
  // Inside a batch no write reaches the disk. The file only appears at endBatch, holding both keys
  // in the order they were set.
  EXPECT_FALSE(fs::exists(fs::path(widen(path))));
  EXPECT_TRUE(store.endBatch());
  EXPECT_EQ(bytesOf(path), "[A]\r\nx=1\r\ny=2\r\n");
}

TEST_F(Win32FilesTest, ReadOnlyFileIsNeverReplaced) {
  const std::string path = file("Quillbay.ini");
  const std::string before = "[Options]\r\nEnableSound=1\r\n";
  put(path, before);
  ASSERT_TRUE(::SetFileAttributesW(widen(path).c_str(), FILE_ATTRIBUTE_READONLY));
  ProfileStore store;
  // The write must fail without clearing the attribute. The bytes, the attribute and the folder
  // listing are then all checked as unchanged.
  EXPECT_FALSE(store.write(path, "Options", "EnableSound", "0"));
  EXPECT_EQ(bytesOf(path), before);
  EXPECT_NE(attributesOf(path) & FILE_ATTRIBUTE_READONLY, 0u);
  EXPECT_EQ(folder.entries(), std::set<std::string>{"Quillbay.ini"});
  EXPECT_TRUE(files.isReadOnly(path));
  ::SetFileAttributesW(widen(path).c_str(), FILE_ATTRIBUTE_NORMAL);
}

TEST_F(Win32FilesTest, AChangeByAnotherWriterIsSeen) {
  const std::string path = file("a.ini");
  ProfileStore store;
  ASSERT_TRUE(store.write(path, "A", "x", "1"));
  EXPECT_EQ(store.read(path, "A", "x", "", 16), "1");
  put(path, "[A]\r\nx=22\r\n"); // another size, so another stamp whatever the clock
  EXPECT_EQ(store.read(path, "A", "x", "", 16), "22");
}

TEST_F(Win32FilesTest, StaleTemporariesGoAndNothingElse) {
  const std::string path = file("Quillbay.ini");
  put(file(".Quillbay.ini.AbC123"), "half");
  put(file(".Quillbay.ini.toolong1"), "keep");
  put(file("other.txt"), "keep");
  ::Sleep(20);
  ProfileStore store;
  // Exactly one entry goes. Of the two dotted names, only the one with the shorter suffix counts
  // as a temporary, and unrelated files are untouched.
  EXPECT_EQ(store.removeStaleTemporaries(path), 1u);
  EXPECT_EQ(folder.entries(), (std::set<std::string>{".Quillbay.ini.toolong1", "other.txt"}));
}

TEST_F(Win32FilesTest, CopyNeverOverwritesAndSaysWhy) {
  put(file("a.lnk"), "link");
  put(file("b.lnk"), "other");
  // An empty string means success. Each failure below returns a non-empty reason, and its target
  // either keeps its bytes or is never made.
  EXPECT_EQ(files.copyFile(file("a.lnk"), file("c.lnk")), "");
  EXPECT_EQ(bytesOf(file("c.lnk")), "link");
  EXPECT_NE(files.copyFile(file("a.lnk"), file("b.lnk")), "");
  EXPECT_EQ(bytesOf(file("b.lnk")), "other");
  EXPECT_NE(files.copyFile(file("missing.lnk"), file("d.lnk")), "");
  EXPECT_FALSE(files.exists(file("d.lnk")));
}

TEST_F(Win32FilesTest, ARenameNeverReplacesAFile) {
  put(file("a.lnk"), "1");
  put(file("b.lnk"), "2");
  // "B.LNK" differs from "b.lnk" only in case, and Windows names ignore case. The rename therefore
  // meets the existing file and must refuse rather than replace it.
  EXPECT_FALSE(files.rename(file("a.lnk"), file("B.LNK")));
  EXPECT_EQ(bytesOf(file("b.lnk")), "2");
  EXPECT_TRUE(files.rename(file("a.lnk"), file("c.lnk")));
  EXPECT_FALSE(files.exists(file("a.lnk")));
  EXPECT_EQ(bytesOf(file("c.lnk")), "1");
}

TEST_F(Win32FilesTest, OlderFilesAreTheWantedFilesFromBeforeTheStart) {
  put(file("before.pending"), "x");
  put(file("before.other"), "x");
  ::Sleep(50);
  // olderFiles measures against the moment this object was made. The sleeps on both sides keep the
  // file times clearly before and after it.
  Win32Files started;
  ::Sleep(50);
  put(file("after.pending"), "y");
  const auto pending = [](const std::string& name) { return name.ends_with(".pending"); };
  // before.other fails the predicate and after.pending is newer than the object, so only
  // before.pending is returned.
  EXPECT_EQ(started.olderFiles(folder.path(), pending), std::vector<std::string>{"before.pending"});
}

TEST_F(Win32FilesTest, NamesCompareWithoutCase) {
  put(file("~Ab1.TMP"), "");
  put(file("~cd2.tmp"), "");
  put(file("keep.tmp"), "");
  // The wildcard ignores case, so both "~" files go whatever the case of their extension.
  files.deleteMatching(folder.path(), "~*.tmp");
  EXPECT_EQ(folder.entries(), std::set<std::string>{"keep.tmp"});
  // The path comes back with the name as asked, not as stored on disk. A name that is not there
  // gives a false result.
  EXPECT_EQ(files.findIgnoringCase(folder.path(), "KEEP.TMP"), file("KEEP.TMP"));
  EXPECT_FALSE(files.findIgnoringCase(folder.path(), "gone.tmp"));
  EXPECT_TRUE(files.isDirectory(folder.path()));
  EXPECT_FALSE(files.isDirectory(file("keep.tmp")));
}

TEST_F(Win32FilesTest, ShortPathIsWindowsOwnAnswer) {
  const std::string longName = file("A Long Program Name.exe");
  put(longName, "");
  const std::string shortened = files.shortPath(longName);
  ASSERT_FALSE(shortened.empty());
  wchar_t expected[MAX_PATH] = {};
  ASSERT_GT(::GetShortPathNameW(widen(longName).c_str(), expected, MAX_PATH), 0u);
  // The result must match GetShortPathNameW exactly, compared in UTF-16, and contain no blank. A
  // missing file gives an empty string.
  EXPECT_EQ(widen(shortened), expected);
  EXPECT_EQ(shortened.find(' '), std::string::npos);
  EXPECT_EQ(files.shortPath(file("missing.exe")), "");
}

TEST_F(Win32FilesTest, EnvironmentIsReadInUtf8) {
  ASSERT_TRUE(::SetEnvironmentVariableW(L"QUILLBAY_TEST_VALUE", L"caf\u00E9"));
  Win32Environment environment;
  // A value set through the wide call comes back as UTF-8 bytes. Once the variable is deleted, get
  // gives a false result.
  EXPECT_EQ(environment.get("QUILLBAY_TEST_VALUE"), "caf\xC3\xA9");
  ::SetEnvironmentVariableW(L"QUILLBAY_TEST_VALUE", nullptr);
  EXPECT_FALSE(environment.get("QUILLBAY_TEST_VALUE"));
}

} // namespace
} // namespace qb
