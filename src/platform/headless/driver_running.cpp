// The running commands: start and close, the program's events and routines,
// drops and drags, and commands that run at a later yield.

#include "platform/headless/driver_impl.h"

#include <algorithm>
#include <array>
#include <exception>
#include <string_view>
#include <utility>

#include "bar/form1.h"

namespace qb {

namespace {

// What an OLE drop proposes: copy.
constexpr int kDropEffectCopy = 1;

// Builds the argument usage for error messages: Index first when the handler is indexed, then the
// words of its shape. An indexed Mouse handler gives "Index Button Shift X Y". An Index shape on
// an indexed handler does not repeat Index.
std::string shapeUsage(const Handler& handler) {
  std::string usage = handler.indexed ? "Index" : "";
  auto add = [&](const char* words) {
    if (!usage.empty()) usage += ' ';
    usage += words;
  };
  switch (handler.shape) {
  case HandlerShape::None:
    break;
  case HandlerShape::Index:
    if (!handler.indexed) add("Index");
    break;
  case HandlerShape::Mouse:
    add("Button Shift X Y");
    break;
  case HandlerShape::OleDrag:
    add("Effect Button Shift X Y [PATH...]");
    break;
  case HandlerShape::Drag:
    add("Source X Y");
    break;
  case HandlerShape::DragOver:
    add("Source X Y State");
    break;
  case HandlerShape::Key:
    add("KeyCode Shift");
    break;
  }
  return usage.empty() ? "no arguments" : usage;
}

// Click and DblClick count as mouse events too, so the disabled and drag-mode rules apply to them.
bool isMouseEvent(std::string_view event) {
  static constexpr std::array<std::string_view, 5> kMouseEvents = {"MouseDown", "MouseUp", "MouseMove",
                                                                   "Click", "DblClick"};
  return std::find(kMouseEvents.begin(), kMouseEvents.end(), event) != kMouseEvents.end();
}

// Raises an event as the platform would for a user: a disabled control
// raises none of its own, nor is it dragged, and the mouse on it is the mouse
// on its form at the same place; a control in automatic drag mode starts a
// drag when it is pressed, so none of its mouse events, clicks included,
// reach the program.
void raiseAsTheUserWould(Form& form, const std::string& name, EventArgs args) {
  // The name is split at its last underscore, so buttonObj_Click gives control buttonObj and event
  // Click. A name whose prefix is no control, such as Form_Load, is raised as given.
  if (args.source && !args.source->Enabled()) return;
  const auto underscore = name.rfind('_');
  const std::string event = name.substr(underscore + 1);
  Control* control = form.find(name.substr(0, underscore), args.index);
  if (!control) {
    form.raise(name, args);
    return;
  }
  const bool menu = control->kind() == ControlKind::Menu || control->kind() == ControlKind::MenuItem;
  const bool mouse = !menu && isMouseEvent(event);
  // A disabled control's mouse event goes to the form, without the index and moved into form
  // coordinates. For example, a click at (5,5) on a control at Left 100 and Top 40 becomes
  // Form_Click at (105,45). Its other events are dropped.
  if (!control->Enabled()) {
    if (!mouse) return;
    args.index = -1;
    args.x += control->Left();
    args.y += control->Top();
    form.raise("Form_" + event, args);
    return;
  }
  if (mouse && control->DragMode() == 1) return;
  form.raise(name, args);
}

} // namespace

// folder() runs first, so that the program folder exists before Module1 is built. Then the forms
// are attached to the host, faults are routed to fault(), and Form1 is loaded. Once module exists,
// a second start is refused.
void ScriptDriver::Impl::startCommand(const std::vector<ScriptWord>& words) {
  arity(words, 0, 0, "no arguments");
  if (module) throw ScriptError("the program has already started");
  folder();
  module = std::make_unique<Module1>(host.platform());
  host.attach(module->forms);
  module->forms.faultReporter = [this](const std::string& message) { fault(message); };
  module->form1().Load();
  // The settings file is watched as the bar runs, as the desktop watches it.
  Module1* running = module.get();
  // The callbacks capture the module pointer, not the driver. A drive change after the program has
  // ended refreshes nothing.
  watcher.watch(module->settingsPath(), [running] { running->SettingsFileChanged(); });
  // So are the drives, for the eject button.
  driveWatcher.watch([running] {
    if (!running->ended) running->RefreshEjectDrives();
  });
}

void ScriptDriver::Impl::closeCommand(const std::vector<ScriptWord>& words) {
  arity(words, 0, 0, "no arguments");
  requireRunning();
  // Only Form1 is unloaded; what that leads to is left to the program.
  module->form1().Unload();
}

// The arguments after the routine name go to the routine as their plain text, quoted or not. An
// exception the routine throws is reported through fault rather than thrown as a ScriptError.
void ScriptDriver::Impl::callCommand(const std::vector<ScriptWord>& words) {
  if (words.size() < 2) throw ScriptError("call takes ROUTINE [ARGS...]");
  requireRunning();
  const auto& routines = module->routines();
  auto it = routines.find(words[1].text);
  if (it == routines.end()) throw ScriptError("no routine " + words[1].text);
  std::vector<std::string> args;
  for (std::size_t i = 2; i < words.size(); ++i) args.push_back(words[i].text);
  try {
    it->second(args);
  } catch (const std::exception& e) {
    fault(words[1].text + ": " + e.what());
  }
}

// Accepts NAME, NAME(I) or FORM.NAME, with Form1 as the default form. The form must be loaded. A
// bare "Form" is the form itself, with no control.
ScriptDriver::Impl::EventTarget ScriptDriver::Impl::eventTarget(const std::string& text) {
  auto parts = splitExpression(text);
  if (parts.size() > 2) throw ScriptError("bad target " + text);
  EventTarget target;
  target.form = &module->form1();
  if (parts.size() == 2) {
    if (parts[0].index) throw ScriptError("bad target " + text);
    target.form = module->forms.find(parts[0].name);
    if (!target.form) throw ScriptError("no form " + parts[0].name);
  }
  const NamePart& last = parts.back();
  if (!target.form->Loaded()) throw ScriptError(target.form->name() + " is not loaded");
  target.handlerBase = last.name;
  target.index = last.index.value_or(-1);
  if (last.name == "Form" && !last.index) return target;
  target.control = target.form->find(last.name, target.index);
  if (!target.control) throw ScriptError(target.form->name() + " has no control " + text);
  return target;
}

// Raises TARGET_<first> then TARGET_<second>; the target must have at least
// one. Nothing is dropped on a disabled control.
void ScriptDriver::Impl::raisePair(const EventTarget& target, const std::string& text, const char* first,
                                   const char* second, const EventArgs& args) {
  // For example, handlerBase Form with DragOver and DragDrop gives Form_DragOver and
  // Form_DragDrop. Only when neither handler exists is this an error. A disabled control then gets
  // neither event, and the drop follows only if the first event left the form loaded and the
  // program running.
  const std::string over = target.handlerBase + "_" + first;
  const std::string drop = target.handlerBase + "_" + second;
  if (!target.form->handler(over) && !target.form->handler(drop))
    throw ScriptError(text + " has no " + over + " or " + drop);
  if (target.control && !target.control->Enabled()) return;
  target.form->raise(over, args);
  if (target.form->Loaded() && !ended()) target.form->raise(drop, args);
}

void ScriptDriver::Impl::dropCommand(const std::vector<ScriptWord>& words) {
  if (words.size() < 2) throw ScriptError("drop takes TARGET PATH...");
  requireRunning();
  const EventTarget target = eventTarget(words[1].text);
  DropData data;
  // hasFiles is set even when no paths are given, unlike `droptext`, whose data has no files.
  data.hasFiles = true;
  for (std::size_t i = 2; i < words.size(); ++i) data.files.push_back(pathOf(words[i]));
  oleDrop(target, words[1].text, data);
}

void ScriptDriver::Impl::dropTextCommand(const std::vector<ScriptWord>& words) {
  arity(words, 1, 1, "TARGET");
  requireRunning();
  DropData data;
  oleDrop(eventTarget(words[1].text), words[1].text, data);
}

void ScriptDriver::Impl::oleDrop(const EventTarget& target, const std::string& text, DropData& data) {
  EventArgs args;
  args.index = target.index;
  args.effect = kDropEffectCopy;
  args.data = &data;
  raisePair(target, text, "OLEDragOver", "OLEDragDrop", args);
}

void ScriptDriver::Impl::dragCommand(const std::vector<ScriptWord>& words) {
  arity(words, 2, 2, "SOURCE TARGET");
  requireRunning();
  const EventTarget source = eventTarget(words[1].text);
  if (!source.control) throw ScriptError("a drag source is a control, not " + words[1].text);
  // As on the platform, only a press on an enabled control in automatic drag
  // mode starts a drag.
  if (source.control->DragMode() != 1)
    throw ScriptError(words[1].text + " is not in automatic drag mode (DragMode 1)");
  if (!source.control->Enabled()) throw ScriptError(words[1].text + " is disabled");
  // The source is checked before the target is resolved. The target may be a form.
  const EventTarget target = eventTarget(words[2].text);
  EventArgs args;
  args.index = target.index;
  args.source = source.control;
  raisePair(target, words[2].text, "DragOver", "DragDrop", args);
}

void ScriptDriver::Impl::atYieldCommand(const std::vector<ScriptWord>& words) {
  if (words.size() < 3) throw ScriptError("atyield takes N COMMAND...");
  // The rest of the line is copied into the deferred call with this line's number, so that an
  // error it raises is reported against the atyield line.
  const int n = wholeOf(words[1]);
  if (n < 1) throw ScriptError("atyield needs N of 1 or more");
  std::vector<ScriptWord> command(words.begin() + 2, words.end());
  const int line = currentLine;
  host.atYield(n, [this, command = std::move(command), line] { runDeferred(command, line); });
}

// The first word is HANDLER or FORM.HANDLER, with Form1 as the default form. A word without an
// underscore is not a handler, so it is reported as an unknown command before any check that the
// program is running.
void ScriptDriver::Impl::handlerCommand(const std::vector<ScriptWord>& words) {
  const std::string& text = words.front().text;
  std::string formName = "Form1";
  std::string name = text;
  if (const auto dot = text.find('.'); dot != std::string::npos) {
    formName = text.substr(0, dot);
    name = text.substr(dot + 1);
  }
  if (name.find('_') == std::string::npos) throw ScriptError("no command " + text);
  requireRunning();
  Form* form = module->forms.find(formName);
  if (!form) throw ScriptError("no form " + formName);
  const Handler* handler = form->handler(name);
  if (!handler) throw ScriptError(formName + " has no handler " + name);
  if (!form->Loaded()) throw ScriptError(formName + " is not loaded");

  std::size_t next = 1;
  // Each argument is taken in order; running out throws the handler's usage.
  auto take = [&]() -> const ScriptWord& {
    if (next >= words.size()) throw ScriptError(text + " takes " + shapeUsage(*handler));
    return words[next++];
  };
  EventArgs args;
  DropData data;
  // The index comes first, and the control must exist at that index.
  if (handler->indexed || handler->shape == HandlerShape::Index) {
    args.index = wholeOf(take());
    const std::string controlName = name.substr(0, name.rfind('_'));
    if (!form->find(controlName, args.index))
      throw ScriptError(formName + " has no control " + controlName + "(" + std::to_string(args.index) + ")");
  }
  auto mouse = [&] {
    args.button = wholeOf(take());
    args.shift = wholeOf(take());
    args.x = numberOf(take());
    args.y = numberOf(take());
  };
  switch (handler->shape) {
  case HandlerShape::None:
  case HandlerShape::Index:
    break;
  case HandlerShape::Mouse:
    mouse();
    break;
  case HandlerShape::OleDrag:
    args.effect = wholeOf(take());
    mouse();
    // After the effect and the four mouse values, any further words are file paths. hasFiles is
    // set only if there is at least one.
    data.hasFiles = next < words.size();
    while (next < words.size()) data.files.push_back(pathOf(words[next++]));
    args.data = &data;
    break;
  case HandlerShape::Drag:
  case HandlerShape::DragOver: {
    // The source word is resolved like a drag target and must name a control.
    const EventTarget source = eventTarget(take().text);
    if (!source.control) throw ScriptError("a drag source is a control");
    args.source = source.control;
    args.x = numberOf(take());
    args.y = numberOf(take());
    if (handler->shape == HandlerShape::DragOver) args.state = wholeOf(take());
    break;
  }
  case HandlerShape::Key:
    args.keyCode = wholeOf(take());
    args.shift = wholeOf(take());
    break;
  }
  // Words left over are refused with the same usage.
  if (next != words.size()) throw ScriptError(text + " takes " + shapeUsage(*handler));
  raiseAsTheUserWould(*form, name, args);
}

} // namespace qb
