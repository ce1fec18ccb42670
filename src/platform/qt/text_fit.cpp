#include "platform/qt/text_fit.h"

#include <QHelpEvent>
#include <QPainter>
#include <QStyleOptionButton>
#include <QTextLayout>
#include <QToolTip>
#include <algorithm>
#include <type_traits>

#include "platform/qt/units.h"

namespace qb {

namespace {

// The smallest fitted font keeps this share of the control's own.
constexpr double kSmallestShare = 0.8;
// Below these sizes a text is no longer readable; a font already smaller
// keeps its size.
constexpr double kReadablePoints = 6;
constexpr int kReadablePixels = 8;
constexpr double kStepPoints = 0.5;

// A line or more always has room: a control lower than one line of its font
// shows it centred on that line, as made.
int roomForLines(const QFontMetrics& metrics, int height) {
  return std::max(1, (height + metrics.leading()) / std::max(1, metrics.lineSpacing()));
}

bool linesFit(const QStringList& lines, const QFont& font, QSize area) {
  const QFontMetrics metrics(font);
  if (lines.size() > roomForLines(metrics, area.height())) return false;
  return std::all_of(lines.begin(), lines.end(),
                     [&](const QString& line) { return metrics.horizontalAdvance(line) <= area.width(); });
}

QFont sized(QFont font, double size, bool inPixels) {
  if (inPixels)
    font.setPixelSize(static_cast<int>(size));
  else
    font.setPointSizeF(size);
  return font;
}

// Where the widget's own tooltip comes after the whole text.
QString wholeTextTip(const QString& whole, const QString& ownTip) {
  if (ownTip.isEmpty() || ownTip == whole) return whole;
  return whole + QLatin1Char('\n') + ownTip;
}

} // namespace

QStringList wrappedLines(const QString& text, const QFont& font, int width) {
  QStringList lines;
  for (const QString& paragraph : text.split(QLatin1Char('\n'))) {
    QTextLayout layout(paragraph, font);
    QTextOption wrapping;
    wrapping.setWrapMode(QTextOption::WordWrap);
    layout.setTextOption(wrapping);
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
      line.setLineWidth(width);
      lines += paragraph.mid(line.textStart(), line.textLength()).trimmed();
    }
    layout.endLayout();
    if (paragraph.isEmpty()) lines += QString();
  }
  return lines;
}

TextFit fitText(const QString& text, const QFont& font, QSize area) {
  if (text.trimmed().isEmpty()) return TextFit{font, {}, false};
  const bool inPixels = font.pointSizeF() <= 0;
  const double size = inPixels ? font.pixelSize() : font.pointSizeF();
  const double readable = inPixels ? kReadablePixels : kReadablePoints;
  const double step = inPixels ? 1 : kStepPoints;
  const double smallest = std::min(size, std::max(size * kSmallestShare, readable));
  for (double points = size;; points = std::max(smallest, points - step)) {
    const QFont tried = sized(font, points, inPixels);
    QStringList lines = wrappedLines(text, tried, area.width());
    if (linesFit(lines, tried, area)) return TextFit{tried, std::move(lines), false};
    if (points <= smallest) break;
  }
  // At the smallest size: the lines there is room for, the last one ending
  // the text, and any line still too wide, cut short with "…".
  const QFont floor = sized(font, smallest, inPixels);
  const QFontMetrics metrics(floor);
  const QStringList wrapped = wrappedLines(text, floor, area.width());
  const auto room = static_cast<qsizetype>(roomForLines(metrics, area.height()));
  QStringList cut;
  for (qsizetype i = 0; i < std::min(room, wrapped.size()); ++i) {
    const bool lastOfMore = i + 1 == room && wrapped.size() > room;
    const QString line = lastOfMore
                             ? QStringList(wrapped.mid(i)).join(QLatin1Char(' ')).simplified() + QChar(0x2026)
                             : wrapped[i];
    cut += metrics.elidedText(line, Qt::ElideRight, std::max(area.width(), 0));
  }
  return TextFit{floor, cut, true};
}

bool FitsText::showWholeText(QWidget& widget, QEvent& event, const QString& whole) const {
  if (event.type() != QEvent::ToolTip || !shownText().shortened) return false;
  QToolTip::showText(static_cast<QHelpEvent&>(event).globalPos(), wholeTextTip(whole, widget.toolTip()),
                     &widget);
  return true;
}

TextFit CaptionLabel::shownText() const {
  return fitText(text(), font(), contentsRect().size());
}

bool CaptionLabel::event(QEvent* event) {
  return showWholeText(*this, *event, text()) || QLabel::event(event);
}

void CaptionLabel::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const TextFit fit = shownText();
  painter.setFont(fit.font);
  style()->drawItemText(&painter, contentsRect(), static_cast<int>(alignment()), palette(), isEnabled(),
                        fit.lines.join(QLatin1Char('\n')), foregroundRole());
}

namespace {

template <class Button> constexpr bool kIsCheckBox = std::is_same_v<Button, QCheckBox>;

// The style's place for the caption beside the mark.
template <class Button> QRect captionPlace(const Button& button, const QStyleOptionButton& option) {
  return button.style()->subElementRect(
      kIsCheckBox<Button> ? QStyle::SE_CheckBoxContents : QStyle::SE_RadioButtonContents, &option, &button);
}

} // namespace

template <class Button> QRect CaptionButton<Button>::textArea() const {
  QStyleOptionButton option;
  this->initStyleOption(&option);
  return captionPlace(*this, option);
}

template <class Button> TextFit CaptionButton<Button>::shownText() const {
  return fitText(withoutAccessKeys(this->text()), this->font(), textArea().size());
}

template <class Button> bool CaptionButton<Button>::event(QEvent* event) {
  return showWholeText(*this, *event, withoutAccessKeys(this->text())) || Button::event(event);
}

template <class Button> void CaptionButton<Button>::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  QStyleOptionButton option;
  this->initStyleOption(&option);
  const TextFit fit = shownText();
  // The caption as given keeps its access key marked while it is drawn as it
  // stands; lines made from it show every "&" as itself.
  if (fit.shortened || fit.lines.size() > 1)
    option.text = fit.lines.join(QLatin1Char('\n')).replace(QLatin1Char('&'), QStringLiteral("&&"));
  painter.setFont(fit.font);
  option.fontMetrics = QFontMetrics(fit.font);
  this->style()->drawControl(kIsCheckBox<Button> ? QStyle::CE_CheckBox : QStyle::CE_RadioButton, &option,
                             &painter, this);
}

template class CaptionButton<QCheckBox>;
template class CaptionButton<QRadioButton>;

} // namespace qb
