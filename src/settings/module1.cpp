/*
 * Builds Module1's forms and lets outside callers reach its state and actions by name. A table
 * maps each variable name to getter and setter closures over a member pointer, passing values as a
 * Variant of text, number or bool. registerRoutines binds routine names to member calls whose
 * string arguments are read as numbers or text. A few small actions live here too: sound cues,
 * keeping a form on top and closing the options panel.
 */
#include "settings/module1.h"

#include <charconv>

#include "bar/form1.h"
#include "help/about.h"
#include "help/tour.h"
#include "options/frmoptions.h"
#include "platform/values.h"
#include "settings/convert_notice.h"
#include "settings/splash.h"
#include "window/form2.h"
#include "window/frmtray.h"

namespace qb {

Module1::Module1(Platform& host)
    : platform(host), form1_(std::make_unique<Form1>(*this, forms)),
      splash_(std::make_unique<frmSplash>(host.catalog, forms)),
      form2_(std::make_unique<Form2>(*this, forms)), tray_(std::make_unique<frmTray>(*this, forms)),
      convertNotice_(std::make_unique<fConvert>(host.catalog, forms)),
      about_(std::make_unique<frmAbout>(*this, forms)), tour_(std::make_unique<frmTour>(*this, forms)),
      optionsPanel_(std::make_unique<frmOptions>(*this, forms)) {
  // Routines are registered before anyone can call them by name. The screens hook forwards each
  // change, with the screens as they were before it, to ScreensChanged.
  registerRoutines();
  forms.screensChanged = [this](const Screens& before) { ScreensChanged(before); };
}

// Defined here, where every form's type is complete, as unique_ptr needs in order to delete them.
Module1::~Module1() = default;

// Cues are files in the program folder named after the cue plus ".wav". EnableSound at 0 silences
// every cue.
void Module1::PlaySoundCue(const std::string& name, bool wait) {
  if (EnableSound == 0) return;
  // Waiting maps to 0 and not waiting to 1 in the sound service's second argument.
  platform.sound.play(inProgramFolder(name + ".wav"), wait ? 0 : 1);
}

void Module1::SetOnTop(Form& form, bool onTop) {
  form.SetTopMost(onTop);
}

void Module1::CloseOptionsPanel() {
  // The flag is cleared before Unload, so a second call, including one made during the unload,
  // returns here and does nothing.
  if (OptionsOpen == 0) return;
  OptionsOpen = 0;
  // Unloading stores and applies the panel's settings.
  optionsPanel().Unload();
}

// ---------------------------------------------------------------- reflection

namespace {

// One entry of the reflection table. array says whether the variable takes an index; get answers
// nullopt, and set false, when the index or the value's type does not fit.
struct Variable {
  bool array = false;
  std::function<std::optional<Variant>(const Module1&, int)> get;
  std::function<bool(Module1&, int, const Variant&)> set;
};

// Numbers pass through as they are. true becomes -1 and false 0. Text is no number, so it gives
// nullopt.
std::optional<double> asNumber(const Variant& value) {
  if (const auto* d = std::get_if<double>(&value)) return *d;
  if (const auto* b = std::get_if<bool>(&value)) return *b ? -1.0 : 0.0;
  return std::nullopt;
}

// A scalar takes no index: only a negative index reaches the member, and 0 or more is refused.
template <class T> Variable scalar(T Module1::*member) {
  Variable v;
  v.get = [member](const Module1& m, int index) -> std::optional<Variant> {
    if (index >= 0) return std::nullopt;
    const T& held = m.*member;
    // Text and bool members come back as they are; every other type comes back as a double.
    if constexpr (std::is_same_v<T, std::string>)
      return Variant(held);
    else if constexpr (std::is_same_v<T, bool>)
      return Variant(held);
    else
      return Variant(static_cast<double>(held));
  };
  v.set = [member](Module1& m, int index, const Variant& value) {
    if (index >= 0) return false;
    // Text members accept only a text value. The others accept a number or a bool through
    // asNumber; for example, true sets an int16 member to -1, and 3.0 sets a bool member to true.
    if constexpr (std::is_same_v<T, std::string>) {
      const auto* s = std::get_if<std::string>(&value);
      if (!s) return false;
      m.*member = *s;
    } else {
      auto n = asNumber(value);
      if (!n) return false;
      if constexpr (std::is_same_v<T, bool>)
        m.*member = *n != 0;
      else if constexpr (std::is_same_v<T, std::int16_t>)
        m.*member = roundToInt16(*n);
      else
        m.*member = roundToInt32(*n);
    }
    return true;
  };
  return v;
}

// Array elements take an index from 0 to N-1; any other index reads nullopt and writes false,
// touching nothing. Unlike scalar there is no bool branch: elements that are not text read as
// double and are written rounded to int16, or else to int32.
template <class T, std::size_t N> Variable array(std::array<T, N> Module1::*member) {
  Variable v;
  v.array = true;
  v.get = [member](const Module1& m, int index) -> std::optional<Variant> {
    if (index < 0 || static_cast<std::size_t>(index) >= N) return std::nullopt;
    const T& held = (m.*member)[static_cast<std::size_t>(index)];
    if constexpr (std::is_same_v<T, std::string>)
      return Variant(held);
    else
      return Variant(static_cast<double>(held));
  };
  v.set = [member](Module1& m, int index, const Variant& value) {
    if (index < 0 || static_cast<std::size_t>(index) >= N) return false;
    T& held = (m.*member)[static_cast<std::size_t>(index)];
    if constexpr (std::is_same_v<T, std::string>) {
      const auto* s = std::get_if<std::string>(&value);
      if (!s) return false;
      held = *s;
    } else {
      auto n = asNumber(value);
      if (!n) return false;
      if constexpr (std::is_same_v<T, std::int16_t>)
        held = roundToInt16(*n);
      else
        held = roundToInt32(*n);
    }
    return true;
  };
  return v;
}

// Built once, on the first call, then shared by every lookup. Names found neither here nor among
// the special cases that getVariable and setVariable check first are unknown.
const std::map<std::string, Variable, std::less<>>& variables() {
  static const std::map<std::string, Variable, std::less<>> table = {
      {"EnableSound", scalar(&Module1::EnableSound)},
      {"EnableColors", scalar(&Module1::EnableColors)},
      {"EnableOnTop", scalar(&Module1::EnableOnTop)},
      {"EnableHide", scalar(&Module1::EnableHide)},
      {"EnableShade", scalar(&Module1::EnableShade)},
      {"EnableSystemButtons", scalar(&Module1::EnableSystemButtons)},
      {"WindowShade", scalar(&Module1::WindowShade)},
      {"WindowShadeMode", scalar(&Module1::WindowShadeMode)},
      {"EjectAll", scalar(&Module1::EjectAll)},
      {"UseHomeSection", scalar(&Module1::UseHomeSection)},
      {"HomeSection", scalar(&Module1::HomeSection)},
      {"sFontName", scalar(&Module1::sFontName)},
      {"sFontSize", scalar(&Module1::sFontSize)},
      {"sFontBold", scalar(&Module1::sFontBold)},
      {"sFontItalic", scalar(&Module1::sFontItalic)},
      {"bFontName", scalar(&Module1::bFontName)},
      {"bFontSize", scalar(&Module1::bFontSize)},
      {"bFontBold", scalar(&Module1::bFontBold)},
      {"bFontItalic", scalar(&Module1::bFontItalic)},
      {"EjectDrives", array(&Module1::EjectDrives)},
      {"EjectDriveCount", scalar(&Module1::EjectDriveCount)},
      {"EjectIndex", scalar(&Module1::EjectIndex)},
      {"SettingsLoaded", scalar(&Module1::SettingsLoaded)},
      {"AppTitle", scalar(&Module1::AppTitle)},
      {"LinkCopyCounter", scalar(&Module1::LinkCopyCounter)},
      {"ButtonsMoved", scalar(&Module1::ButtonsMoved)},
      {"SavedLeft", scalar(&Module1::SavedLeft)},
      {"SavedTop", scalar(&Module1::SavedTop)},
      {"SavedWidth", scalar(&Module1::SavedWidth)},
      {"SavedHeight", scalar(&Module1::SavedHeight)},
      {"SectionCount", scalar(&Module1::SectionCount)},
      {"CurrentSection", scalar(&Module1::CurrentSection)},
      {"SectionName", array(&Module1::SectionName)},
      {"SectionSize", array(&Module1::SectionSize)},
      {"SectionColor", array(&Module1::SectionColor)},
      {"MenuIndex", scalar(&Module1::MenuIndex)},
      {"ButtonCount", scalar(&Module1::ButtonCount)},
      {"ButtonPath", array(&Module1::ButtonPath)},
      {"ButtonSection", array(&Module1::ButtonSection)},
      {"ButtonText", array(&Module1::ButtonText)},
      {"ButtonIcon", array(&Module1::ButtonIcon)},
      {"LinkTarget", scalar(&Module1::LinkTarget)},
      {"LinkWorkDir", scalar(&Module1::LinkWorkDir)},
      {"LinkArguments", scalar(&Module1::LinkArguments)},
      {"LinkFault", scalar(&Module1::LinkFault)},
      {"CopySourceList", scalar(&Module1::CopySourceList)},
      {"ButtonDown", scalar(&Module1::ButtonDown)},
      {"EditMode", scalar(&Module1::EditMode)},
      {"EditMovesPending", scalar(&Module1::EditMovesPending)},
      {"ShadeBusy", scalar(&Module1::ShadeBusy)},
      {"OptionsOpen", scalar(&Module1::OptionsOpen)},
      {"UnsavedChanges", scalar(&Module1::UnsavedChanges)},
  };
  return table;
}

// A missing argument reads as 0 here and as empty text in textArg, so a routine called with too
// few arguments still runs with those values.
double numberArg(const std::vector<std::string>& args, std::size_t i) {
  return i < args.size() ? leadingNumber(args[i]) : 0.0;
}

std::string textArg(const std::vector<std::string>& args, std::size_t i) {
  return i < args.size() ? args[i] : std::string();
}

} // namespace

// IsNT and frmTray.TrayBusy belong to other forms and are answered before the table, each only
// when no index is given. setVariable has no case for TrayBusy and the table lacks it, so setting
// it fails.
std::optional<Variant> Module1::getVariable(const std::string& name, int index) const {
  if (name == "IsNT" && index < 0) return Variant(static_cast<double>(form1_->IsNT));
  if (name == "frmTray.TrayBusy" && index < 0) return Variant(tray_->TrayBusy());
  auto it = variables().find(name);
  if (it == variables().end()) return std::nullopt;
  return it->second.get(*this, index);
}

bool Module1::setVariable(const std::string& name, int index, const Variant& value) {
  // IsNT is set from a number or a bool and rounded to int32. Text is refused.
  if (name == "IsNT" && index < 0) {
    auto n = asNumber(value);
    if (!n) return false;
    form1_->IsNT = roundToInt32(*n);
    return true;
  }
  auto it = variables().find(name);
  if (it == variables().end()) return false;
  return it->second.set(*this, index, value);
}

// Only table entries can be arrays; IsNT and TrayBusy are not in the table, so they report false.
bool Module1::isArrayVariable(const std::string& name) const {
  auto it = variables().find(name);
  return it != variables().end() && it->second.array;
}

void Module1::registerRoutines() {
  // Reads argument i through numberArg, so a missing one gives 0, then rounds it to int16.
  auto int16Arg = [](const std::vector<std::string>& args, std::size_t i) {
    return roundToInt16(numberArg(args, i));
  };
  // Each routine's name is the member's own, or Form1.member or frmTray.member for those forms.
  // Every lambda captures this, so routines must not be run after the Module1 is gone.
  addRoutine("SaveSettings", [this](const auto&) { SaveSettings(); });
  addRoutine("SaveOptions", [this](const auto&) { SaveOptions(); });
  addRoutine("SaveButtons", [this](const auto&) { SaveButtons(); });
  addRoutine("StartUp", [this](const auto&) { StartUp(); });
  addRoutine("LoadSettings", [this](const auto&) { LoadSettings(); });
  addRoutine("LoadOptions", [this](const auto&) { LoadOptions(); });
  addRoutine("DeleteTempFiles", [this](const auto&) { DeleteTempFiles(); });
  addRoutine("LoadSections", [this](const auto&) { LoadSections(); });
  addRoutine("LoadButtons", [this](const auto&) { LoadButtons(); });
  addRoutine("MarkCurrentSection", [this, int16Arg](const auto& a) { MarkCurrentSection(int16Arg(a, 0)); });
  addRoutine("SetSectionSize",
             [this, int16Arg](const auto& a) { SetSectionSize(int16Arg(a, 0), int16Arg(a, 1)); });
  addRoutine("DrawButtonIcon",
             [this, int16Arg](const auto& a) { DrawButtonIcon(textArg(a, 0), int16Arg(a, 1)); });
  addRoutine("RemoveButton", [this, int16Arg](const auto& a) { RemoveButton(int16Arg(a, 0)); });
  addRoutine("MoveButton", [this, int16Arg](const auto& a) { MoveButton(int16Arg(a, 0), int16Arg(a, 1)); });
  addRoutine("MoveSection", [this, int16Arg](const auto& a) { MoveSection(int16Arg(a, 0), int16Arg(a, 1)); });
  addRoutine("ApplyFonts", [this](const auto&) { ApplyFonts(); });
  addRoutine("EditButtonText", [this](const auto&) { EditButtonText(); });
  addRoutine("EditTooltip", [this](const auto&) { EditTooltip(); });
  addRoutine("DeleteTooltip", [this](const auto&) { DeleteTooltip(); });
  addRoutine("DeleteButtonText", [this](const auto&) { DeleteButtonText(); });
  // A cue waits when its second argument reads as a number other than 0, or is the text "True"
  // exactly. A missing second argument reads as 0 and as empty text, so the cue does not wait.
  addRoutine("PlaySoundCue", [this](const auto& a) {
    PlaySoundCue(textArg(a, 0), numberArg(a, 1) != 0 || textArg(a, 1) == "True");
  });
  addRoutine("ShadeToggle", [this](const auto&) { ShadeToggle(); });
  addRoutine("Form1.ArrangeButtons", [this](const auto&) { form1_->ArrangeButtons(); });
  // No control is passed; the wheel amount is the first argument rounded to int16.
  addRoutine("Form1.MouseWheel",
             [this](const auto& a) { form1_->MouseWheel(nullptr, roundToInt16(numberArg(a, 0))); });
  addRoutine("EjectAllDrives", [this](const auto&) { EjectAllDrives(); });
  addRoutine("Form1.ExitLogoff", [this](const auto&) { form1_->ExitLogoff(); });
  addRoutine("Form1.ExitRestart", [this](const auto&) { form1_->ExitRestart(); });
  addRoutine("Form1.ExitShutdown", [this](const auto&) { form1_->ExitShutdown(); });
  addRoutine("Form1.EnableShutdownPrivilege", [this](const auto&) { form1_->EnableShutdownPrivilege(); });
  addRoutine("frmTray.TrayAdd", [this](const auto&) { tray_->TrayAdd(); });
  addRoutine("frmTray.TrayRemove", [this](const auto&) { tray_->TrayRemove(); });
  addRoutine("frmTray.BringBack", [this](const auto&) { tray_->BringBack(); });
  addRoutine("ActivatedByLaterCopy", [this](const auto& a) { ActivatedByLaterCopy(textArg(a, 0)); });
  // The second argument is read by the same rule as PlaySoundCue's wait flag.
  addRoutine("ToggledByLaterCopy", [this](const auto& a) {
    ToggledByLaterCopy(textArg(a, 0), numberArg(a, 1) != 0 || textArg(a, 1) == "True");
  });
  // The conversion's steps can each be called by name on their own. ConvertOldSettings runs
  // LoadOldOptions, LoadOldSections, LoadOldButtons and FinishConversion in that order when it is
  // not stopped early.
  addRoutine("ConvertOldSettings", [this](const auto&) { ConvertOldSettings(); });
  addRoutine("LoadOldOptions", [this](const auto&) { LoadOldOptions(); });
  addRoutine("LoadOldSections", [this](const auto&) { LoadOldSections(); });
  addRoutine("LoadOldButtons", [this](const auto&) { LoadOldButtons(); });
  addRoutine("FinishConversion", [this](const auto&) { FinishConversion(); });
  addRoutine("RetrySave", [this](const auto&) { RetrySave(); });
  addRoutine("SettingsFileChanged", [this](const auto&) { SettingsFileChanged(); });
}

} // namespace qb
