#pragma once
// frmTour: a picture of the running bar with notes around it, each pointing
// at the part of the bar it describes.

#include "platform/forms.h"

namespace qb {

class Module1;

class frmTour : public Form {
public:
  frmTour(Module1& module, Forms& forms);

  void Form_Load();
  void Form_KeyDown(int KeyCode, int Shift);

protected:
  void design() override;

private:
  // Takes the picture of the bar and places it, the notes and their leaders,
  // all within the bar's monitor.
  void Arrange();
  struct TourSize {
    double width = 0;
    double height = 0;
  };
  // Places the picture at `pictureScale` of the bar's size and the notes
  // around it, all of it at `zoom` but the lines of text at `lineZoom`; the
  // size of the window's inside.
  TourSize Place(Picture shot, double barWidth, double barHeight, double pictureScale, double zoom,
                 double lineZoom);

  Module1& m;
};

} // namespace qb
