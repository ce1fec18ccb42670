#pragma once
// The widgets that play the program's controls where Qt has no exact match.

#include <QPixmap>
#include <QPushButton>
#include <QWidget>

namespace qb {

// A command button. Graphical buttons show their picture centred above the
// caption; standard ones show the caption alone. The caption keeps its
// access key ("&&" shows one "&").
class CommandButtonWidget : public QPushButton {
public:
  explicit CommandButtonWidget(QWidget* parent);

  void setGraphical(bool graphical);
  // `picture` is drawn at `size` device-independent pixels.
  void setPicture(const QPixmap& picture, QSize size);

protected:
  void paintEvent(QPaintEvent* event) override;

private:
  bool graphical_ = false;
  QPixmap picture_;
  QSize pictureSize_;
};

// A picture box or image: its background colour (when it paints one) and
// its picture at the top left.
class PictureWidget : public QWidget {
public:
  PictureWidget(QWidget* parent, bool opaque);

  void setPicture(const QPixmap& picture, QSize size);

protected:
  void paintEvent(QPaintEvent* event) override;

private:
  QPixmap picture_;
  QSize pictureSize_;
};

} // namespace qb
