#pragma once
// The font dialog of the bar: a face among the fonts that can write Latin
// text, a size inside the request's limits, bold and italic, and a sample of
// the choice. A size typed outside the limits is refused when OK is pressed,
// with the dialog's own message, and the dialog stays open.

#include <QDialog>
#include <optional>

#include "platform/services.h"

class QCheckBox;
class QComboBox;
class QFontComboBox;
class QLabel;

namespace qb {

class FontChooser final : public QDialog {
public:
  FontChooser(const FontRequest& request, QWidget* parent);

  // What the dialog shows now.
  FontChoice choice() const;

  QFontComboBox& faces() const { return *faces_; }
  // The size, typed or picked from the sizes inside the limits.
  QComboBox& size() const { return *size_; }
  QCheckBox& bold() const { return *bold_; }
  QCheckBox& italic() const { return *italic_; }
  QLabel& sample() const { return *sample_; }

  // Refuses a size outside the limits, saying so; else closes.
  void accept() override;

private:
  void showSample();
  // The size as typed; nothing when it is no number.
  std::optional<double> typedSize() const;

  int smallest_;
  int largest_;
  double preset_;
  QFontComboBox* faces_;
  QComboBox* size_;
  QCheckBox* bold_;
  QCheckBox* italic_;
  QLabel* sample_;
};

} // namespace qb
