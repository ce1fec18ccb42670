// The bar's real windows in the pseudo-language and in German: every
// caption, measured in the font its control really draws it in, fits where
// it is drawn; one cut short shows whole as its tooltip.

#include <windows.h>

#include <string>
#include <vector>

#include "platform/win32/text.h"
#include "win32/face/bar_in_language.h"

namespace qb::test {
namespace {

class PseudoLanguageCaptions : public BarInLanguage {
protected:
  PseudoLanguageCaptions() : BarInLanguage(catalogFor(kPseudoLanguage)) {}
};

TEST_F(PseudoLanguageCaptions, EveryCaptionFitsItsControlInTheFontItIsDrawnIn) {
  const std::vector<std::string> none;
  int cut = 0;
  showEveryWindow([&](const char* what) {
    EXPECT_EQ(captionsNotFitting(), none) << what;
    if (std::string(what) == "an empty section's hint") {
      EXPECT_EQ(quietLabels().size(), 1u);
    }
    // A caption cut short shows whole as its control's tooltip, before the
    // control's own tip.
    for (const auto& [control, drawn] : shownCaptions()) {
      if (!drawn.shortened) continue;
      ++cut;
      const std::wstring whole = withoutAccessKeys(widen(control->Caption()));
      EXPECT_EQ(tipOver(face->windowOf(*control)).rfind(whole, 0), 0u) << control->name();
    }
  });
  // The pseudo-language runs a third longer than English: some caption did
  // not fit even wrapped and smaller.
  EXPECT_GT(cut, 0);
}

class GermanCaptions : public BarInLanguage {
protected:
  GermanCaptions() : BarInLanguage(catalogFor("de_DE")) {}
};

TEST_F(GermanCaptions, EveryCaptionFitsItsControlInTheFontItIsDrawnIn) {
  const std::vector<std::string> none;
  showEveryWindow([&](const char* what) { EXPECT_EQ(captionsNotFitting(), none) << what; });
}

} // namespace
} // namespace qb::test
