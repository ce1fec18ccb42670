#pragma once
// frmAbout: the about window with its quick help, which rolls open below the
// program's name and version, and opens the tour.

#include "platform/forms.h"

namespace qb {

class Module1;

class frmAbout : public Form {
public:
  frmAbout(Module1& module, Forms& forms);

  void Form_Load();
  void Form_KeyDown(int KeyCode, int Shift);
  // "Help": rolls the quick help open or closed.
  void Command1_Click();
  // "Tour": opens the tour window.
  void Command3_Click();

protected:
  void design() override;

private:
  Module1& m;
};

} // namespace qb
