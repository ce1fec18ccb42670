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

TEST_F(Win32TextTest, AccentedNamesRoundTripThroughTheCodePage) {
  const std::string ansi = "Caf\xE9 na\xEFve \xC5sa \x80";
  const std::wstring wide = widen(ansi);
  EXPECT_EQ(wide, L"Caf\u00E9 na\u00EFve \u00C5sa \u20AC");
  EXPECT_EQ(narrowExactly(wide), ansi);
  EXPECT_EQ(narrowExactly(L""), std::string());
}

TEST_F(Win32TextTest, CharactersTheCodePageCannotHoldAreRefusedNeverReplaced) {
  const std::wstring cases[] = {
      L"\u041F\u0440\u0438\u0432\u0435\u0442", // Cyrillic
      L"\u0151",                               // a look-alike "o" exists, and must not be taken
      L"file \U0001F600.txt",                  // outside the basic plane
  };
  for (const std::wstring& text : cases) EXPECT_FALSE(narrowExactly(text).has_value());
  EXPECT_EQ(narrowForShowing(L"a\u0151b\u00E9"), "aU+0151b\xE9");
  EXPECT_EQ(narrowForShowing(L"\U0001F600"), "U+1F600");
}

TEST_F(Win32TextTest, UtfEightFromTheLinkReaderBecomesAnsi) {
  EXPECT_EQ(ansiFromUtf8("C:\\Caf\xC3\xA9\\x.exe"), "C:\\Caf\xE9\\x.exe");
  EXPECT_FALSE(ansiFromUtf8("\xD0\x9F").has_value());
  EXPECT_FALSE(ansiFromUtf8("\xFF\xFE").has_value()); // not UTF-8 at all
}

TEST_F(Win32TextTest, CharactersAreCountedByTheCodePage) {
  // In code page 1252 every byte is a character, whatever UTF-8 would make of it.
  EXPECT_EQ(charCount("\xC3\xA9"), 2u);
  EXPECT_EQ(firstChars("\xC3\xA9llo", 1), "\xC3");
  EXPECT_EQ(lastChars("\xE2\x82\xAC", 1), "\xAC");
  EXPECT_EQ(firstBytes("\xF0\x9F\x98\x80", 3), "\xF0\x9F\x98");

  // In the double-byte code pages a lead byte and its trail are one character.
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
  };
  for (const Case& c : cases) {
    EXPECT_EQ(charCount(c.text, c.rule), c.count) << c.text;
    EXPECT_EQ(firstChars(c.text, c.take, c.rule), c.first) << c.text;
  }
  // A byte budget never holds half a character.
  EXPECT_EQ(firstBytes(tenKatakana, 19, lengthIn<932>), tenKatakana.substr(0, 18));
}

TEST_F(Win32TextTest, SettingsWithAccentedNamesReadBackByteForByte) {
  test::TempFolder folder;
  // A folder whose own name needs the code page.
  const std::string dossier = folder.path() + "\\Dossier \xE9t\xE9";
  ASSERT_TRUE(::CreateDirectoryW(widen(dossier).c_str(), nullptr));
  const std::string path = dossier + "\\Quillbay.ini";
  const std::string record = "c:\\jeux\\d\xE9mineur.exe\xFF"
                             "1\xFF"
                             "D\xE9mineur\xFF"
                             "D\xE9mineur\xFF";
  {
    ProfileStore store;
    ASSERT_TRUE(store.write(path, "Buttons", "Button1", record));
    ASSERT_TRUE(store.write(path, "Options", "Section1Name", "Cha\xEEne \x80"));
  }
  ProfileStore fresh;
  EXPECT_EQ(fresh.read(path, "Buttons", "Button1", "", 1024), record);
  EXPECT_EQ(fresh.read(path, "Options", "Section1Name", "", 128), "Cha\xEEne \x80");
  const std::string expected =
      "[Buttons]\r\nButton1=" + record + "\r\n[Options]\r\nSection1Name=Cha\xEEne \x80\r\n";
  std::ifstream in(std::filesystem::path(widen(path)), std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), expected);
}

} // namespace
} // namespace qb
