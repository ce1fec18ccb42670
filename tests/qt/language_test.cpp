// The bar's real windows in the pseudo-language: every text they show went
// through the catalog (it shows bracketed), the user's own names excepted,
// and each is drawn within its control, a third longer than its English.

#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "bar_in_language.h"
#include "platform/message_catalog.h"

namespace qb {
namespace {

using testing::BarInLanguage;

class PseudoLanguageBar : public BarInLanguage {
protected:
  PseudoLanguageBar() : BarInLanguage(kPseudoLanguage) {}
};

// The languages the bar ships in (Japanese with fonts-noto-cjk, which
// tools/install-deps.sh installs).
class TranslatedBar : public BarInLanguage, public ::testing::WithParamInterface<const char*> {
protected:
  TranslatedBar() : BarInLanguage(GetParam()) {}
};

TEST_F(PseudoLanguageBar, EveryTextOfTheBarItsPanelAndItsHelpPassesTheCatalog) {
  showEveryWindow(
      [&](const char* what) { EXPECT_EQ(textsOutsideTheCatalog(), std::vector<std::string>()) << what; });
}

TEST_F(PseudoLanguageBar, EveryTextOfTheBarItsPanelAndItsHelpIsDrawnWithinItsControl) {
  showEveryWindow(
      [&](const char* what) { EXPECT_EQ(textsNotFitting(), std::vector<std::string>()) << what; });
}

TEST_P(TranslatedBar, EveryTextOfTheBarItsPanelAndItsHelpIsDrawnWithinItsControl) {
  showEveryWindow(
      [&](const char* what) { EXPECT_EQ(textsNotFitting(), std::vector<std::string>()) << what; });
}

// The tour's notes grow to hold a longer text: none is cut short.
TEST_F(PseudoLanguageBar, TheTourShowsEveryNoteWhole) {
  showEveryWindow([&](const char* what) {
    if (std::string(what) == "the tour") {
      EXPECT_EQ(textsCutShortIn(module->tour()), std::vector<std::string>());
    }
  });
}

TEST_P(TranslatedBar, TheTourShowsEveryNoteWhole) {
  showEveryWindow([&](const char* what) {
    if (std::string(what) == "the tour") {
      EXPECT_EQ(textsCutShortIn(module->tour()), std::vector<std::string>());
    }
  });
}

INSTANTIATE_TEST_SUITE_P(Languages, TranslatedBar, ::testing::Values("de", "fr", "es", "pt_BR", "ru", "ja"));

} // namespace
} // namespace qb
