// What a screen reader is told of the bar's controls: each control's name
// follows the model (renamed sections, moved or deleted buttons), the section
// buttons are a row of tabs with the current one selected, and the spare
// buttons kept out of sight are out of its reach too.

#include "bar/form1.h"
#include "platform/values.h"
#include "settings/module1.h"

namespace qb {

namespace {

constexpr std::int16_t kTextOnly = 3;

struct FixedName {
  const char* control;
  const char* name;
};

constexpr FixedName kFixedNames[] = {
    {"oButton", trLater("Options")},          {"aButton", trLater("About Box and Help")},
    {"reOrgBut", trLater("Edit mode")},       {"buttonLogoff", trLater("Log off")},
    {"buttonShutdown", trLater("Shut down")}, {"buttonRestart", trLater("Restart")},
    {"HScroll1", trLater("Pages")},
};

// The last part of a path, or the path when that is empty (a drive root).
std::string lastPart(const std::string& path) {
  std::string trimmed = path;
  while (trimmed.size() > 1 && (trimmed.back() == '/' || trimmed.back() == '\\')) trimmed.pop_back();
  const auto cut = trimmed.find_last_of("/\\");
  const std::string last = cut == std::string::npos ? trimmed : trimmed.substr(cut + 1);
  return last.empty() ? trimmed : last;
}

} // namespace

AccessibleInfo Form1::accessibleOf(const Control& control) const {
  const std::string& name = control.name();
  const int index = control.index();
  if (name == "sectionButton" && index >= 0 && index < kMaxSections) {
    std::string section = trimSpaces(m.SectionName[static_cast<std::size_t>(index)]);
    if (section.empty()) section = m.tr("Section ") + std::to_string(index + 1);
    return {section, AccessibleInfo::Role::Tab, index == m.CurrentSection - 1};
  }
  if (name == "buttonObj" && index >= 0 && index <= kMaxButtons) {
    const auto slot = static_cast<std::size_t>(index);
    // A text-only button reads its text; the others their tooltip, which is
    // whole where the caption is cut or missing.
    const std::string text = trimSpaces(m.ButtonText[slot]);
    const std::string tip = trimSpaces(control.ToolTipText());
    const bool textOnly = m.SizeOfSection(m.ButtonSection[slot]) == kTextOnly;
    std::string spoken = textOnly ? text : tip;
    if (spoken.empty()) spoken = textOnly ? tip : text;
    if (spoken.empty()) spoken = lastPart(m.ButtonPath[slot]);
    return {spoken};
  }
  if (name == "MinBut") {
    if (m.EjectDriveCount <= 0) return {m.tr("Eject")};
    return {m.tr("Eject ") + trimSpaces(control.Caption())};
  }
  if (name == "buttonBG" && m.CurrentSection >= 1 && m.CurrentSection <= kMaxSections)
    return {accessibleOf(sectionButton(m.CurrentSection - 1)).name};
  if (name == "hider" || name == "tempButton" || name == "tempButton2")
    return {{}, AccessibleInfo::Role::Hidden};
  for (const FixedName& fixed : kFixedNames) {
    if (name == fixed.control) return {m.tr(fixed.name)};
  }
  return Form::accessibleOf(control);
}

} // namespace qb
