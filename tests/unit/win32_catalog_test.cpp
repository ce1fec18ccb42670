// The languages quillbay.exe carries, and how it picks the user's.
#include "platform/win32/user_catalog.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "platform/message_catalog.h"
#include "platform/win32/built_in_catalogs.h"
#include "platform/win32/program_folder.h"
#include "platform/win32/shell.h"
#include "platform/win32/shortcut_reader.h"
#include "support/temp_folder.h"

namespace qb {
namespace {

// The tests run with code page 1252, as tools/test-windows.sh starts Wine:
// one that holds neither Russian nor Japanese.
class Win32CatalogTest : public ::testing::Test {
protected:
  // The assertion in SetUp stops each test before its body runs when the code page is not 1252.
  void SetUp() override { ASSERT_EQ(::GetACP(), 1252u) << "the tests expect code page 1252"; }
};

// Each carried catalog must parse from its .mo bytes and hold more than 100 translations. The set
// of languages must match the six listed exactly, so adding or dropping a language breaks this
// test.
TEST_F(Win32CatalogTest, EveryLanguageOfTheBuildIsCarriedWhole) {
  std::set<std::string> carried;
  for (const BuiltInCatalog& catalog : builtInCatalogs()) {
    const auto read = MessageCatalog::fromMo(catalog.moBytes);
    ASSERT_TRUE(read.has_value()) << catalog.language;
    EXPECT_GT(read->translations().size(), 100u) << catalog.language;
    carried.insert(catalog.language);
  }
  EXPECT_EQ(carried, (std::set<std::string>{"de", "es", "fr", "ja", "pt_BR", "ru"}));
}

// Each Windows language ID must map to a language_REGION name in the form the catalogs use. The ID
// for en_US must map to its name too, even though it has no catalog.
TEST_F(Win32CatalogTest, UiLanguagesAreNamedAsTheCatalogs) {
  const struct {
    LANGID id;
    const char* language;
  } cases[] = {{0x0407, "de_DE"}, {0x0C07, "de_AT"}, {0x0416, "pt_BR"}, {0x0816, "pt_PT"}, {0x0411, "ja_JP"},
               {0x0419, "ru_RU"}, {0x040C, "fr_FR"}, {0x0C0A, "es_ES"}, {0x0409, "en_US"}};
  for (const auto& one : cases) EXPECT_EQ(languageOfUiLanguage(one.id), one.language) << std::hex << one.id;
}

// What each language gives for "Cancel", in UTF-8 whatever the code page.
TEST_F(Win32CatalogTest, TheCatalogOfTheLanguageElseOfItsLanguageAloneElseEnglish) {
  // The lookup tries the exact name first, then the part before '_', then English. So de_AT falls
  // back to de and fr_CA to fr, but pt_PT gets English because only pt_BR is carried. An empty
  // name or an unknown one also gives English.
  const struct {
    const char* language;
    const char* cancel;
  } cases[] = {
      {"de_DE", "Abbrechen"},
      {"de_AT", "Abbrechen"},
      {"de", "Abbrechen"},
      {"fr_CA", "Annuler"},
      {"es_ES", "Cancelar"},
      {"pt_BR", "Cancelar"},
      {"pt_PT", "Cancel"},
      {"en_US", "Cancel"},
      {"", "Cancel"},
      {"xx", "Cancel"},
      {"ru_RU", "\xD0\x9E\xD1\x82\xD0\xBC\xD0\xB5\xD0\xBD\xD0\xB0"},
      {"ja_JP", "\xE3\x82\xAD\xE3\x83\xA3\xE3\x83\xB3\xE3\x82\xBB\xE3\x83\xAB"},
      {kPseudoLanguage, "[C\xC3\xA1\xC3\xB1\xC3\xA7\xC3\xA9l\xC3\xBD\xC3\xBD]"},
  };
  for (const auto& one : cases)
    EXPECT_EQ(catalogForLanguage(one.language)->tr("Cancel"), one.cancel) << one.language;
}

// Translations come back as UTF-8 bytes. When en_US has no translation, it gives back the key
// itself, including the ellipsis.
TEST_F(Win32CatalogTest, TextsBeyondAsciiAreGivenInUtf8) {
  EXPECT_EQ(catalogForLanguage("en_US")->tr("&File\u2026"), "&File\xE2\x80\xA6");
  EXPECT_EQ(catalogForLanguage("fr_FR")->tr("Button Properties"), "Propri\xC3\xA9t\xC3\xA9s du bouton");
  EXPECT_EQ(catalogForLanguage("de_DE")->tr("&File\u2026"), "&Datei \xE2\x80\xA6");
}

// LANGUAGE, as on Linux, chooses before the user's UI language.
TEST_F(Win32CatalogTest, TheLanguageVariableChoosesFirst) {
  // The first entry of the colon-separated list wins, even with an encoding suffix, so
  // "fr_FR.UTF-8:de" gives French. "qps" selects the pseudo-language. An empty or unset variable
  // falls through to the UI language, which gives English here.
  const struct {
    const wchar_t* variable;
    const char* cancel;
  } cases[] = {{L"de", "Abbrechen"},
               {L"fr_FR.UTF-8:de", "Annuler"},
               {L"qps", "[C\xC3\xA1\xC3\xB1\xC3\xA7\xC3\xA9l\xC3\xBD\xC3\xBD]"},
               {L"", "Cancel"},
               {nullptr, "Cancel"}};
  for (const auto& one : cases) {
    ::SetEnvironmentVariableW(L"LANGUAGE", one.variable);
    EXPECT_EQ(userCatalog()->tr("Cancel"), one.cancel) << (one.variable ? "set" : "unset");
  }
  ::SetEnvironmentVariableW(L"LANGUAGE", nullptr);
}

// What quillbay.exe says of its program folder at start, in the
// pseudo-language: each sentence from the catalog, the folders in it as
// they are.
TEST_F(Win32CatalogTest, TheProgramFoldersSentencesComeThroughTheCatalog) {
  test::TempFolder temp;
  const auto pseudo = catalogForLanguage(kPseudoLanguage);
  const std::string appData = temp.path() + "\\AppData";
  // With no AppData folder supplied, the choice is a refusal that must name "%APPDATA%".
  const WindowsFolderChoice nowhere =
      chooseWindowsProgramFolder({std::nullopt, std::nullopt, temp.path(), std::nullopt, "U+041Fx"}, *pseudo);
  // With an AppData folder supplied, the choice is a notice that names the Quillbay folder inside
  // it.
  const WindowsFolderChoice elsewhere =
      chooseWindowsProgramFolder({std::nullopt, std::nullopt, temp.path(), appData, "U+041Fx"}, *pseudo);
  // A relative "mine" with an empty third field gives a refusal that must quote the name with a
  // space on each side.
  const WindowsFolderChoice relative =
      chooseWindowsProgramFolder({std::string("mine"), std::nullopt, "", appData, "U+041Fx"}, *pseudo);
  const struct {
    std::string said;
    std::vector<std::string> names;
  } cases[] = {{nowhere.refusal, {"U+041Fx", "%APPDATA%"}},
               {elsewhere.notice, {"U+041Fx", appData + "\\Quillbay"}},
               {relative.refusal, {" mine "}}};
  // The brackets show that each sentence went through the pseudo catalog. The names must still
  // appear inside the sentence unchanged.
  for (const auto& one : cases) {
    ASSERT_FALSE(one.said.empty());
    EXPECT_EQ(one.said.front(), '[') << one.said;
    EXPECT_EQ(one.said.back(), ']') << one.said;
    for (const std::string& name : one.names) EXPECT_NE(one.said.find(name), std::string::npos) << one.said;
  }
}

// Why the host did not start something or refused a shortcut, in the
// pseudo-language.
TEST_F(Win32CatalogTest, TheHostsOwnReasonsComeThroughTheCatalog) {
  test::TempFolder temp;
  // The file has the shortcut extension but holds plain text, so reading it must fail with a
  // fault.
  temp.write("broken.lnk", "no shortcut");
  const auto pseudo = catalogForLanguage(kPseudoLanguage);
  Win32Shell shell({}, *pseudo);
  Win32ShortcutReader shortcuts(*pseudo);
  // An empty command, an empty document and a .desktop entry each make the shell fail, and the
  // broken file makes the reader fail. Each of these four reasons must come back bracketed by the
  // pseudo catalog.
  for (const std::string& reason :
       {shell.startProcess("", SW_SHOWNORMAL).reason, shell.openDocument("").reason,
        shell.startEntry("notes.desktop", "").reason, shortcuts.read(temp.path() + "\\broken.lnk").fault}) {
    ASSERT_FALSE(reason.empty());
    EXPECT_EQ(reason.front(), '[') << reason;
    EXPECT_EQ(reason.back(), ']') << reason;
  }
}

} // namespace
} // namespace qb
