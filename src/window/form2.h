#pragma once
// Form2: the edge strip left on the screen edge while the bar is shaded to a side.

#include "platform/forms.h"

namespace qb {

class Module1;

class Form2 : public Form {
public:
  Form2(Module1& module, Forms& forms);

  void Form_MouseUp(int Button, int Shift, double X, double Y);

protected:
  void design() override;

private:
  Module1& m;
};

} // namespace qb
