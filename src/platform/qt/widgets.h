#pragma once
// The widgets that play the program's controls where Qt has no exact match.

#include <QFont>
#include <QImage>
#include <QPixmap>
#include <QPushButton>
#include <QStringList>
#include <QWidget>
#include <functional>

#include "platform/qt/text_fit.h"

namespace qb {

// A picture made when it is first painted, so that one on a hidden control
// costs nothing: its image, drawn at `scale` device-independent pixels per
// image pixel.
class PaintedPicture {
public:
  PaintedPicture() = default;
  PaintedPicture(std::function<QImage()> image, double scale) : image_(std::move(image)), scale_(scale) {}

  // Null when the image is.
  const QPixmap& pixmap();
  QSize size();

private:
  void make();

  std::function<QImage()> image_;
  double scale_ = 1;
  QPixmap pixmap_;
  QSize size_;
};

// A form's window. A window whose form moves the focus itself (it hears
// every key first) keeps the focus on a control the program hides instead
// of passing it along the controls: the program moves it next, straight to
// where the user lands, and a screen reader hears that one change only.
class FormWindow : public QWidget {
public:
  explicit FormWindow(bool formMovesFocus) : formMovesFocus_(formMovesFocus) {}
  // A dialog window reads as a dialog, the others as frames.
  void setReadsAsDialog(bool dialog) { readsAsDialog_ = dialog; }
  bool readsAsDialog() const { return readsAsDialog_; }

protected:
  bool focusNextPrevChild(bool next) override;

private:
  bool formMovesFocus_ = false;
  bool readsAsDialog_ = false;
};

// A command button. Graphical buttons show their picture centred above the
// caption; standard ones show the caption alone. The caption keeps its
// access key ("&&" shows one "&"), and is fitted to the room left for it.
class CommandButtonWidget : public QPushButton, public FitsText {
public:
  explicit CommandButtonWidget(QWidget* parent);

  void setGraphical(bool graphical);
  void setPicture(PaintedPicture picture);
  // Drawn pressed while it is not pressed: a mark, as a click never clears.
  void setShownPressed(bool pressed);
  bool shownPressed() const { return shownPressed_; }
  // What a press by an assistive tool does; a click until the face says.
  void setAssistedPress(std::function<void()> press) { assistedPress_ = std::move(press); }
  void pressForAssistiveTools();
  // What a screen reader hears after the name, asked only when it asks.
  void setAccessibleDescriber(std::function<QString()> describe) { describe_ = std::move(describe); }
  QString describedForAssistiveTools() const { return describe_ ? describe_() : QString(); }
  TextFit shownText() const override;
  QRect textArea() const override;

protected:
  bool event(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

private:
  // The button's inside, moved as it is pressed.
  QRect insideArea() const;
  bool showsPicture() const;

  std::function<void()> assistedPress_;
  std::function<QString()> describe_;
  bool graphical_ = false;
  bool shownPressed_ = false;
  // Made when first drawn or measured.
  mutable PaintedPicture picture_;
};

// A picture box or image: its background colour (when it paints one) and
// its picture at the top left.
class PictureWidget : public QWidget {
public:
  PictureWidget(QWidget* parent, bool opaque);

  void setPicture(PaintedPicture picture);

protected:
  void paintEvent(QPaintEvent* event) override;

private:
  PaintedPicture picture_;
};

} // namespace qb
