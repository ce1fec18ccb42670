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
  // Takes the picture of the bar and places it, the notes and their leaders.
  void Arrange();

  Module1& m;
};

} // namespace qb
