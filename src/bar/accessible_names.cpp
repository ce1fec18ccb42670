// What a screen reader is told of the bar's controls: each control's name
// follows the model (renamed sections, moved or deleted buttons), the section
// buttons are a row of tabs with the current one selected, edit mode's button
// stays pressed while the mode is on, each button says what it starts, and
// the spare buttons kept out of sight are out of its reach too.

#include <algorithm>
#include <vector>

#include "bar/form1.h"
#include "bar/keyboard.h"
#include "bar/section_name.h"
#include "platform/paths.h"
#include "platform/program_command.h"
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
    {"oButton", trLater("Options")},       {"aButton", trLater("About Box and Help")},
    {"buttonLogoff", trLater("Log off")},  {"buttonShutdown", trLater("Shut down")},
    {"buttonRestart", trLater("Restart")}, {"HScroll1", trLater("Pages")},
};

// The last part of a path, or the path when that is empty (a drive root).
std::string lastPart(const std::string& path) {
  std::string trimmed = path;
  while (trimmed.size() > 1 && (trimmed.back() == '/' || trimmed.back() == '\\')) trimmed.pop_back();
  const auto cut = trimmed.find_last_of("/\\");
  const std::string last = cut == std::string::npos ? trimmed : trimmed.substr(cut + 1);
  return last.empty() ? trimmed : last;
}

// What a button's stored path starts, as a user calls it.
std::string kindOfButton(const Module1& m, std::size_t slot) {
  const std::string& stored = m.ButtonPath[slot];
  const std::string path = resolveInFolder(m.platform.programFolder, stored);
  if (isDesktopEntryName(path)) return m.tr("menu entry");
  if (isShortcutName(path)) return m.tr("shortcut");
  if ((!path.empty() && isPathSeparator(path.back())) || m.platform.files.isDirectory(path))
    return m.tr("folder");
  if (isProgramPath(path)) return m.tr("program");
  // A program given with arguments.
  if (path.find(' ') != std::string::npos && !m.platform.files.exists(path)) {
    if (const auto command = programAndArguments(path); command && isProgramPath(command->first))
      return m.tr("program");
  }
  return m.tr("document");
}

} // namespace

AccessibleInfo Form1::accessibleOf(const Control& control) const {
  const std::string& name = control.name();
  const int index = control.index();
  if (name == "sectionButton" && index >= 0 && index < kMaxSections) {
    std::string section = trimSpaces(m.SectionName[static_cast<std::size_t>(index)]);
    if (section.empty()) section = defaultSectionName(m.platform.catalog, index + 1);
    return {
        section,       AccessibleInfo::Role::Tab, index == m.CurrentSection - 1, m.tr("Sections"), index + 1,
        m.SectionCount};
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
    AccessibleInfo info{spoken};
    placeOnPage(info, index);
    return info;
  }
  if (name == "reOrgBut") return {m.tr("Edit mode"), AccessibleInfo::Role::Toggle, m.EditMode};
  if (name == "MinBut") {
    if (m.EjectDriveCount <= 0) return {m.tr("Eject")};
    // Translators: the eject button as a screen reader names it; %s is the
    // disk it ejects, as the button shows it.
    return {withArguments(m.tr("Eject %s"), {trimSpaces(control.Caption())})};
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

void Form1::placeOnPage(AccessibleInfo& info, int slot) const {
  const std::vector<int> slots = ShownSectionSlots();
  const auto at = std::find(slots.begin(), slots.end(), slot);
  const int cells = shownGrid_.rows * shownGrid_.columns;
  if (at == slots.end() || cells < 1 || m.CurrentSection < 1 || m.CurrentSection > kMaxSections) return;
  const int place = static_cast<int>(at - slots.begin());
  const int count = static_cast<int>(slots.size());
  const int page = pageOf(place, shownGrid_);
  const int pages = (count + cells - 1) / cells;
  info.group = accessibleOf(sectionButton(m.CurrentSection - 1)).name;
  if (pages > 1)
    // Translators: a section's name, then the page of its buttons shown and
    // how many pages they fill, as a screen reader says it.
    info.group = withArguments(m.tr("%s, page %s of %s"),
                               {info.group, std::to_string(page + 1), std::to_string(pages)});
  info.position = place - page * cells + 1;
  info.setSize = std::min(cells, count - page * cells);
}

std::string Form1::accessibleDescriptionOf(const Control& control) const {
  const int index = control.index();
  if (control.name() != "buttonObj" || index < 0 || index >= m.ButtonCount)
    return Form::accessibleDescriptionOf(control);
  const std::string tip = Form::accessibleDescriptionOf(control);
  const std::string kind = kindOfButton(m, static_cast<std::size_t>(index));
  return tip.empty() ? kind : kind + ", " + tip;
}

} // namespace qb
