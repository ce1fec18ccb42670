// The bar from the keyboard: Tab walks the controls, the arrow keys move in
// the grid of buttons, Enter and Space press what has the focus as a click
// would, the Menu key opens its menu, Page Up and Down page, Control with
// them switches sections, and letters find a button in any section.

#include <algorithm>

#include "bar/form1.h"
#include "bar/key_codes.h"
#include "help/about.h"
#include "help/tour.h"
#include "settings/module1.h"

namespace qb {

namespace {

constexpr int kLeftButton = 1;
constexpr int kRightButton = 2;

// What a key types when its event says nothing: letters and digits, as a
// script raises them by their codes.
std::string typedByCode(int keyCode, int shift) {
  if (keyCode >= 'A' && keyCode <= 'Z')
    return std::string(1, static_cast<char>((shift & kShiftMask) ? keyCode : keyCode - 'A' + 'a'));
  if (keyCode >= '0' && keyCode <= '9') return std::string(1, static_cast<char>(keyCode));
  return {};
}

bool printable(const std::string& typed) {
  return !typed.empty() && std::none_of(typed.begin(), typed.end(), [](char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte < 0x20 || byte == 0x7F;
  });
}

bool isNamed(const Control* control, const char* name) {
  return control && control->name() == name;
}

} // namespace

void Form1::registerKeyboardHandlers() {
  on("Form_KeyDown", HandlerShape::Key, false, [this](const EventArgs& a) {
    bool taken = false;
    Form_KeyDown(a.keyCode, a.shift, a.text, taken);
    if (a.keyTaken) *a.keyTaken = taken;
  });
}

void Form1::Form_KeyDown(int KeyCode, int Shift, const std::string& Typed, bool& Taken) {
  Taken = false;
  // A bar rolled up, slid away or hidden takes no keys: they would start
  // buttons the user cannot see.
  if (!Loaded() || m.ShadeBusy != 0 || m.WindowShade != 0 || !Visible() || WindowState() == 1) return;
  Control* focused = ActiveControl();
  const bool control = (Shift & kControlMask) != 0;
  const bool alt = (Shift & kAltMask) != 0;
  const std::int64_t now = m.platform.clock.monotonicMilliseconds();
  const bool searching = !search_.text(now).empty();
  Taken = true;
  if (EditModeKey(KeyCode, Shift, focused)) return;
  // With Control, the menu keys open the section's background menu (its colour).
  Control* menuOf = control ? &buttonBG() : focused;
  switch (KeyCode) {
  case kTabKey:
    if (control || alt) break;
    MoveFocus((Shift & kShiftMask) == 0);
    return;
  case kEscapeKey:
    if (searching)
      search_.clear();
    else
      Taken = CloseOpenWindows();
    return;
  case kMenuKey:
    OpenMenuOf(menuOf);
    return;
  case kF10Key:
    if ((Shift & kShiftMask) == 0) break;
    OpenMenuOf(menuOf);
    return;
  case kPageUpKey:
  case kPageDownKey:
    if (control)
      SwitchSection(KeyCode == kPageUpKey ? -1 : 1, !isNamed(focused, "sectionButton"));
    else
      PageButtons(KeyCode == kPageUpKey ? -1 : 1);
    return;
  case kHomeKey:
  case kEndKey: {
    const std::vector<int> slots = ShownSectionSlots();
    if (!slots.empty()) FocusButton(KeyCode == kHomeKey ? slots.front() : slots.back());
    return;
  }
  case kLeftKey:
  case kUpKey:
  case kRightKey:
  case kDownKey: {
    const bool back = KeyCode == kLeftKey || KeyCode == kUpKey;
    if (isNamed(focused, "buttonObj")) {
      const GridMove moves[] = {GridMove::Left, GridMove::Up, GridMove::Right, GridMove::Down};
      MoveAmongButtons(focused->index(), moves[KeyCode - kLeftKey]);
    } else if (isNamed(focused, "sectionButton")) {
      const int next = focused->index() + (back ? -1 : 1);
      if (next >= 0 && next < m.SectionCount) sectionButton(next).SetFocus();
    } else if (const std::vector<Control*> order = TabOrder();
               std::find(order.begin(), order.end(), focused) != order.end()) {
      // The other buttons stand in a row: the arrows walk it as Tab does.
      MoveFocus(!back);
    } else {
      Taken = false;
    }
    return;
  }
  case kBackspaceKey:
    if (search_.backspace(now)) FindTyped();
    return;
  case kSpaceKey:
    if (searching) {
      TypeToFind(" ");
      return;
    }
    [[fallthrough]];
  case kEnterKey:
    search_.clear();
    if (!focused || !PressFromKeyboard(*focused, Shift)) Taken = false;
    return;
  default:
    break;
  }
  const std::string typed = Typed.empty() ? typedByCode(KeyCode, Shift) : Typed;
  if (control || alt || !printable(typed)) {
    Taken = false;
    return;
  }
  TypeToFind(typed);
}

bool Form1::PressFromKeyboard(Control& control, int Shift) {
  if (!ClickFromKeyboard(control, Shift)) return false;
  // The click hid the focus for the mouse; the keyboard keeps it in sight.
  if (control.name() != "buttonObj" && control.DragMode() != 1 && Loaded() && control.Visible() &&
      control.Enabled() && ActiveControl() != &control)
    control.SetFocus();
  return true;
}

bool Form1::ClickFromKeyboard(Control& control, int Shift) {
  if (&control.form() != this || !control.Visible() || !control.Enabled()) return false;
  // A control in automatic drag mode (edit mode) is only ever dragged.
  if (control.DragMode() == 1) return true;
  if (control.name() == "buttonObj") {
    LaunchFromKeyboard(control.index(), Shift);
    return true;
  }
  const std::string& name = control.name();
  if (!handler(name + "_MouseDown") && !handler(name + "_MouseUp") && !handler(name + "_Click")) return false;
  EventArgs press;
  press.index = control.index();
  press.button = kLeftButton;
  press.shift = Shift;
  raise(name + "_MouseDown", press);
  if (Loaded()) raise(name + "_MouseUp", press);
  EventArgs click;
  click.index = control.index();
  if (Loaded()) raise(name + "_Click", click);
  return true;
}

void Form1::LaunchFromKeyboard(int Index, int Shift) {
  buttonObj_MouseDown(Index, kLeftButton, Shift, 0, 0);
  buttonObj_MouseUp(Index, kLeftButton, Shift, 0, 0);
  if (!Loaded() || m.WindowShade != 0) return;
  // The home section may have taken the button out of sight.
  if (buttonObj(Index).Visible() && m.ButtonSection[static_cast<std::size_t>(Index)] == m.CurrentSection)
    buttonObj(Index).SetFocus();
  else
    FocusFirstButton();
}

void Form1::OpenMenuOf(Control* control) {
  if (!control || &control->form() != this || !control->Visible() || !control->Enabled()) return;
  const std::string& name = control->name();
  // What a right press does: the menus, and the eject button's next drive.
  if (name != "buttonObj" && name != "sectionButton" && name != "buttonBG" && name != "MinBut") return;
  if (control->DragMode() == 1) return;
  EventArgs press;
  press.index = control->index();
  press.button = kRightButton;
  raise(name + "_MouseDown", press);
  // The press parked the focus out of sight; the keyboard keeps it.
  if (name == "MinBut" && Loaded() && control->Visible() && control->Enabled() && ActiveControl() != control)
    control->SetFocus();
}

bool Form1::CloseOpenWindows() {
  bool closed = false;
  if (m.OptionsOpen != 0) {
    m.CloseOptionsPanel();
    closed = true;
  }
  for (Form* help : {static_cast<Form*>(&m.about()), static_cast<Form*>(&m.tour())}) {
    if (!help->Loaded()) continue;
    help->Unload();
    closed = true;
  }
  return closed;
}

} // namespace qb
