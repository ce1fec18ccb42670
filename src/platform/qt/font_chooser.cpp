/*
 * Builds the bar's font dialog from a FontRequest: the limits are put in order and the preset size
 * is clamped into them. Each change of face, size or style redraws the sample through showSample,
 * which reads choice(), so a size that is no number or lies outside the limits previews at the
 * preset. typedSize parses the edited text. accept keeps the dialog open on such a size, while
 * choice quietly falls back to the preset.
 */
#include "platform/qt/font_chooser.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleValidator>
#include <QFontComboBox>
#include <QFontDatabase>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QVBoxLayout>
#include <algorithm>

#include "platform/qt/units.h"

namespace qb {

namespace {

constexpr int kSampleHeight = 48;

} // namespace

// preset_ is computed from smallest_ and largest_, which the header declares before it. Example:
// limits 72 and 8 give smallest_ 8 and largest_ 72, and a preset of 100 becomes 72.
FontChooser::FontChooser(const FontRequest& request, QWidget* parent)
    : QDialog(parent), smallest_(std::min(request.minSize, request.maxSize)),
      largest_(std::max(request.minSize, request.maxSize)),
      preset_(std::clamp(request.preset.size, static_cast<double>(smallest_), static_cast<double>(largest_))),
      faces_(new QFontComboBox(this)), size_(new QComboBox(this)), bold_(new QCheckBox(tr("&Bold"), this)),
      italic_(new QCheckBox(tr("&Italic"), this)), sample_(new QLabel(QStringLiteral("AaBbYyZz"), this)) {
  setWindowTitle(fromBytes(request.title));

  // Only faces that write Latin text, and only those listed.
  faces_->setWritingSystem(QFontDatabase::Latin);
  faces_->setEditable(false);
  const QString preset = fromBytes(request.preset.name);
  faces_->setCurrentFont(QFont(preset.isEmpty() ? QApplication::font().family() : preset));

  // Any number may be typed: one outside the limits is refused on OK.
  size_->setEditable(true);
  size_->setInsertPolicy(QComboBox::NoInsert);
  // One item for each whole point: limits 8 to 12 list 8, 9, 10, 11 and 12. Fractional sizes can
  // only be typed.
  for (int points = smallest_; points <= largest_; ++points) size_->addItem(QString::number(points));
  // The validator lets 0 to 9999 with one decimal through, wider than the limits, so the range is
  // checked only in accept and choice.
  auto* numbers = new QDoubleValidator(0, 9999, 1, size_);
  numbers->setNotation(QDoubleValidator::StandardNotation);
  size_->setValidator(numbers);
  size_->setCurrentText(QString::number(preset_));

  bold_->setChecked(request.preset.bold);
  italic_->setChecked(request.preset.italic);

  sample_->setFrameShape(QFrame::StyledPanel);
  sample_->setAlignment(Qt::AlignCenter);
  sample_->setMinimumHeight(kSampleHeight);

  auto* style = new QHBoxLayout;
  style->addWidget(bold_);
  style->addWidget(italic_);
  style->addStretch();
  auto* fields = new QFormLayout;
  fields->addRow(tr("&Font:"), faces_);
  fields->addRow(tr("&Size (%1 to %2 points):").arg(smallest_).arg(largest_), size_);
  fields->addRow(tr("Style:"), style);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(fields);
  layout->addWidget(sample_);
  layout->addWidget(buttons);

  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  connect(faces_, &QFontComboBox::currentFontChanged, this, [this] { showSample(); });
  connect(size_, &QComboBox::currentTextChanged, this, [this] { showSample(); });
  connect(bold_, &QCheckBox::toggled, this, [this] { showSample(); });
  connect(italic_, &QCheckBox::toggled, this, [this] { showSample(); });
  // The signals are connected after the fields got their first values, so the first sample is
  // drawn here.
  showSample();
}

FontChoice FontChooser::choice() const {
  FontChoice choice;
  choice.name = toBytes(faces_->currentFont().family());
  // Only a size inside the limits leaves the dialog; the preset stands for any other.
  const std::optional<double> typed = typedSize();
  choice.size = typed && *typed >= smallest_ && *typed <= largest_ ? *typed : preset_;
  choice.bold = bold_->isChecked();
  choice.italic = italic_->isChecked();
  return choice;
}

std::optional<double> FontChooser::typedSize() const {
  bool number = false;
  // Parsed with the dialog's locale, so its own decimal separator is accepted, and surrounding
  // spaces are trimmed first.
  const double typed = locale().toDouble(size_->currentText().trimmed(), &number);
  if (!number) return std::nullopt;
  return typed;
}

void FontChooser::accept() {
  const std::optional<double> typed = typedSize();
  // Example: with limits 8 to 72, typing 80, 72.5 or an empty field shows the warning.
  if (!typed || *typed < smallest_ || *typed > largest_) {
    QMessageBox::warning(this, windowTitle(),
                         tr("Size must be between %1 and %2 points.").arg(smallest_).arg(largest_));
    size_->setFocus();
    // Selected so the next keystrokes replace the refused size.
    size_->lineEdit()->selectAll();
    return;
  }
  QDialog::accept();
}

void FontChooser::showSample() {
  QFont font = faces_->currentFont();
  // An empty or half-typed size previews at the preset, as choice() gives it then.
  font.setPointSizeF(choice().size);
  font.setBold(bold_->isChecked());
  font.setItalic(italic_->isChecked());
  sample_->setFont(font);
}

} // namespace qb
