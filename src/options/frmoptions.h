#pragma once
// frmOptions: the options panel that slides out from under the bar. Its
// check boxes take effect when it closes, its shade-mode buttons at once.

#include <cstdint>

#include "platform/forms.h"

namespace qb {

class Module1;

class frmOptions : public Form {
public:
  frmOptions(Module1& module, Forms& forms);

  // Controls, valid while the form is loaded.
  Control& Check(int number) const;
  Control& Option1(int index) const { return control("Option1", index); }
  Control& Label1() const { return control("Label1"); }
  Control& Picture1() const { return control("Picture1"); }

  void Form_Activate();
  void Form_Unload();
  void Option1_Click(int Index);
  void Form_KeyDown(int KeyCode, int Shift);
  // The panel asks and waits like a dialog, though it has no frame.
  bool readsAsDialog() const override { return true; }

protected:
  void design() override;

private:
  // Slides the panel from its start position to its place beside the bar;
  // stops when the panel is closed during one of its yields.
  void SlideOut();

  Module1& m;
  // Counts the closings, so that a slide knows the panel it moves is gone.
  std::uint64_t closings_ = 0;
};

// Where the panel slides beside the bar: to the left of a bar whose left
// edge is beyond 2500 twips, else to the right; from under the bar to 50
// twips beyond its edge.
struct PanelSlide {
  bool toLeft = false;
  double start = 0;
  double end = 0;
};
PanelSlide slideBeside(const Form& bar, const Form& panel);

} // namespace qb
