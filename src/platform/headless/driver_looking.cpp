// The looking commands: get and set on the program's variables, forms and
// controls, ini and cat on its files, and trace of the frequent calls.

#include "platform/headless/driver_impl.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <system_error>

#include "bar/form1.h"
#include "platform/profile.h"
#include "platform/values.h"

namespace qb {

namespace {

namespace fs = std::filesystem;

// What `ini` reads with, as the program's profile calls do.
constexpr std::size_t kIniBuffer = 512;

} // namespace

// A word as a value of the same kind as `like`, as the program's code would assign it.
Variant ScriptDriver::Impl::convertLike(const Variant& like, const ScriptWord& word) {
  // The current value's kind decides the result. A string target takes the word verbatim, so "12"
  // stays text. A bool target goes through parseFlag. Any other target becomes a double, with True
  // as -1 and False as 0. For example, `set x True` on a numeric x stores -1.
  if (std::holds_alternative<std::string>(like)) return word.text;
  if (std::holds_alternative<bool>(like)) {
    if (auto flag = parseFlag(word.text)) return *flag;
    throw ScriptError(word.text + " is not True, False or a number");
  }
  if (auto n = parseScriptNumber(word.text)) return *n;
  if (equalsIgnoreCase(word.text, "True")) return -1.0;
  if (equalsIgnoreCase(word.text, "False")) return 0.0;
  throw ScriptError(word.text + " is not a number");
}

// Forms are tried in this order: a lone variable, Screen.Width or Screen.Height, FORM.Screen.PROP,
// a form property or form-kept variable, and a control property. When the first part is not a
// form, two parts are read as a control and its property on Form1.
ScriptDriver::Impl::Target ScriptDriver::Impl::resolveTarget(const std::string& text) {
  requireStarted();
  const auto parts = splitExpression(text);
  Target target;
  if (parts.size() == 1) {
    target.name = parts[0].name;
    target.index = parts[0].index.value_or(-1);
    // The variable must already be readable. The message tells a bare array name apart from a
    // missing name or element.
    if (!module->getVariable(target.name, target.index)) {
      if (module->isArrayVariable(target.name) && !parts[0].index)
        throw ScriptError(target.name + " is an array: give an index");
      throw ScriptError(parts[0].index ? "no element " + text : "no variable " + text);
    }
    return target;
  }
  // Screen with an index, or any other property, falls through to the later forms.
  if (parts.size() == 2 && parts[0].name == "Screen" && !parts[0].index && !parts[1].index &&
      (parts[1].name == "Width" || parts[1].name == "Height")) {
    target.kind = Target::Kind::Screen;
    target.name = parts[1].name;
    return target;
  }
  // The monitor a form stands on: "Form1.Screen.Left".
  if (parts.size() == 3 && parts[1].name == "Screen" && !parts[0].index && !parts[1].index &&
      !parts[2].index) {
    static constexpr std::string_view kScreenProperties[] = {"Left", "Top", "Width", "Height"};
    Form* form = module->forms.find(parts[0].name);
    if (form && std::find(std::begin(kScreenProperties), std::end(kScreenProperties), parts[2].name) !=
                    std::end(kScreenProperties)) {
      target.kind = Target::Kind::FormScreen;
      target.form = form;
      target.name = parts[2].name;
      return target;
    }
  }
  // More than three parts never name anything here.
  if (parts.size() > 3) throw ScriptError("bad expression " + text);
  std::size_t at = 0;
  // An indexed first part cannot be a form, so "buttonObj(3).Caption" is read as a control on
  // Form1. With three parts, the first part must be a form.
  Form* form = parts[0].index ? nullptr : module->forms.find(parts[0].name);
  if (form) {
    ++at;
  } else if (parts.size() == 3) {
    throw ScriptError("no form " + parts[0].name);
  } else {
    form = &module->form1();
  }
  // This branch is reached only when a form was named, so at is 1. Form properties match in any
  // case, are stored in the spelling of the list and refuse an index.
  if (parts.size() - at == 1) {
    const NamePart& property = parts[at];
    static constexpr std::string_view kFormProperties[] = {"Loaded",    "Caption", "Left",    "Top",
                                                           "Width",     "Height",  "Visible", "WindowState",
                                                           "BackColor", "TopMost", "Hint"};
    for (const auto candidate : kFormProperties) {
      if (equalsIgnoreCase(candidate, property.name) && !property.index) {
        target.kind = Target::Kind::Form;
        target.form = form;
        target.name = std::string(candidate);
        return target;
      }
    }
    // A variable kept by a form ("frmTray.TrayBusy"), if the program has one.
    target.name = text;
    target.index = property.index.value_or(-1);
    if (module->getVariable(target.name, target.index)) return target;
    throw ScriptError(form->name() + " has no property " + property.name);
  }
  const NamePart& controlPart = parts[at];
  const NamePart& property = parts[at + 1];
  Control* control = form->find(controlPart.name, controlPart.index.value_or(-1));
  if (!control)
    throw ScriptError(form->name() + " has no control " + parts[at].name +
                      (controlPart.index ? "(" + std::to_string(*controlPart.index) + ")" : ""));
  target.kind = Target::Kind::Control;
  target.form = form;
  target.control = control;
  target.name = property.name;
  // A DriveListBox's ListCount and List(i) are served without a Property. target.property stays
  // empty, and an index out of range is not refused here.
  if (control->kind() == ControlKind::DriveListBox && property.name == "ListCount" && !property.index)
    return target;
  if (control->kind() == ControlKind::DriveListBox && property.name == "List" && property.index) {
    target.index = *property.index;
    return target;
  }
  const auto found = propertyFromName(property.name);
  // The name must map to a Property the control has, without an index. List on any control is
  // refused here, so it is reachable only through the DriveListBox case.
  if (!found || property.index || !control->has(*found) || *found == Property::List)
    throw ScriptError(control->path() + " has no property " + property.name);
  target.property = found;
  return target;
}

// The Variable case dereferences the lookup that resolveTarget found present. The other cases read
// the form, screen or control live.
Variant ScriptDriver::Impl::valueOf(const Target& target) {
  switch (target.kind) {
  case Target::Kind::Variable:
    return *module->getVariable(target.name, target.index);
  case Target::Kind::Screen:
    return target.name == "Width" ? module->forms.screenWidth() : module->forms.screenHeight();
  case Target::Kind::FormScreen: {
    const ScreenRect screen = target.form->Screen();
    if (target.name == "Left") return screen.Left;
    if (target.name == "Top") return screen.Top;
    if (target.name == "Width") return screen.Width;
    // Height is the fallback; resolveTarget admits only the four names.
    return screen.Height;
  }
  case Target::Kind::Form: {
    const Form& f = *target.form;
    const std::string& p = target.name;
    if (p == "Loaded") return f.Loaded();
    if (p == "Caption") return f.Caption();
    if (p == "Left") return f.Left();
    if (p == "Top") return f.Top();
    if (p == "Width") return f.Width();
    if (p == "Height") return f.Height();
    if (p == "Visible") return f.Visible();
    // WindowState and BackColor are returned as doubles, so convertLike treats a value set on them
    // as a number.
    if (p == "WindowState") return static_cast<double>(f.WindowState());
    if (p == "BackColor") return static_cast<double>(f.BackColor());
    if (p == "Hint") {
      const std::optional<FormHint> hint = f.hint();
      return hint ? hint->text : std::string();
    }
    // TopMost is the one listed name that remains.
    return f.TopMost();
  }
  case Target::Kind::Control:
    break;
  }
  const Control& c = *target.control;
  if (!target.property) {
    if (target.name == "ListCount") return static_cast<double>(c.ListCount());
    const auto& list = c.List();
    // An index out of range reads as an empty string rather than an error. For example, List(5)
    // with a ListCount of 3 gives "".
    return target.index >= 0 && target.index < c.ListCount() ? list[static_cast<std::size_t>(target.index)]
                                                             : std::string();
  }
  return c.get(*target.property);
}

void ScriptDriver::Impl::getCommand(const std::vector<ScriptWord>& words) {
  arity(words, 1, 1, "EXPR");
  const Target target = resolveTarget(words[1].text);
  std::string shown;
  // A Picture is shown as its quoted source path, or as none, rather than as a formatted value.
  // The comparison is false when there is no property.
  if (target.property == Property::Picture) {
    const std::string& source = target.control->Picture().source;
    shown = source.empty() ? "none" : quoteText(source);
  } else {
    shown = formatValue(valueOf(target));
  }
  transcript.line(words[1].text + " = " + shown);
}

void ScriptDriver::Impl::setCommand(const std::vector<ScriptWord>& words) {
  arity(words, 2, 2, "EXPR VALUE");
  const Target target = resolveTarget(words[1].text);
  // The current value is read first, so that the word is converted to the same kind. A target that
  // cannot be read therefore cannot be set either.
  const Variant value = convertLike(valueOf(target), words[2]);
  switch (target.kind) {
  case Target::Kind::Variable:
    if (!module->setVariable(target.name, target.index, value))
      throw ScriptError("cannot set " + words[1].text);
    return;
  case Target::Kind::Screen: {
    // Only one side of the primary screen changes; the other keeps its present size.
    const double n = std::get<double>(value);
    if (target.name == "Width")
      host.resizePrimaryScreen(n, module->forms.screenHeight());
    else
      host.resizePrimaryScreen(module->forms.screenWidth(), n);
    return;
  }
  case Target::Kind::FormScreen:
    // FormScreen targets can be read only.
    throw ScriptError(words[1].text + " is the monitor the form stands on: set the monitors instead");
  case Target::Kind::Form:
    if (target.name == "Hint") throw ScriptError("cannot set " + words[1].text);
    setFormProperty(*target.form, target.name, value);
    return;
  case Target::Kind::Control:
    // ListCount and List(i) have no Property, so they are refused. So is any set the control
    // rejects.
    if (!target.property || !target.control->set(*target.property, value))
      throw ScriptError("cannot set " + words[1].text);
    return;
  }
}

// Each branch dereferences the pointer of the kind that valueOf gave for that property, since
// setCommand converted the value with convertLike. A true Loaded loads the form and a false one
// unloads it. WindowState is rounded to 16 bits and BackColor to 32. The final branch is TopMost,
// because the caller refuses Hint.
void ScriptDriver::Impl::setFormProperty(Form& form, const std::string& property, const Variant& value) {
  const auto* text = std::get_if<std::string>(&value);
  const auto* n = std::get_if<double>(&value);
  const auto* flag = std::get_if<bool>(&value);
  if (property == "Loaded") {
    if (*flag)
      form.Load();
    else
      form.Unload();
  } else if (property == "Caption") {
    form.setCaption(*text);
  } else if (property == "Left") {
    form.setLeft(*n);
  } else if (property == "Top") {
    form.setTop(*n);
  } else if (property == "Width") {
    form.setWidth(*n);
  } else if (property == "Height") {
    form.setHeight(*n);
  } else if (property == "Visible") {
    form.setVisible(*flag);
  } else if (property == "WindowState") {
    form.setWindowState(roundToInt16(*n));
  } else if (property == "BackColor") {
    form.setBackColor(roundToInt32(*n));
  } else {
    form.SetTopMost(*flag);
  }
}

void ScriptDriver::Impl::iniCommand(const std::vector<ScriptWord>& words) {
  arity(words, 3, 3, "FILE SECTION KEY");
  ProfileStore profile;
  // An absent key reads as the empty default and shows as "".
  const std::string value = profile.read(pathOf(words[1]), words[2].text, words[3].text, "", kIniBuffer);
  transcript.line("[" + words[2].text + "] " + words[3].text + " = " + quoteText(value));
}

// A file that is missing or not regular, such as a folder, prints one "missing" line. Otherwise
// the bytes are printed between a header and an "end of" line, one piece per line. Each piece ends
// just after its '\n', which stays in the text given to escapeBytes. A last piece without a
// newline is printed too, and an empty file prints only the two framing lines.
void ScriptDriver::Impl::catCommand(const std::vector<ScriptWord>& words) {
  arity(words, 1, 1, "FILE");
  const std::string& name = words[1].text;
  const std::string path = pathOf(words[1]);
  std::error_code ec;
  std::ifstream in(path, std::ios::binary);
  if (!fs::is_regular_file(path, ec) || !in) {
    transcript.line("cat " + name + ": missing");
    return;
  }
  const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  transcript.line("cat " + name);
  std::size_t start = 0;
  while (start < bytes.size()) {
    const auto lf = bytes.find('\n', start);
    const std::size_t end = lf == std::string::npos ? bytes.size() : lf + 1;
    transcript.line(escapeBytes(std::string_view(bytes).substr(start, end - start), false));
    start = end;
  }
  transcript.line("end of " + name);
}

// The flags are set on the host's trace, and "all" sets sleep, yield and move together. Any other
// word for on/off or KIND throws.
void ScriptDriver::Impl::traceCommand(const std::vector<ScriptWord>& words) {
  arity(words, 2, 2, "on|off KIND");
  if (words[1].text != "on" && words[1].text != "off") throw ScriptError("trace takes on or off");
  const bool on = words[1].text == "on";
  auto& trace = host.trace();
  const std::string& kind = words[2].text;
  if (kind == "sleep") {
    trace.sleep = on;
  } else if (kind == "yield") {
    trace.yield = on;
  } else if (kind == "move") {
    trace.move = on;
  } else if (kind == "all") {
    trace.sleep = trace.yield = trace.move = on;
  } else {
    throw ScriptError("trace KIND is sleep, yield, move or all");
  }
}

} // namespace qb
