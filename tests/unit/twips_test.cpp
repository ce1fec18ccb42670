// Twips to pixels as every face takes them.

#include <gtest/gtest.h>

#include <limits>

#include "platform/twips.h"

namespace qb {
namespace {

// NaN and both infinities must give 0 from twipsToPixels, and a window whose four edges are all
// such values still comes out with right and bottom one past left and top, so it is one pixel wide
// and one pixel high.
TEST(Twips, ValuesThatAreNoNumberComeOutAsNoPixelsAndWindowsKeepOnePixel) {
  for (const double bad : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                           -std::numeric_limits<double>::infinity()}) {
    EXPECT_EQ(twipsToPixels(bad, 15), 0) << bad;
    const PixelEdges window = windowEdges(bad, bad, bad, bad, 15);
    EXPECT_EQ(window.left, 0) << bad;
    EXPECT_EQ(window.top, 0) << bad;
    EXPECT_EQ(window.right, 1) << bad;
    EXPECT_EQ(window.bottom, 1) << bad;
  }
}

} // namespace
} // namespace qb
