#pragma once
// What a form hands its handlers and its faces besides its controls: the
// arguments of an event, the handlers themselves, the hint it shows and what
// a screen reader is told of a control.

#include <functional>
#include <string>
#include <vector>

namespace qb {

class Control;

// What an OLE drop carries: a file list (clipboard format 15) or other data.
struct DropData {
  bool hasFiles = false;
  std::vector<std::string> files;
  // Dropped files whose names the host's code page cannot hold, as a message
  // shows them: they are refused, never renamed.
  std::vector<std::string> unheldFiles;
};

// The arguments of an event, as the platform passes them.
struct EventArgs {
  int index = -1; // control-array element, -1 for a single control
  int button = 0;
  int shift = 0;
  double x = 0;
  double y = 0;
  int state = 0;  // drag-over state
  int effect = 0; // OLE drop effect
  DropData* data = nullptr;
  Control* source = nullptr; // control being dragged
  int keyCode = 0;           // virtual-key code of a key event (27 Escape)
  std::string text;          // what a key event types, if anything
  // A key handler of a form that previews keys sets it when the key was its
  // own: the key then goes no further.
  bool* keyTaken = nullptr;
};

// How a handler's arguments are given (by the face, or in a headless script).
enum class HandlerShape {
  None,     // Form_Click
  Index,    // sectionButton_Click Index
  Mouse,    // [Index] Button Shift X Y
  OleDrag,  // [Index] data, then Effect Button Shift X Y
  Drag,     // [Index] Source X Y
  DragOver, // [Index] Source X Y State
  Key,      // [Index] KeyCode Shift
};

struct Handler {
  HandlerShape shape = HandlerShape::None;
  bool indexed = false;
  std::function<void(const EventArgs&)> run;
};

// A quiet text a form shows over an empty part of its inside: no control,
// so no layout places it and no input reaches it. Twips, like a control's
// rectangle.
struct FormHint {
  double left = 0;
  double top = 0;
  double width = 0;
  double height = 0;
  std::string text;
  // A note goes after this long; 0 keeps it until the form says otherwise.
  int lastsMilliseconds = 0;
};

// What a screen reader is told of a control: its name, and whether it is
// one of a row of tabs, a button that stays pressed while its mode is on, or
// out of its reach.
struct AccessibleInfo {
  enum class Role { OfItsKind, Tab, Toggle, Hidden };
  std::string name;
  Role role = Role::OfItsKind;
  // The chosen tab; a toggle that is pressed.
  bool selected = false;
  // The group it is read in, if any (the row of tabs, the page of buttons
  // shown): its name, the control's place there from 1, and its size. A
  // reader hears a group's name when the focus comes into it.
  std::string group{};
  int position = 0;
  int setSize = 0;
};

} // namespace qb
