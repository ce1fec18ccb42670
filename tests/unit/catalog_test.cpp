// The catalogs of the bar's texts: reading compiled catalogs, the
// pseudo-language, and every shipped catalog keeping what the code needs of
// a translation (its arguments, its accelerator, the blanks and line breaks
// at its ends, where the code joins it to other text).

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "bar/section_name.h"
#include "platform/message_catalog.h"
#include "platform/values.h"

namespace qb {
namespace {

// A compiled catalog of `entries` (header first, as msgfmt writes it), in
// little- or big-endian byte order.
std::string moFile(const std::vector<std::pair<std::string, std::string>>& entries, bool bigEndian) {
  const auto word = [bigEndian](std::uint32_t value) {
    std::string bytes(4, '\0');
    for (int i = 0; i < 4; ++i) {
      const int shift = bigEndian ? 24 - 8 * i : 8 * i;
      bytes[static_cast<std::size_t>(i)] = static_cast<char>((value >> shift) & 0xff);
    }
    return bytes;
  };
  const auto count = static_cast<std::uint32_t>(entries.size());
  const std::uint32_t originals = 28;
  const std::uint32_t translations = originals + 8 * count;
  std::uint32_t at = translations + 8 * count;
  std::string tables, strings;
  for (bool translated : {false, true}) {
    for (const auto& [english, shown] : entries) {
      const std::string& text = translated ? shown : english;
      tables += word(static_cast<std::uint32_t>(text.size())) + word(at);
      strings += text + '\0';
      at += static_cast<std::uint32_t>(text.size() + 1);
    }
  }
  return word(0x950412de) + word(0) + word(count) + word(originals) + word(translations) + word(0) + word(0) +
         tables + strings;
}

std::string readFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << file.rdbuf();
  return bytes.str();
}

TEST(MessageCatalog, ReadsCatalogsOfEitherByteOrder) {
  for (bool bigEndian : {false, true}) {
    const auto catalog = MessageCatalog::fromMo(moFile(
        {{"", "Content-Type: text/plain; charset=UTF-8\n"}, {"Options", "Einstellungen"}, {"Eject", ""}},
        bigEndian));
    ASSERT_TRUE(catalog) << bigEndian;
    EXPECT_EQ(catalog->tr("Options"), "Einstellungen");
    // Untranslated and unknown texts, and the header, stay English.
    EXPECT_EQ(catalog->find("Eject"), std::nullopt);
    EXPECT_EQ(catalog->find("Help"), std::nullopt);
    EXPECT_EQ(catalog->find(""), std::nullopt);
  }
}

// A translation puts the arguments of a message where its language has
// them: the default name of a section, and a message with two.
TEST(MessageCatalog, ATranslationPutsTheArgumentsInItsOwnOrder) {
  const auto catalog = MessageCatalog::fromMo(
      moFile({{"Section %s", "%s. Abschnitt"},
              {"The drive %1$s: could not be ejected: %2$s", "%2$s: Laufwerk %1$s nicht ausgeworfen"}},
             false));
  ASSERT_TRUE(catalog);
  EXPECT_EQ(defaultSectionName(*catalog, 2), "2. Abschnitt");
  EXPECT_EQ(withArguments(catalog->tr("The drive %1$s: could not be ejected: %2$s"), {"E", "busy"}),
            "busy: Laufwerk E nicht ausgeworfen");
}

TEST(MessageCatalog, RefusesBrokenFilesWhole) {
  const std::string good = moFile({{"Options", "Einstellungen"}, {"Help", "Hilfe"}}, false);
  std::string offsetPastEnd = good;
  offsetPastEnd[28 + 8 * 2 + 4] = '\x7f'; // the first translation's offset
  for (const std::string& broken : {std::string(), std::string("not a catalog at all"), good.substr(0, 20),
                                    good.substr(0, good.size() - 3), offsetPastEnd}) {
    EXPECT_FALSE(MessageCatalog::fromMo(broken)) << broken.size();
  }
}

TEST(PseudoCatalog, BracketsAndLengthensEveryTextKeepingItsMarks) {
  struct Case {
    std::string english, shown;
  };
  for (const Case& c : std::vector<Case>{
           {"Options", "[Öptíöñsýýý]"},
           {"&Add", "[&Åddýý]"},
           {"&Size (%1 to %2 points):", "[&Sízé (%1 tö %2 pöíñts):ýýýýýýýý]"},
           {"Quit\n", "[Qüít\nýý]"},
           {"%2$s of %1$s", "[%2$s öf %1$sýý]"},
           // A long text's padding wraps: words of ten letters.
           {"Click anywhere in the window area.", "[Clíçk áñywhéré íñ thé wíñdöw áréá.ýýýýýýýýýý ýý]"},
       }) {
    EXPECT_EQ(PseudoCatalog().tr(c.english), c.shown) << c.english;
  }
}

TEST(PseudoCatalog, FirstLanguageOfAList) {
  EXPECT_EQ(firstLanguage("qps"), "qps");
  EXPECT_EQ(firstLanguage("pt_BR:pt:en"), "pt_BR");
  EXPECT_EQ(firstLanguage("ru_RU.UTF-8"), "ru_RU");
  EXPECT_EQ(firstLanguage("sr@latin"), "sr");
}

// What a translation must keep of its English text.
struct Marks {
  std::multiset<std::string> arguments;
  int accelerators = 0;
  std::string leading, trailing;
};

Marks marksOf(const std::string& text) {
  Marks marks;
  // "%2$s" is the second "%s", put where the language has it.
  static const std::regex argument("%[0-9]+\\$([sd])|%[0-9sd]");
  for (auto it = std::sregex_iterator(text.begin(), text.end(), argument); it != std::sregex_iterator(); ++it)
    marks.arguments.insert((*it)[1].matched ? "%" + (*it)[1].str() : it->str());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '&') continue;
    if (i + 1 < text.size() && text[i + 1] == '&') {
      ++i; // "&&" shows one "&"
      continue;
    }
    ++marks.accelerators;
  }
  const std::size_t first = text.find_first_not_of(" \n");
  const std::size_t last = text.find_last_not_of(" \n");
  marks.leading = text.substr(0, first == std::string::npos ? text.size() : first);
  marks.trailing = last == std::string::npos ? "" : text.substr(last + 1);
  return marks;
}

TEST(ShippedCatalogs, KeepArgumentsAcceleratorsAndEnds) {
  std::stringstream languages(QUILLBAY_LANGUAGES);
  std::string language;
  int checked = 0;
  while (std::getline(languages, language, ',')) {
    const std::string path =
        std::string(QUILLBAY_BUILD_LOCALE_DIR) + "/" + language + "/LC_MESSAGES/quillbay.mo";
    const auto catalog = MessageCatalog::fromMo(readFile(path));
    ASSERT_TRUE(catalog) << path;
    EXPECT_FALSE(catalog->translations().empty()) << language;
    for (const auto& [english, shown] : catalog->translations()) {
      const Marks want = marksOf(english);
      const Marks got = marksOf(shown);
      EXPECT_EQ(got.arguments, want.arguments) << language << ": " << english;
      EXPECT_EQ(got.accelerators, want.accelerators) << language << ": " << english;
      EXPECT_EQ(got.leading, want.leading) << language << ": " << english;
      EXPECT_EQ(got.trailing, want.trailing) << language << ": " << english;
      ++checked;
    }
  }
  EXPECT_GT(checked, 0);
}

} // namespace
} // namespace qb
