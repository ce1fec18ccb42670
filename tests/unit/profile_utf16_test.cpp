// A settings file saved as UTF-16 (with its byte-order mark, as Windows'
// editors save "Unicode" text) is read, and stays UTF-16 when written, as
// Windows' profile functions keep it.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "platform/paths.h"
#include "platform/profile.h"
#include "support/temp_folder.h"

namespace qb {
namespace {

using test::TempFolder;

std::string bytesOf(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::stringstream bytes;
  bytes << file.rdbuf();
  return bytes.str();
}

// UTF-16LE with its mark, from text of the basic plane written as char16_t.
std::string utf16File(std::u16string_view text) {
  std::string bytes = "\xFF\xFE";
  for (const char16_t unit : text) {
    bytes += static_cast<char>(unit & 0xFF);
    bytes += static_cast<char>(unit >> 8);
  }
  return bytes;
}

// "é" and the record separator as the host's texts hold them.
const bool kAnsiHost = kHostPathRules == PathRules::Windows;
const std::string kAcute = kAnsiHost ? "\xE9" : "\xC3\xA9";

TEST(ProfileUtf16, IsReadAndStaysUtf16WhenWritten) {
  TempFolder folder;
  // The Cyrillic name is one no code page of the West holds: it must survive.
  const std::string path = folder.write(
      "Quillbay.ini", utf16File(u"[Options]\r\nSection1Name=Caf\u00E9\r\nKeep=\u041F\u0443\u0442\u044C\r\n"));
  ProfileStore store;
  EXPECT_EQ(store.read(path, "Options", "Section1Name", "", 128), "Caf" + kAcute);
  EXPECT_EQ(store.read(path, "options", "SECTION1NAME", "", 4), "Caf");
  EXPECT_EQ(store.read(path, "Options", "Missing", "d", 128), "d");

  ASSERT_TRUE(store.write(path, "Options", "Section1Name", "Th" + kAcute));
  ASSERT_TRUE(store.write(path, "Buttons", "Button1",
                          "c:\\a.exe\xFF"
                          "1\xFF"
                          "A\xFF"
                          "A\xFF"));
  EXPECT_EQ(bytesOf(path),
            utf16File(u"[Options]\r\nSection1Name=Th\u00E9\r\nKeep=\u041F\u0443\u0442\u044C\r\n"
                      u"[Buttons]\r\nButton1=c:\\a.exe\u00FF1\u00FFA\u00FFA\u00FF\r\n"));

  // A fresh store reads what was written, the record's separators included.
  ProfileStore fresh;
  EXPECT_EQ(fresh.read(path, "Buttons", "Button1", "", 128), "c:\\a.exe\xFF"
                                                             "1\xFF"
                                                             "A\xFF"
                                                             "A\xFF");
  EXPECT_EQ(fresh.read(path, "Options", "Section1Name", "", 128), "Th" + kAcute);
}

TEST(ProfileUtf16, ABatchWritesUtf16Once) {
  TempFolder folder;
  const std::string path = folder.write("Quillbay.ini", utf16File(u"[Options]\r\nA=1\r\n"));
  ProfileStore store;
  store.beginBatch(path);
  EXPECT_TRUE(store.write(path, "Options", "A", "2"));
  EXPECT_TRUE(store.write(path, "Options", "B", "3"));
  EXPECT_TRUE(store.endBatch());
  EXPECT_EQ(bytesOf(path), utf16File(u"[Options]\r\nA=2\r\nB=3\r\n"));
}

} // namespace
} // namespace qb
