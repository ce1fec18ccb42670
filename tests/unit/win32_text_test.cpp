#include "platform/win32/text.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/profile.h"
#include "support/temp_folder.h"

namespace qb {
namespace {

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
