#pragma once
// Measuring texts as the face draws them.

#include "platform/controls.h"

namespace qb {

// Offered by a face that draws the forms' windows (their WindowPictures);
// the headless face draws nothing and measures nothing.
class TextMeasures {
public:
  virtual ~TextMeasures() = default;
  // How high, in twips, the caption of `label` is drawn in its font, broken
  // between words at `width` twips, each line break of the caption kept.
  virtual double captionHeight(Control& label, double width) = 0;
};

} // namespace qb
