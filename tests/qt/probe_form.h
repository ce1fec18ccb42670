/*
 * A form with one control of each kind and a small menu, whose handlers only record what reaches
 * them. The constructor registers one recording handler per listed event name, design() lays out
 * the controls and menu, and names() and last() read the shared events vector, which grows in the
 * order events arrive.
 */
#pragma once
// A small form of every kind of control whose handlers record what reaches
// them, to prove the face's plumbing without the bar's own behaviour.

#include <string>
#include <vector>

#include "platform/forms.h"

namespace qb::testing {

class ProbeForm : public Form {
public:
  struct Event {
    std::string name;
    EventArgs args;
    DropData data; // a copy of what args.data pointed to
  };

  explicit ProbeForm(Forms& forms, Border border = Border::Sizable, bool inTaskbar = true)
      : Form(forms, "Probe"), border_(border), inTaskbar_(inTaskbar) {
    for (const char* name :
         {"Form_MouseDown", "Form_MouseUp",     "Form_Click",       "Form_MouseMove",   "Form_Resize",
          "Form_Unload",    "Form_OLEDragOver", "Form_OLEDragDrop", "pad_MouseDown",    "pad_MouseUp",
          "pad_Click",      "pad_OLEDragOver",  "pad_OLEDragDrop",  "button_MouseDown", "button_MouseUp",
          "button_Click",   "button_DragOver",  "button_DragDrop",  "check_Click",      "option_Click",
          "bar_Change",     "first_Click",      "off_Click",        "colors_Click"}) {
      // The lambda captures its own copy of the name, so each handler records the event it was
      // registered for.
      const std::string event = name;
      on(event, HandlerShape::None, false, [this, event](const EventArgs& args) {
        // Copies the pointed-to drop data into the record, or stores an empty DropData when args
        // carries none.
        Event recorded{event, args, args.data ? *args.data : DropData{}};
        // Cleared so a stored event keeps only its own copy in data, never the caller's pointer.
        recorded.args.data = nullptr;
        events.push_back(std::move(recorded));
      });
    }
  }

  std::vector<std::string> names() const {
    std::vector<std::string> all;
    for (const Event& event : events) all.push_back(event.name);
    return all;
  }
  // Searches from the newest record, so it returns the latest event of that name, or nullptr if
  // there is none; a later push_back into events may invalidate the returned pointer.
  const Event* last(const std::string& name) const {
    for (auto it = events.rbegin(); it != events.rend(); ++it) {
      if (it->name == name) return &*it;
    }
    return nullptr;
  }

  std::vector<Event> events;

protected:
  void design() override {
    setBorder(border_);
    setShowInTaskbar(inTaskbar_);
    setDesignGeometry(1500, 1500, 6000, 4500);
    setCaption("Probe");
    place(add(ControlKind::PictureBox, "pad"), 150, 150, 1500, 1500).setBackColor(0x00FF00);
    for (int i = 0; i < 2; ++i) {
      // Buttons 0 and 1 start at left 1800 and 3000; each is 1050 wide, leaving a 150 gap.
      Control& button = place(add(ControlKind::CommandButton, "button", i), 1800 + 1200 * i, 150, 1050, 1050);
      button.setCaption("Button &" + std::to_string(i));
    }
    place(add(ControlKind::Label, "label"), 150, 1800, 3000, 300).setCaption("Drag && &Drop");
    place(add(ControlKind::CheckBox, "check"), 150, 2250, 2000, 300).setCaption("&Check");
    place(add(ControlKind::OptionButton, "option"), 2300, 2250, 2000, 300).setCaption("&Option");
    Control& bar = place(add(ControlKind::HScrollBar, "bar"), 150, 2700, 3000, 240);
    bar.setMax(5);
    Control& menu = addMenu("menu", "&Menu");
    addMenuItem(menu, "first", "&First");
    addMenuItem(menu, "line", "-");
    addMenuItem(menu, "hidden", "Hidden").setVisible(false);
    addMenuItem(menu, "off", "Off").setEnabled(false);
    // Both items share the name "colors" with indices 0 and 1, so either one reaches the
    // colors_Click handler.
    addMenuItem(menu, "colors", "&Red", 0).setChecked(true);
    addMenuItem(menu, "colors", "&Blue", 1);
  }

private:
  // Returns the control so a caller can chain a setter, as the pad's setBackColor does.
  static Control& place(Control& control, double left, double top, double width, double height) {
    control.setLeft(left);
    control.setTop(top);
    control.setWidth(width);
    control.setHeight(height);
    return control;
  }

  Border border_;
  bool inTaskbar_;
};

} // namespace qb::testing
