// The options panel: the options button opens it sliding out from under the
// bar and closes it again; closing stores and applies its check boxes.

#include <cstdlib>
#include <string>

#include "bar/form1.h"
#include "options/frmoptions.h"
#include "platform/values.h"
#include "settings/module1.h"

namespace qb {

namespace {

constexpr double kPanelWidth = 2475;
constexpr double kPanelHeight = 3000;
constexpr double kBoxLeft = 150;
constexpr double kBoxWidth = 2200;
constexpr double kBoxHeight = 270;
// The tip's two lines fit below the last option, above the panel's bottom:
// no part of it lies over an option to take its clicks.
constexpr double kTipTop = 2450;
constexpr double kTipHeight = 535;
// A desktop colour: the face of buttons, whatever the desktop's scheme.
constexpr std::int32_t kButtonFace = static_cast<std::int32_t>(0x8000000F);
// The panel hangs this far below the bar's top, beside its section buttons.
constexpr double kBelowBarTop = 350;
// A bar whose left edge is this far into its monitor has the panel on its left.
constexpr double kLeftSideFrom = 2500;
constexpr double kGapToBar = 50;
constexpr std::int32_t kSlideStep = 150;
constexpr int kSlideSleepMilliseconds = 10;
constexpr int kEscapeKey = 27;

struct CheckBoxDesign {
  int number;
  const char* caption;
  double top;
};

// Top to bottom.
constexpr CheckBoxDesign kCheckBoxes[] = {
    {1, trLater("Enable Sound Effects"), 105},        {3, trLater("Always on Top"), 330},
    {2, trLater("Enable Background Colors"), 570},    {5, trLater("Windowshade after use"), 810},
    {4, trLater("Show Restart, etc. buttons"), 1050}, {6, trLater("Eject all on restart, etc."), 1290},
    {7, trLater("Use Home Section feature"), 1530},
};

// The setting each check box stands for, in the order closing reads them back.
struct CheckBoxSetting {
  int number;
  std::int16_t Module1::*setting;
};

constexpr CheckBoxSetting kSettings[] = {
    {1, &Module1::EnableSound},    {2, &Module1::EnableColors},        {3, &Module1::EnableOnTop},
    {5, &Module1::EnableShade},    {4, &Module1::EnableSystemButtons}, {6, &Module1::EjectAll},
    {7, &Module1::UseHomeSection},
};

// A check box holds 0, 1 or 2 (greyed); any other value a hand-edited file
// gives a setting shows ticked, and closing the panel then stores 1.
double boxValueOf(std::int16_t setting) {
  return setting == 0 || setting == 1 || setting == 2 ? setting : 1;
}

// Loop bounds are whole twips.
std::int32_t whole(double twips) {
  return roundToInt32(twips);
}

} // namespace

PanelSlide slideBeside(const Form& bar, const Form& panel) {
  const double barLeft = bar.Left();
  const double barWidth = bar.Width();
  const double panelWidth = panel.Width();
  // A panel wider than the bar starts with its far edge on the bar's far edge.
  const double excess = panelWidth > barWidth ? panelWidth - barWidth : 0;
  if (barLeft - bar.Screen().Left > kLeftSideFrom)
    return {true, barLeft - excess, barLeft - panelWidth - kGapToBar};
  return {false, barLeft + barWidth - panelWidth + excess, barLeft + barWidth + kGapToBar};
}

frmOptions::frmOptions(Module1& module, Forms& forms) : Form(forms, "frmOptions"), m(module) {
  on("Form_Activate", [this] { Form_Activate(); });
  on("Form_Unload", [this] { Form_Unload(); });
  on("Option1_Click", HandlerShape::Index, true, [this](const EventArgs& a) { Option1_Click(a.index); });
  on("Form_KeyDown", HandlerShape::Key, false,
     [this](const EventArgs& a) { Form_KeyDown(a.keyCode, a.shift); });
}

Control& frmOptions::Check(int number) const {
  return control("Check" + std::to_string(number));
}

void frmOptions::design() {
  setDesignCaption(m.tr("Options"));
  setBorder(Border::None);
  setShowInTaskbar(false);
  setDesignGeometry(0, 0, kPanelWidth, kPanelHeight);

  // The controls keep the desktop's font and colours: none is set here.
  Control& background = add(ControlKind::PictureBox, "Picture1");
  background.Move(0, 0);
  background.setWidth(kPanelWidth);
  background.setHeight(kPanelHeight);
  background.setBackColor(kButtonFace);

  auto place = [](Control& control, double top, double height) {
    control.Move(kBoxLeft, top);
    control.setWidth(kBoxWidth);
    control.setHeight(height);
  };
  for (const CheckBoxDesign& box : kCheckBoxes) {
    Control& check = add(ControlKind::CheckBox, "Check" + std::to_string(box.number));
    check.setCaption(m.tr(box.caption));
    place(check, box.top, kBoxHeight);
  }
  Control& toTop = add(ControlKind::OptionButton, "Option1", 0);
  toTop.setCaption(m.tr("Shade to the Top"));
  place(toTop, 1905, kBoxHeight);
  Control& toSide = add(ControlKind::OptionButton, "Option1", 1);
  toSide.setCaption(m.tr("Shade left or right"));
  place(toSide, 2175, kBoxHeight);
  Control& tip = add(ControlKind::Label, "Label1");
  tip.setCaption(m.tr("Tip: Right-click all section and object buttons for more features!"));
  place(tip, kTipTop, kTipHeight);
}

void frmOptions::Form_Activate() {
  // Clicking the open panel activates it again: nothing more happens.
  if (m.OptionsOpen != 0) return;
  m.OptionsOpen = 1;
  for (const CheckBoxSetting& box : kSettings) Check(box.number).setValue(boxValueOf(m.*box.setting));
  Option1(0).setOptionValue(m.WindowShadeMode == 0);
  Option1(1).setOptionValue(m.WindowShadeMode != 0);
  SlideOut();
}

void frmOptions::SlideOut() {
  Form1& bar = m.form1();
  const std::uint64_t opening = closings_;
  // Whatever closed the panel meanwhile has set the bar's stacking already.
  auto closed = [&] { return closings_ != opening; };
  const PanelSlide slide = slideBeside(bar, *this);
  const std::int32_t step = slide.toLeft ? -kSlideStep : kSlideStep;
  const std::int32_t end = whole(slide.end);
  for (std::int32_t i = whole(slide.start); step > 0 ? i <= end : i >= end; i += step) {
    setLeft(i);
    m.platform.loop.yield();
    if (closed()) return;
    m.platform.loop.sleep(kSlideSleepMilliseconds);
  }
  setLeft(slide.end);
  m.SetOnTop(bar, m.EnableOnTop != 0);
}

void frmOptions::Form_Unload() {
  ++closings_;
  for (const CheckBoxSetting& box : kSettings) m.*box.setting = roundToInt16(Check(box.number).Value());
  m.UseHomeSection = static_cast<std::int16_t>(std::abs(m.UseHomeSection));

  Form1& bar = m.form1();
  if (m.EnableColors != 0)
    bar.buttonBG().setBackColor(m.SectionColor.at(static_cast<std::size_t>(m.CurrentSection)));
  m.SetOnTop(bar, m.EnableOnTop != 0);
  // EjectAll, UseHomeSection and WindowShadeMode wait for the next whole save.
  m.SaveOptions();
  bar.ArrangeButtons();
  bar.ArrangeButtons();
}

void frmOptions::Form_KeyDown(int KeyCode, int) {
  // Escape closes the panel as the options button does: its boxes take effect.
  if (KeyCode == kEscapeKey) m.CloseOptionsPanel();
}

void frmOptions::Option1_Click(int Index) {
  // Takes effect at the next shade or restore. The click sets both buttons,
  // so that they exclude each other wherever they stand.
  m.WindowShadeMode = static_cast<std::int16_t>(Index);
  Option1(Index).setOptionValue(true);
  Option1(1 - Index).setOptionValue(false);
}

void Form1::registerOptionsHandlers() {
  on("oButton_Click", [this] { oButton_Click(); });
}

void Form1::oButton_Click() {
  if (m.ShadeBusy != 0) return;
  if (m.OptionsOpen == 0) {
    m.PlaySoundCue("optionopen", false);
    // The panel slides out from under the bar.
    m.SetOnTop(*this, true);
    frmOptions& panel = m.optionsPanel();
    panel.Load();
    panel.setTop(Top() + kBelowBarTop);
    panel.setLeft(slideBeside(*this, panel).start);
    // Showing it runs its Form_Activate, which slides it out.
    panel.Show();
  } else {
    m.CloseOptionsPanel();
  }
  hider().SetFocus();
}

} // namespace qb
