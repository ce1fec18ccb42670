#pragma once
// Form1: the bar's main window, its controls and its handlers.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "bar/keyboard.h"
#include "platform/forms.h"

namespace qb {

class Module1;
struct ServiceResult;

class Form1 : public Form {
public:
  Form1(Module1& module, Forms& forms);

  // The platform family: 1 for the NT family.
  std::int32_t IsNT = 0;
  // The colour the colour dialog opens on: the background's, as a right
  // press on it found it, or the one last chosen.
  std::int32_t ChosenColor = 0;

  // Controls, valid while the form is loaded.
  Control& sectionButton(int index) const { return control("sectionButton", index); }
  Control& buttonObj(int index) const { return control("buttonObj", index); }
  Control& buttonBG() const { return control("buttonBG"); }
  Control& HScroll1() const { return control("HScroll1"); }
  Control& oButton() const { return control("oButton"); }
  Control& aButton() const { return control("aButton"); }
  Control& MinBut() const { return control("MinBut"); }
  Control& reOrgBut() const { return control("reOrgBut"); }
  Control& buttonRestart() const { return control("buttonRestart"); }
  Control& buttonShutdown() const { return control("buttonShutdown"); }
  Control& buttonLogoff() const { return control("buttonLogoff"); }
  Control& hider() const { return control("hider"); }
  Control& tempButton() const { return control("tempButton"); }
  Control& tempButton2() const { return control("tempButton2"); }
  Control& Picture1() const { return control("Picture1"); }
  Control& Drive1() const { return control("Drive1"); }
  Control& buttonMenu() const { return control("buttonMenu"); }
  Control& sectionMenu() const { return control("sectionMenu"); }
  Control& colormenu() const { return control("colormenu"); }

  // Start-up and shut-down.
  void Form_Load();
  void Form_Unload();

  // Layout.
  void ArrangeButtons();
  // While the current section has no buttons, its empty area says what to do.
  std::optional<FormHint> hint() const override;
  void Form_Resize();
  void HScroll1_Change();
  // The wheel over the buttons' area pages as the scroll bar does: a notch
  // away from the user goes one page back.
  bool MouseWheel(Control* over, int notches) override;
  void LargeIcons_Click();
  void SmallIcons_Click();
  void fullwidth_Click();
  void textonly_Click();

  // Window shade.
  void Form_Click();
  void buttonBG_Click();
  // While shaded, the bar stands on the monitor of the rectangle it was
  // shaded from, not on the one its shaded window hangs over.
  ScreenRect standingRect() const override;
  void setShadedFrom(std::optional<ScreenRect> rect) { shadedFrom_ = rect; }

  // Options panel.
  void oButton_Click();

  // Section commands.
  void sectionButton_MouseDown(int Index, int Button, int Shift, double X, double Y);
  void sectionButton_Click(int Index);
  void addsection_Click();
  void renamesection_Click();
  void deletesection_Click();
  void home_Click();

  // Launching and drops onto buttons.
  void buttonObj_MouseDown(int Index, int Button, int Shift, double X, double Y);
  void buttonObj_MouseUp(int Index, int Button, int Shift, double X, double Y);
  void buttonObj_OLEDragDrop(int Index, DropData* Data);
  void buttonObj_OLEDragOver(int Index);

  // Drops that make buttons.
  void buttonBG_OLEDragDrop(DropData* Data);
  void Form_OLEDragDrop(DropData* Data);
  void sectionButton_OLEDragDrop(int Index, DropData* Data);
  void buttonBG_OLEDragOver();
  void Form_OLEDragOver();
  void sectionButton_OLEDragOver(int Index);
  // The section menu's "Add Button…": what the user chooses is added as a
  // drop of it on that section's button would add it.
  void addbutton_Click();

  // Disk eject.
  void MinBut_MouseDown(int Button, int Shift, double X, double Y);

  // System buttons and their exit procedures.
  void buttonLogoff_Click();
  void buttonRestart_Click();
  void buttonShutdown_Click();
  void ExitLogoff();
  void ExitRestart();
  void ExitShutdown();
  void EnableShutdownPrivilege();
  // The about window.
  void aButton_Click();

  // Edit mode.
  void reOrgBut_Click();
  void buttonObj_DragDrop(int Index, Control* Source, double X, double Y);
  void sectionButton_DragDrop(int Index, Control* Source, double X, double Y);
  void buttonObj_DragOver(int Index, Control* Source, double X, double Y, int State);
  void sectionButton_DragOver(int Index, Control* Source, double X, double Y, int State);
  void buttonBG_DragOver(Control* Source, double X, double Y, int State);
  void Form_DragOver(Control* Source, double X, double Y, int State);

  // The button menu.
  void addbuttontext_Click();
  void tooltip_Click();
  void deltip_Click();
  void delbuttext_Click();
  void reseticon_Click();
  void icon_Click();
  void delete_Click();
  void deleteall_Click();
  // The button's properties, where its path can be changed.
  void properties_Click();

  // The keyboard: moving among the controls, starting buttons, opening
  // menus, paging, switching sections and finding buttons by what is typed.
  // Shift is the platform's (1 Shift, 2 Control, 4 Alt); `taken` says the
  // key was the bar's.
  void Form_KeyDown(int KeyCode, int Shift, const std::string& Typed, bool& Taken);
  // Gives the keyboard focus to the current section's first button shown,
  // or to its section button when it shows none.
  void FocusFirstButton();
  // The controls the Tab key walks, in its order: the section buttons, the
  // current section's buttons shown, the options and about buttons, then
  // the bottom row from left to right.
  std::vector<Control*> TabOrder() const;
  // The search typed into the bar, shown small in the bottom row while it lasts.
  std::optional<FormHint> note() const override;
  // Names and roles for screen readers, following the model.
  AccessibleInfo accessibleOf(const Control& control) const override;
  std::string accessibleDescriptionOf(const Control& control) const override;

  // Fonts and colours.
  void bFont_Click();
  void fonts_Click();
  void buttonBG_MouseDown(int Button, int Shift, double X, double Y);
  void colors_Click(int Index);

protected:
  void design() override;

private:
  void registerStartupHandlers();
  void registerLayoutHandlers();
  void registerShadeHandlers();
  void registerSectionHandlers();
  void registerLaunchHandlers();
  void registerAddingHandlers();
  void registerEjectHandlers();
  void registerSystemHandlers();
  void registerEditModeHandlers();
  void registerButtonCommandHandlers();
  void registerFontColorHandlers();
  // The steps the three system buttons share, ending with their own exit.
  void SystemButtonClick(void (Form1::*exitProcedure)());
  // Tells of a refusal: `request` is the message saying which was refused, with "%s" for why.
  void TellRefusal(const std::string& request, const ServiceResult& result);
  void registerHelpHandlers();
  void registerOptionsHandlers();
  void registerKeyboardHandlers();
  // Presses the control from the keyboard as a left click would; false when
  // it takes no presses now.
  bool PressFromKeyboard(Control& control, int Shift);
  // The same press, leaving the focus where the click put it: for a key
  // that moves the focus on to another control afterwards.
  bool ClickFromKeyboard(Control& control, int Shift);
  // Edit mode's keys: the focused button or section moved as a drag moves
  // it (Ctrl+arrows, Ctrl+Shift+Page Up or Down); true when the key was one.
  bool EditModeKey(int KeyCode, int Shift, Control* focused);
  void LaunchFromKeyboard(int Index, int Shift);
  void MoveFocus(bool forward);
  void MoveAmongButtons(int Index, GridMove move);
  void PageButtons(int pages);
  void SwitchSection(int step, bool focusButtons);
  void OpenMenuOf(Control* control);
  bool CloseOpenWindows();
  void TypeToFind(const std::string& typed);
  void FindTyped();
  // The current section's slots in their order.
  std::vector<int> ShownSectionSlots() const;
  // The page of buttons slot `slot` is read in, and its place there.
  void placeOnPage(AccessibleInfo& info, int slot) const;
  // Pages the grid to slot `Index` of the current section and focuses it.
  void FocusButton(int Index);
  // Adds every dropped file as a button of `section`.
  void AddDroppedFiles(DropData* Data, std::int16_t section, const char* noFileListMessage);

  Module1& m;
  std::optional<ScreenRect> shadedFrom_;
  // The grid of the last arrangement, for the arrow keys.
  ButtonGrid shownGrid_;
  TypedSearch search_;
};

} // namespace qb
