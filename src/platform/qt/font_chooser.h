#pragma once
// The font dialog of the bar: a face among the fonts that can write Latin
// text, a size held inside the request's limits, bold and italic, and a
// sample of the choice.

#include <QDialog>

#include "platform/services.h"

class QCheckBox;
class QDoubleSpinBox;
class QFontComboBox;
class QLabel;

namespace qb {

class FontChooser final : public QDialog {
public:
  FontChooser(const FontRequest& request, QWidget* parent);

  // What the dialog shows now.
  FontChoice choice() const;

  QFontComboBox& faces() const { return *faces_; }
  QDoubleSpinBox& size() const { return *size_; }
  QCheckBox& bold() const { return *bold_; }
  QCheckBox& italic() const { return *italic_; }
  QLabel& sample() const { return *sample_; }

  // A size still being typed is taken in, held inside the limits.
  void accept() override;

private:
  void showSample();

  QFontComboBox* faces_;
  QDoubleSpinBox* size_;
  QCheckBox* bold_;
  QCheckBox* italic_;
  QLabel* sample_;
};

} // namespace qb
