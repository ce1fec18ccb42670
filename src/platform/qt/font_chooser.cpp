#include "platform/qt/font_chooser.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFontComboBox>
#include <QFontDatabase>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>
#include <algorithm>

#include "platform/qt/units.h"

namespace qb {

namespace {

constexpr int kSampleHeight = 48;

} // namespace

FontChooser::FontChooser(const FontRequest& request, QWidget* parent)
    : QDialog(parent), faces_(new QFontComboBox(this)), size_(new QDoubleSpinBox(this)),
      bold_(new QCheckBox(tr("&Bold"), this)), italic_(new QCheckBox(tr("&Italic"), this)),
      sample_(new QLabel(QStringLiteral("AaBbYyZz"), this)) {
  setWindowTitle(fromBytes(request.title));

  // Only faces that write Latin text, and only those listed.
  faces_->setWritingSystem(QFontDatabase::Latin);
  faces_->setEditable(false);
  const QString preset = fromBytes(request.preset.name);
  faces_->setCurrentFont(QFont(preset.isEmpty() ? QApplication::font().family() : preset));

  // The spin box refuses sizes beyond the limits as they are typed.
  const int smallest = std::min(request.minSize, request.maxSize);
  const int largest = std::max(request.minSize, request.maxSize);
  size_->setRange(smallest, largest);
  size_->setDecimals(1);
  size_->setSingleStep(0.5);
  size_->setCorrectionMode(QAbstractSpinBox::CorrectToNearestValue);
  size_->setValue(
      std::clamp(request.preset.size, static_cast<double>(smallest), static_cast<double>(largest)));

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
  fields->addRow(tr("&Size (%1 to %2 points):").arg(smallest).arg(largest), size_);
  fields->addRow(tr("Style:"), style);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(fields);
  layout->addWidget(sample_);
  layout->addWidget(buttons);

  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  connect(faces_, &QFontComboBox::currentFontChanged, this, [this] { showSample(); });
  connect(size_, &QDoubleSpinBox::valueChanged, this, [this] { showSample(); });
  connect(bold_, &QCheckBox::toggled, this, [this] { showSample(); });
  connect(italic_, &QCheckBox::toggled, this, [this] { showSample(); });
  showSample();
}

FontChoice FontChooser::choice() const {
  FontChoice choice;
  choice.name = toBytes(faces_->currentFont().family());
  choice.size = size_->value();
  choice.bold = bold_->isChecked();
  choice.italic = italic_->isChecked();
  return choice;
}

void FontChooser::accept() {
  // OK may come while a size is still being typed.
  size_->interpretText();
  QDialog::accept();
}

void FontChooser::showSample() {
  QFont font = faces_->currentFont();
  font.setPointSizeF(size_->value());
  font.setBold(bold_->isChecked());
  font.setItalic(italic_->isChecked());
  sample_->setFont(font);
}

} // namespace qb
