// The bar's real windows in the pseudo-language and in German: every
// caption, measured in the font its control really draws it in, fits where
// it is drawn; one cut short shows whole as its tooltip.

#include <windows.h>

#include <cmath>
#include <string>
#include <vector>

#include "help/tour.h"
#include "help/tour_notes.h"
#include "platform/win32/text.h"
#include "win32/face/bar_in_language.h"

namespace qb::test {
namespace {

// The tour's shown captions, each with whether it is drawn whole: in its
// control's own font and not cut short. The tour gives each note the room
// the face measures its text to need.
class TourInLanguage : public BarInLanguage {
protected:
  using BarInLanguage::BarInLanguage;

  std::vector<std::string> tourCaptionsNotWhole(int& shown) {
    module->tour().Show();
    pump(300);
    std::vector<std::string> notWhole;
    shown = 0;
    for (const auto& [control, drawn] : shownCaptions()) {
      if (&control->form() != &module->tour()) continue;
      ++shown;
      LOGFONTW font{};
      ::GetObjectW(drawn.font, sizeof font, &font);
      const double ownPixels = control->FontSize() * 1440.0 / face->twipsPerPixel() / 72.0;
      if (drawn.shortened || drawn.text != widen(control->Caption()) ||
          std::abs(font.lfHeight) != static_cast<LONG>(std::floor(ownPixels + 1e-9)))
        notWhole.push_back(control->name() + ": " + narrow(drawn.text) + " at " +
                           std::to_string(std::abs(font.lfHeight)) + " pixels");
    }
    return notWhole;
  }
};

class PseudoLanguageCaptions : public TourInLanguage {
protected:
  PseudoLanguageCaptions() : TourInLanguage(catalogFor(kPseudoLanguage)) {}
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

class GermanCaptions : public TourInLanguage {
protected:
  GermanCaptions() : TourInLanguage(catalogFor("de_DE")) {}
};

TEST_F(GermanCaptions, EveryCaptionFitsItsControlInTheFontItIsDrawnIn) {
  const std::vector<std::string> none;
  showEveryWindow([&](const char* what) { EXPECT_EQ(captionsNotFitting(), none) << what; });
}

TEST_F(PseudoLanguageCaptions, TheToursNotesShowWhole) {
  int shown = 0;
  EXPECT_EQ(tourCaptionsNotWhole(shown), std::vector<std::string>{});
  EXPECT_GT(shown, tour::kNoteCount);
}

TEST_F(GermanCaptions, TheToursNotesShowWhole) {
  int shown = 0;
  EXPECT_EQ(tourCaptionsNotWhole(shown), std::vector<std::string>{});
  EXPECT_GT(shown, tour::kNoteCount);
}

} // namespace
} // namespace qb::test
