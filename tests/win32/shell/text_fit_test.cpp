// Fitting a caption into a control sized for a shorter text: measured as
// the system draws it, each case's result fits its place without clipping a
// letter, and is the first of: as given, wrapped, smaller, cut short.

#include <windows.h>

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "platform/win32/text.h"
#include "platform/win32/text_fit.h"

namespace qb {
namespace {

// The system's message font at each height, on the screen's DC.
class Measuring {
public:
  // Uses the screen's DC, released in the destructor, with the system's message font as the
  // template that each height copies.
  Measuring() : dc_(::GetDC(nullptr)) {
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof metrics;
    ::SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0);
    like_ = metrics.lfMessageFont;
  }
  ~Measuring() {
    // The cached fonts are deleted before the DC is released; `drawn` and `fits` put the DC's
    // previous font back, so none of these is still selected.
    for (const auto& [pixels, font] : fonts_) ::DeleteObject(font);
    ::ReleaseDC(nullptr, dc_);
  }
  // Not copyable, as a copy would release the DC and delete the fonts a second time.
  Measuring(const Measuring&) = delete;
  Measuring& operator=(const Measuring&) = delete;

  HDC dc() const { return dc_; }
  int dpi() const { return ::GetDeviceCaps(dc_, LOGPIXELSY); }
  HFONT font(int pixels) {
    // `operator[]` inserts a null handle on first use. The reference lets a newly created font be
    // stored in the map, so each height is created once and the same handle is returned every time
    // after.
    HFONT& font = fonts_[pixels];
    if (!font) {
      LOGFONTW sized = like_;
      // A negative height asks for that character height in pixels rather than a cell height.
      sized.lfHeight = -pixels;
      font = ::CreateFontIndirectW(&sized);
    }
    return font;
  }
  FontOfPixels fonts() {
    // The callback holds `this`, so it must not outlive the Measuring object.
    return [this](int pixels) { return font(pixels); };
  }
  // The text's width on one line at `pixels`, access keys as DrawTextW
  // takes them, and the height of a line.
  SIZE drawn(const std::wstring& text, int pixels) {
    // The previous font is selected back afterwards, so the DC never keeps a cached font selected.
    const HGDIOBJ before = ::SelectObject(dc_, font(pixels));
    // With DT_CALCRECT nothing is drawn. From an empty rectangle, DrawTextW sets `right` to the
    // line's width and `bottom` to the line's height.
    RECT rect{0, 0, 0, 0};
    ::DrawTextW(dc_, text.c_str(), -1, &rect, DT_CALCRECT | DT_SINGLELINE);
    ::SelectObject(dc_, before);
    return SIZE{rect.right, rect.bottom};
  }
  bool fits(const CaptionFit& fit, UINT flags, SIZE area) {
    const HGDIOBJ before = ::SelectObject(dc_, font(fit.pixels));
    const bool within = textFits(dc_, fit.shown, flags, area);
    ::SelectObject(dc_, before);
    return within;
  }

private:
  HDC dc_;
  LOGFONTW like_{};
  std::map<int, HFONT> fonts_;
};

// From 20 pixels the smallest fitted size is 16, as the readable-size test checks.
constexpr int kPixels = 20;
constexpr UINT kWrapping = DT_LEFT | DT_WORDBREAK;

TEST(TextFit, ACaptionTooLongForItsPlaceIsFittedThereWithoutClippingALetter) {
  Measuring measuring;
  const std::wstring caption = L"[Séárçh ïñ àll ýòùr prògràms:]";
  const SIZE whole = measuring.drawn(caption, kPixels);
  const SIZE smaller = measuring.drawn(caption, kPixels - 2);
  const std::wstring longestWord = L"prògràms:]";
  // Two thirds of the longest word's width holds that word on no line, so neither wrapping nor the
  // smallest font avoids cutting.
  const LONG wordWidth = measuring.drawn(longestWord, kPixels).cx;
  enum class Expect { AsGiven, Wrapped, Smaller, Cut };
  // Widths near `smaller.cx + 1` fit the font 2 pixels smaller but not the full one. Room for
  // several lines lets wrapping be tried before shrinking.
  const struct {
    const char* what;
    SIZE area;
    UINT flags;
    Expect expect;
  } cases[] = {
      {"room for it on one line", {whole.cx + 4, whole.cy}, kWrapping, Expect::AsGiven},
      {"one line however low", {whole.cx, whole.cy / 2}, kWrapping, Expect::AsGiven},
      // Broken between words before it is made smaller.
      {"room for more lines", {whole.cx * 2 / 3, whole.cy * 4}, kWrapping, Expect::Wrapped},
      {"one line, a little too narrow", {smaller.cx + 1, whole.cy}, kWrapping, Expect::Smaller},
      {"one line that never wraps",
       {smaller.cx + 1, whole.cy * 4},
       DT_CENTER | DT_SINGLELINE,
       Expect::Smaller},
      {"far too narrow", {whole.cx / 2, whole.cy}, kWrapping, Expect::Cut},
      {"a word wider than the place", {wordWidth * 2 / 3, whole.cy * 8}, kWrapping, Expect::Cut},
  };
  for (const auto& c : cases) {
    const CaptionFit fit =
        fitCaption(measuring.dc(), caption, kPixels, measuring.dpi(), c.area, c.flags, measuring.fonts());
    EXPECT_TRUE(measuring.fits(fit, c.flags, c.area)) << c.what;
    // No result goes below the readable floor, cut or not.
    EXPECT_GE(fit.pixels, smallestFittedPixels(kPixels, measuring.dpi())) << c.what;
    EXPECT_EQ(fit.shortened, c.expect == Expect::Cut) << c.what;
    if (c.expect == Expect::Cut) {
      EXPECT_NE(fit.shown.find(L'\u2026'), std::wstring::npos) << c.what;
      EXPECT_EQ(fit.pixels, smallestFittedPixels(kPixels, measuring.dpi())) << c.what;
      continue;
    }
    // Every uncut result keeps the text unchanged; only its size may differ.
    EXPECT_EQ(fit.shown, caption) << c.what;
    // The size stays at 20 pixels exactly in the cases not expected to shrink.
    EXPECT_EQ(fit.pixels == kPixels, c.expect != Expect::Smaller) << c.what;
    if (c.expect == Expect::Wrapped) {
      // DT_CALCRECT with word breaks grows `bottom` from 0 to the wrapped height. More than one
      // line's height shows that the caption really broke.
      RECT lines{0, 0, c.area.cx, 0};
      const HGDIOBJ before = ::SelectObject(measuring.dc(), measuring.font(fit.pixels));
      ::DrawTextW(measuring.dc(), caption.c_str(), -1, &lines, DT_CALCRECT | c.flags);
      ::SelectObject(measuring.dc(), before);
      EXPECT_GT(lines.bottom, whole.cy) << c.what;
    }
  }
}

TEST(TextFit, ACaptionCutShortShowsEveryAmpersandAsItself) {
  Measuring measuring;
  // To DrawTextW, "&&" is a drawn ampersand and "&l" marks "l" as an access key.
  const std::wstring caption = L"Tom && Jerry's &long story";
  const SIZE whole = measuring.drawn(caption, kPixels);
  // Half the width at one line's height forces a cut.
  const SIZE area{whole.cx / 2, whole.cy};
  const CaptionFit fit =
      fitCaption(measuring.dc(), caption, kPixels, measuring.dpi(), area, kWrapping, measuring.fonts());
  ASSERT_TRUE(fit.shortened);
  // "Tom & Jerry's…" as drawn: its one "&" doubled, no access key marked.
  EXPECT_EQ(fit.shown.rfind(L"Tom && Jerry", 0), 0u) << narrow(fit.shown);
  // `withoutAccessKeys` turns each "&&" into "&", so an "&&" left over would mean the ampersand
  // was doubled twice.
  EXPECT_EQ(withoutAccessKeys(fit.shown).find(L"&&"), std::wstring::npos);
  EXPECT_TRUE(measuring.fits(fit, kWrapping, area));
  // Drawn without access keys, a caption's "&" is a letter like the others.
  const CaptionFit plain = fitCaption(measuring.dc(), L"Tom & Jerry's long story", kPixels, measuring.dpi(),
                                      area, kWrapping | DT_NOPREFIX, measuring.fonts());
  ASSERT_TRUE(plain.shortened);
  EXPECT_EQ(plain.shown.rfind(L"Tom & Jerry", 0), 0u);
  // "&S" loses its marker, "&&" becomes "&", and the trailing lone "&" is dropped.
  EXPECT_EQ(withoutAccessKeys(L"&Search && find&"), L"Search & find");
}

TEST(TextFit, ASmallFontIsNotMadeSmallerThanCanBeRead) {
  Measuring measuring;
  const int dpi = measuring.dpi();
  // The size of 6 points at this DPI, rounded up; at 96 DPI, (576 + 71) / 72 = 8 pixels.
  const int readable = (6 * dpi + 71) / 72;
  EXPECT_EQ(smallestFittedPixels(20, dpi), 16);
  EXPECT_EQ(smallestFittedPixels(readable + 1, dpi), readable);
  // A font already below the floor is left at its own size, not raised.
  EXPECT_EQ(smallestFittedPixels(readable - 1, dpi), readable - 1);
  const std::wstring caption = L"Smallest readable";
  const SIZE whole = measuring.drawn(caption, readable);
  // At the readable size the font cannot shrink, so half the width can only be met by cutting.
  const CaptionFit fit = fitCaption(measuring.dc(), caption, readable, dpi, SIZE{whole.cx / 2, whole.cy},
                                    kWrapping, measuring.fonts());
  EXPECT_EQ(fit.pixels, readable);
  EXPECT_TRUE(fit.shortened);
}

} // namespace
} // namespace qb
