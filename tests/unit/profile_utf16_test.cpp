// A settings file saved as UTF-16 (with its byte-order mark, as Windows'
// editors save "Unicode" and "Unicode big endian" text) is read, and stays in
// its UTF-16 when written, as Windows' profile functions keep it.

#include <gtest/gtest.h>

#include <cerrno>
#include <fstream>
#include <sstream>
#include <string>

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

enum class ByteOrder { little, big };

// UTF-16 with its mark, from text of the basic plane written as char16_t.
std::string utf16File(std::u16string_view text, ByteOrder order) {
  std::string bytes;
  for (const char16_t unit : std::u16string(u"\uFEFF") + std::u16string(text)) {
    const char low = static_cast<char>(unit & 0xFF);
    const char high = static_cast<char>(unit >> 8);
    bytes += order == ByteOrder::little ? std::string{low, high} : std::string{high, low};
  }
  return bytes;
}

class ProfileUtf16 : public ::testing::TestWithParam<ByteOrder> {
protected:
  std::string utf16File(std::u16string_view text) const { return qb::utf16File(text, GetParam()); }
};

// "é" as the program's texts hold it, on both hosts.
const std::string kAcute = "\xC3\xA9";

TEST_P(ProfileUtf16, IsReadAndStaysUtf16WhenWritten) {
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

TEST_P(ProfileUtf16, ABatchWritesUtf16Once) {
  TempFolder folder;
  const std::string path = folder.write("Quillbay.ini", utf16File(u"[Options]\r\nA=1\r\n"));
  ProfileStore store;
  store.beginBatch(path);
  EXPECT_TRUE(store.write(path, "Options", "A", "2"));
  EXPECT_TRUE(store.write(path, "Options", "B", "3"));
  EXPECT_TRUE(store.endBatch());
  EXPECT_EQ(bytesOf(path), utf16File(u"[Options]\r\nA=2\r\nB=3\r\n"));
}

// Texts UTF-16 would not give back as they are: bytes that are no UTF-8 (a
// Latin-1 file name), and U+00FF, which reads back as the record separator.
TEST_P(ProfileUtf16, WhatItCannotKeepIsRefusedAndNothingChanges) {
  TempFolder folder;
  const std::string path = folder.write("Quillbay.ini", utf16File(u"[Options]\r\nA=1\r\n"));
  const std::string before = bytesOf(path);
  struct Case {
    const char* what;
    std::string section, key, value;
  };
  const Case cases[] = {
      {"a Latin-1 value", "Options", "A", "caf\xE9"}, {"a Latin-1 key", "Options", "caf\xE9", "1"},
      {"a Latin-1 section", "caf\xE9", "A", "1"},     {"a cut UTF-8 sequence", "Options", "A", "\xC3"},
      {"U+00FF", "Options", "A", "\xC3\xBF"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ProfileStore store;
    EXPECT_EQ(store.read(path, "Options", "A", "", 128), "1");
    EXPECT_FALSE(store.keeps(path, c.section + c.key + c.value));
    EXPECT_FALSE(store.write(path, c.section, c.key, c.value));
    EXPECT_EQ(store.lastError(), EILSEQ);
    store.beginBatch(path);
    store.write(path, "Options", "B", "2");
    store.write(path, c.section, c.key, c.value);
    EXPECT_FALSE(store.endBatch());
    EXPECT_EQ(bytesOf(path), before);
  }
  // What UTF-16 holds is kept, and a file of bytes keeps anything.
  ProfileStore store;
  EXPECT_TRUE(store.keeps(path, "caf\xC3\xA9 \xE2\x82\xAC"));
  const std::string bytesPath = folder.write("bytes.ini", "[Options]\r\n");
  EXPECT_TRUE(store.keeps(bytesPath, "caf\xE9"));
  EXPECT_TRUE(store.write(bytesPath, "Options", "A", "caf\xE9"));
}

INSTANTIATE_TEST_SUITE_P(ByteOrders, ProfileUtf16, ::testing::Values(ByteOrder::little, ByteOrder::big),
                         [](const auto& order) {
                           return order.param == ByteOrder::little ? "LittleEndian" : "BigEndian";
                         });

} // namespace
} // namespace qb
