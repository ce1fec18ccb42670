// The recording face of the forms: loads, visibility, moves, topmost, focus
// and pop-up menus go to the transcript.

#include "platform/headless/headless_services.h"

#include <cmath>
#include <string_view>

namespace qb {

namespace {

// Names a form or control the way the transcript does: Form1's controls by
// their path alone, other forms' controls after the form's name.
std::string controlName(const Form& form, const Control& control) {
  if (form.name() == "Form1") return control.path();
  return form.name() + "." + control.path();
}

std::string_view formPropertyName(FormProperty property) {
  switch (property) {
  case FormProperty::Caption:
    return "Caption";
  case FormProperty::Left:
    return "Left";
  case FormProperty::Top:
    return "Top";
  case FormProperty::Width:
    return "Width";
  case FormProperty::Height:
    return "Height";
  case FormProperty::Visible:
    return "Visible";
  case FormProperty::WindowState:
    return "WindowState";
  case FormProperty::BackColor:
    return "BackColor";
  case FormProperty::TopMost:
    return "TopMost";
  }
  return "?";
}

} // namespace

void FormsRecorder::formLoaded(Form& form) {
  s.record("load " + form.name());
}

void FormsRecorder::formUnloaded(Form& form) {
  s.record("unload " + form.name());
}

void FormsRecorder::formChanged(Form& form, FormProperty property) {
  if (property == FormProperty::Visible) s.record((form.Visible() ? "show " : "hide ") + form.name());
}

void FormsRecorder::formMoved(Form& form, FormProperty property, double value) {
  if (s.trace.move)
    s.record("move " + form.name() + "." + std::string(formPropertyName(property)) + " = " + number(value));
}

void FormsRecorder::topMostRequested(Form& form, bool onTop) {
  s.record("topmost " + form.name() + (onTop ? " on" : " off"));
}

void FormsRecorder::focusRequested(Form& form, Control* control) {
  s.record("focus " + (control ? controlName(form, *control) : form.name()));
}

void FormsRecorder::focusReleased(Form& form) {
  s.record("release focus " + form.name());
}

void FormsRecorder::popup(Form& form, Control& menu) {
  s.record("popup " + controlName(form, menu));
}

Picture FormsRecorder::pictureOf(Form& form) {
  s.record("snapshot " + form.name());
  // One twip to a pixel, so that the picture's size is the form's exactly.
  Picture picture;
  picture.source = form.name();
  picture.twipsPerPixel = 1;
  picture.width = static_cast<int>(std::lround(form.Width()));
  picture.height = static_cast<int>(std::lround(form.Height()));
  return picture;
}

} // namespace qb
