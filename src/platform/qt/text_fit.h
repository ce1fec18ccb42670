#pragma once
// Fitting a text into a control sized for its English: a longer translation
// is drawn in a smaller font down to a floor, then on more lines where the
// control is tall enough, and only then cut short with "…", its whole text
// the control's tooltip. No letter is ever clipped.

#include <QCheckBox>
#include <QEvent>
#include <QFont>
#include <QLabel>
#include <QRadioButton>
#include <QRect>
#include <QString>
#include <QStringList>

namespace qb {

struct TextFit {
  QFont font;
  // The text as drawn, a line each.
  QStringList lines;
  // Cut short with "…": the tooltip shows the whole text.
  bool shortened = false;
};

// The text's lines in `font`, each paragraph broken between words at `width`
// pixels (a word wider than that keeps a line of its own).
QStringList wrappedLines(const QString& text, const QFont& font, int width);

// How `text` (plain, without access keys) is drawn in `area`, starting from
// `font`: the largest size, down to 80% of the font but never below a
// readable size, at which its lines fit, broken between words where the
// area has room for more lines; cut short at the smallest size otherwise.
TextFit fitText(const QString& text, const QFont& font, QSize area);

// A widget that draws its text fitted to its place.
class FitsText {
public:
  virtual ~FitsText() = default;
  // The text as drawn and the font it is drawn in.
  virtual TextFit shownText() const = 0;
  // Where it is drawn.
  virtual QRect textArea() const = 0;

protected:
  // Shows the whole text as the tooltip (before the widget's own one) when
  // the drawn text is cut short; true when it did.
  bool showWholeText(QWidget& widget, QEvent& event, const QString& whole) const;
};

// A label whose text is fitted to its place.
class CaptionLabel : public QLabel, public FitsText {
public:
  explicit CaptionLabel(QWidget* parent) : QLabel(parent) {}
  TextFit shownText() const override;
  QRect textArea() const override { return contentsRect(); }

protected:
  bool event(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
};

// A check box or option button whose caption is fitted to the room beside
// its mark.
template <class Button> class CaptionButton : public Button, public FitsText {
public:
  explicit CaptionButton(QWidget* parent) : Button(parent) {}
  TextFit shownText() const override;
  QRect textArea() const override;

protected:
  bool event(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
};

using CaptionCheckBox = CaptionButton<QCheckBox>;
using CaptionOptionButton = CaptionButton<QRadioButton>;

} // namespace qb
