#include "platform/win32/text.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/profile.h"
#include "platform/values.h"
#include "support/temp_folder.h"

namespace qb {
namespace {

// Characters as a code page other than the system's counts them.
template <unsigned CodePage> std::size_t lengthIn(std::string_view text, std::size_t pos) {
  return ansiCharLength(CodePage, text, pos);
}

// The tests run with Windows' western code page, 1252, as tools/test.sh
// starts Wine with an English locale.
class Win32TextTest : public ::testing::Test {
protected:
  void SetUp() override { ASSERT_EQ(::GetACP(), 1252u) << "the tests expect code page 1252"; }
};

TEST_F(Win32TextTest, TextsAreUtf8InsideAndUtf16AtTheWideCalls) {
  const std::string utf8 = "Caf\xC3\xA9 \xD0\x9F\xD1\x80\xD0\xB8 \xE3\x83\x86 \xF0\x9F\x98\x80 \xE2\x80\xA6";
  const std::wstring wide = widen(utf8);
  EXPECT_EQ(wide, L"Caf\u00E9 \u041F\u0440\u0438 \u30C6 \U0001F600 \u2026");
  EXPECT_EQ(narrow(wide), utf8);
  EXPECT_EQ(narrow(L""), std::string());
  // Bytes that are no UTF-8 still show, as the replacement character.
  EXPECT_EQ(widen("a\x80"
                  "b"),
            L"a\uFFFD"
            L"b");
  EXPECT_FALSE(wideFromUtf8("a\xFF").has_value());
}

TEST_F(Win32TextTest, WhatTheCodePageCannotHoldIsRefusedNeverReplaced) {
  EXPECT_EQ(narrowHeld(L"Caf\u00E9 na\u00EFve \u00C5sa \u20AC"),
            "Caf\xC3\xA9 na\xC3\xAFve \xC3\x85sa \xE2\x82\xAC");
  EXPECT_EQ(narrowHeld(L""), std::string());
  const std::wstring cases[] = {
      L"\u041F\u0440\u0438\u0432\u0435\u0442", // Cyrillic
      L"\u0151",                               // a look-alike "o" exists, and must not be taken
      L"file \U0001F600.txt",                  // outside the basic plane
  };
  for (const std::wstring& text : cases) {
    EXPECT_FALSE(narrowHeld(text).has_value());
    EXPECT_FALSE(codePageHoldsUtf8(narrow(text)));
  }
  EXPECT_TRUE(codePageHoldsUtf8("C:\\Caf\xC3\xA9\\x.exe"));
  EXPECT_FALSE(codePageHoldsUtf8("\xFF\xFE")); // not UTF-8 at all
}

// Quillbay.ini's bytes in the code page, read into UTF-8 and written back.
TEST_F(Win32TextTest, CodePageBytesReadAsUtf8AndWriteBackTheSame) {
  const struct {
    std::string bytes;
    std::string utf8;
  } cases[] = {
      {"Caf\xE9 \x80", "Caf\xC3\xA9 \xE2\x82\xAC"},
      // The record separator stays the byte it is, whatever the code page
      // makes of it.
      {"a\xFF"
       "1\xFF\xE9\xFF",
       "a\xFF"
       "1\xFF\xC3\xA9\xFF"},
      // Bytes that code page 1252 leaves without a letter of their own.
      {"\x81\x8D\x8F\x90\x9D", "\xC2\x81\xC2\x8D\xC2\x8F\xC2\x90\xC2\x9D"},
      {"", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(utf8FromAnsi(c.bytes), c.utf8) << c.bytes;
    EXPECT_EQ(ansiFromUtf8(c.utf8), c.bytes) << c.bytes;
  }
  std::string everyByte;
  for (int byte = 1; byte < 256; ++byte) everyByte += static_cast<char>(byte);
  EXPECT_EQ(ansiFromUtf8(utf8FromAnsi(everyByte)), everyByte);
  // What the code page cannot hold cannot be written in it.
  EXPECT_FALSE(ansiFromUtf8("\xD0\x9F").has_value());
  EXPECT_FALSE(ansiFromUtf8("a\xFF\xC5\x91").has_value());
}

TEST_F(Win32TextTest, CharactersAreCountedAsUtf8) {
  // "é", "€" and a face beyond the basic plane are one character each.
  EXPECT_EQ(charCount("\xC3\xA9"), 1u);
  EXPECT_EQ(firstChars("\xC3\xA9llo", 1), "\xC3\xA9");
  EXPECT_EQ(lastChars("a\xE2\x82\xAC", 1), "\xE2\x82\xAC");
  EXPECT_EQ(firstBytes("\xF0\x9F\x98\x80", 3), "");

  // The settings file's code page is stepped through by its own rule: in
  // the double-byte code pages a lead byte and its trail are one character.
  struct Case {
    CharLength rule;
    std::string text;
    std::size_t count;
    std::size_t take;
    std::string first;
  };
  const std::string katakana = "\x83\x41"; // "a" in Shift-JIS
  std::string tenKatakana;
  for (int i = 0; i < 10; ++i) tenKatakana += katakana;
  const Case cases[] = {
      {lengthIn<932>, tenKatakana, 10, 9, tenKatakana.substr(0, 18)},
      {lengthIn<932>, "\xB1" + katakana + "x", 3, 2, "\xB1" + katakana}, // a half-width katakana is one byte
      {lengthIn<932>, "a\x83", 2, 1, "a"}, // a lead byte at the end stands alone
      {lengthIn<936>, "\xC4\xE3\xBA\xC3", 2, 1, "\xC4\xE3"},
      {lengthIn<949>, "\xC7\xD1\xB1\xDB", 2, 1, "\xC7\xD1"},
      {lengthIn<950>, "\xA4\xA4\xA4\xE5", 2, 1, "\xA4\xA4"},
      {lengthIn<1252>, "\xC3\xA9", 2, 1, "\xC3"}, // every byte is a character
  };
  for (const Case& c : cases) {
    EXPECT_EQ(charCount(c.text, c.rule), c.count) << c.text;
    EXPECT_EQ(firstChars(c.text, c.take, c.rule), c.first) << c.text;
  }
  // A byte budget never holds half a character.
  EXPECT_EQ(firstBytes(tenKatakana, 19, lengthIn<932>), tenKatakana.substr(0, 18));
}

TEST_F(Win32TextTest, SettingsWithAccentedNamesAreKeptInTheCodePage) {
  test::TempFolder folder;
  // A folder whose own name the code page does not hold.
  const std::string dossier = folder.path() + "\\\xD0\x9F\xD0\xB0\xD0\xBF\xD0\xBA\xD0\xB0";
  ASSERT_TRUE(::CreateDirectoryW(widen(dossier).c_str(), nullptr));
  const std::string path = dossier + "\\Quillbay.ini";
  const std::string record = "c:\\jeux\\d\xC3\xA9mineur.exe\xFF"
                             "1\xFF"
                             "D\xC3\xA9mineur\xFF"
                             "D\xC3\xA9mineur\xFF";
  {
    ProfileStore store;
    ASSERT_TRUE(store.write(path, "Buttons", "Button1", record));
    ASSERT_TRUE(store.write(path, "Options", "Section1Name", "Cha\xC3\xAEne \xE2\x82\xAC"));
  }
  ProfileStore fresh;
  EXPECT_EQ(fresh.read(path, "Buttons", "Button1", "", 1024), record);
  EXPECT_EQ(fresh.read(path, "Options", "Section1Name", "", 128), "Cha\xC3\xAEne \xE2\x82\xAC");
  const std::string expected = "[Buttons]\r\nButton1=c:\\jeux\\d\xE9mineur.exe\xFF"
                               "1\xFF"
                               "D\xE9mineur\xFF"
                               "D\xE9mineur\xFF\r\n[Options]\r\nSection1Name=Cha\xEEne \x80\r\n";
  std::ifstream in(std::filesystem::path(widen(path)), std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), expected);
}

// A file the old versions wrote, every byte of the code page in it: read in
// UTF-8, and an edit of one key leaves every other byte as it was.
TEST_F(Win32TextTest, AFileInTheCodePageSavesByteForByte) {
  test::TempFolder folder;
  std::string everyByte;
  for (int byte = 0x20; byte < 0xFF; ++byte) everyByte += static_cast<char>(byte);
  const std::string before = "; Caf\xE9\r\n[Options]\r\nSection1Name=Caf\xE9\r\nAll=" + everyByte +
                             "\r\n[Buttons]\r\nButton1=C:\\\xE9.exe\xFF"
                             "1\xFF\xFF\xFF\r\n";
  const std::string path = folder.write("Quillbay.ini", before);
  ProfileStore store;
  EXPECT_EQ(store.read(path, "Options", "Section1Name", "", 128), "Caf\xC3\xA9");
  EXPECT_EQ(store.read(path, "Buttons", "Button1", "", 512), "C:\\\xC3\xA9.exe\xFF"
                                                             "1\xFF\xFF\xFF");
  ASSERT_TRUE(store.write(path, "Options", "Section1Name", "Caf\xC3\xA9s"));
  std::string after = before;
  after.replace(after.find("=Caf\xE9") + 5, 0, "s");
  std::ifstream in(std::filesystem::path(widen(path)), std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), after);
  // A name the code page cannot hold is refused, and the file stays.
  EXPECT_FALSE(store.keeps(path, "\xD0\x9F"));
  EXPECT_FALSE(store.write(path, "Options", "Section2Name", "\xD0\x9F"));
  EXPECT_EQ(store.read(path, "Options", "Section1Name", "", 128), "Caf\xC3\xA9s");
}

// Outside a record the byte 0xFF is the code page's letter ("\xC3\xBF" in 1252):
// a section name typed with it is written as that byte, read back as the byte
// the records' fields are parted by, and shown as the letter again.
TEST_F(Win32TextTest, TheSeparatorByteOutsideARecordShowsAsTheCodePagesLetter) {
  test::TempFolder folder;
  const std::string path = folder.path() + "\\Quillbay.ini";
  ASSERT_TRUE(ProfileStore().write(path, "Options", "Section1Name", "Ha\xC3\xBF"));
  const std::string read = ProfileStore().read(path, "Options", "Section1Name", "", 128);
  EXPECT_EQ(read, "Ha\xFF");
  EXPECT_EQ(widen(read), L"Ha\u00FF");
  EXPECT_EQ(widen("\xFF"
                  "a\xC3\xA9\xFF"),
            L"\u00FFa\u00E9\u00FF");
}

// A value read into a buffer takes as many bytes of it as the file's code
// page gives it, as the old versions read it: "é" is one byte, not UTF-8's two.
TEST_F(Win32TextTest, TheReadBufferCountsTheCodePagesBytes) {
  test::TempFolder folder;
  const std::string path =
      folder.write("Quillbay.ini", "[Options]\r\nName=" + std::string(100, '\xE9') + "\r\n");
  std::string acutes;
  for (int i = 0; i < 100; ++i) acutes += "\xC3\xA9";
  ProfileStore store;
  EXPECT_EQ(store.read(path, "Options", "Name", "", 128), acutes);
  EXPECT_EQ(store.read(path, "Options", "Name", "", 11), acutes.substr(0, 20));
  EXPECT_EQ(store.read(path, "Options", "Missing", "caf\xC3\xA9s", 5), "caf\xC3\xA9");
  EXPECT_EQ(firstAnsiBytes("a\xD0\x9F\xC3\xA9", 3), "a\xD0\x9F"); // held or not, never cut in two
}

} // namespace
} // namespace qb
