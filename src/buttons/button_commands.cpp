// The button menu: the text, tooltip and icon of one button, and deleting
// one button or all buttons of the current section.

#include <algorithm>
#include <cstddef>

#include "bar/form1.h"
#include "platform/paths.h"
#include "platform/values.h"
#include "settings/module1.h"
#include "settings/records.h"

namespace qb {

namespace {

constexpr std::int16_t kSmallSize = 0;
constexpr std::int16_t kTextOnlySize = 3;

// The menu acts on the button its press recorded; a slot that holds no live
// button (a stale index from a script or an earlier deletion) is left alone.
bool isLiveSlot(const Module1& m, int slot) {
  return slot >= 0 && slot < m.ButtonCount && m.ButtonSection[static_cast<std::size_t>(slot)] != 0;
}

// The slot's one record with all five fields as they stand now.
ButtonRecord recordOf(Module1& m, int slot) {
  const auto s = static_cast<std::size_t>(slot);
  return {m.ButtonPath[s], m.ButtonSection[s], m.form1().buttonObj(slot).ToolTipText(), m.ButtonText[s],
          m.ButtonIcon[s]};
}

// Rewrites the slot's one record with all five fields as they stand now.
void writeButtonRecord(Module1& m, int slot) {
  m.WriteKey("Buttons", "Button" + std::to_string(slot + 1), formatButtonRecord(recordOf(m, slot)));
}

// False, after saying why, when the file could not keep `record`: a record
// that does not read back as written would hide this button and every later
// one at the next start.
bool fileKeeps(Module1& m, const ButtonRecord& record, RecordPart changed) {
  const RecordFault fault = m.StoredRecordFault(formatButtonRecord(record));
  if (fault == RecordFault::none) return true;
  // Translators: %s is why, as a clause ("its text holds a line break, ...").
  m.platform.dialogs.messageBox(withArguments(m.tr("The button cannot keep this: %s."),
                                              {faultReason(m.platform.catalog, fault, changed)}),
                                MessageStyle::Ok, m.AppTitle);
  return false;
}

// A text-only button shows no picture: its icon is drawn only where the
// section shows pictures.
bool showsPicture(const Module1& m, int slot) {
  return m.SizeOfSection(m.ButtonSection[static_cast<std::size_t>(slot)]) != kTextOnlySize;
}

} // namespace

void Form1::registerButtonCommandHandlers() {
  on("addbuttontext_Click", [this] { addbuttontext_Click(); });
  on("tooltip_Click", [this] { tooltip_Click(); });
  on("deltip_Click", [this] { deltip_Click(); });
  on("delbuttext_Click", [this] { delbuttext_Click(); });
  on("reseticon_Click", [this] { reseticon_Click(); });
  on("icon_Click", [this] { icon_Click(); });
  on("delete_Click", [this] { delete_Click(); });
  on("deleteall_Click", [this] { deleteall_Click(); });
  on("properties_Click", [this] { properties_Click(); });
}

void Form1::addbuttontext_Click() {
  if (m.SizeOfSection(m.CurrentSection) == kSmallSize) {
    m.platform.dialogs.messageBox(m.tr("This section must be using large buttons to add text..."),
                                  MessageStyle::Ok, m.AppTitle);
    return;
  }
  m.EditButtonText();
}

void Form1::tooltip_Click() {
  m.EditTooltip();
}

void Form1::deltip_Click() {
  m.DeleteTooltip();
}

void Form1::delbuttext_Click() {
  m.DeleteButtonText();
}

void Form1::reseticon_Click() {
  const int slot = m.MenuIndex;
  if (!isLiveSlot(m, slot)) return;
  const auto s = static_cast<std::size_t>(slot);
  m.ButtonIcon[s] = "";
  writeButtonRecord(m, slot);
  std::string source = m.ButtonPath[s];
  if (isShortcutName(source) || isProgramInfoName(source))
    source = resolveInFolder(m.platform.programFolder, source);
  if (showsPicture(m, slot)) m.DrawButtonIcon(source, m.MenuIndex);
}

void Form1::icon_Click() {
  const int slot = m.MenuIndex;
  if (!isLiveSlot(m, slot)) return;
  // Cancel ends the command before anything changes.
  const auto chosen = m.platform.dialogs.fileDialog();
  if (!chosen || chosen->empty()) return;
  ButtonRecord record = recordOf(m, slot);
  record.icon = *chosen;
  if (!fileKeeps(m, record, RecordPart::icon)) return;
  m.ButtonIcon[static_cast<std::size_t>(slot)] = *chosen;
  writeButtonRecord(m, slot);
  if (showsPicture(m, slot)) m.DrawButtonIcon(*chosen, m.MenuIndex, Module1::IconKind::Chosen);
}

void Form1::properties_Click() {
  const int slot = m.MenuIndex;
  if (!isLiveSlot(m, slot)) return;
  const auto s = static_cast<std::size_t>(slot);
  const ButtonRecord current = recordOf(m, slot);
  ButtonProperties shown{current.path, current.text, current.tooltip, current.icon};
  // A shortcut copy's dated name says nothing: what it starts is shown too.
  if (isShortcutName(current.path)) {
    const ShortcutInfo info =
        m.platform.shortcuts.read(resolveInFolder(m.platform.programFolder, current.path));
    shown.startsName = singleLine(info.name);
    shown.startsProgram = info.target;
  }
  auto answer = m.platform.dialogs.propertiesDialog(shown);
  // The same refusals as the text and tooltip edits: a pasted line break
  // becomes a space, an empty answer changes nothing, and a path the file
  // cannot keep is refused with the reason.
  if (answer) *answer = singleLine(*answer);
  if (!answer || answer->empty() || *answer == current.path) return;
  ButtonRecord record = current;
  record.path = *answer;
  if (!fileKeeps(m, record, RecordPart::path)) return;
  m.ButtonPath[s] = *answer;
  writeButtonRecord(m, slot);
  // The button's own icon follows its new path; a chosen icon stays.
  if (m.ButtonIcon[s].empty() && showsPicture(m, slot)) {
    std::string source = *answer;
    if (isShortcutName(source) || isProgramInfoName(source))
      source = resolveInFolder(m.platform.programFolder, source);
    m.DrawButtonIcon(source, m.MenuIndex);
  }
}

void Form1::delete_Click() {
  if (!isLiveSlot(m, m.MenuIndex)) return;
  const std::vector<int> before = ShownSectionSlots();
  const auto place = std::find(before.begin(), before.end(), m.MenuIndex) - before.begin();
  const bool focused = ActiveControl() == &buttonObj(m.MenuIndex);
  {
    // One save drops the record; the shortcut copy goes after it.
    SettingsSave save(m);
    m.RemoveButton(static_cast<std::int16_t>(m.MenuIndex + 1));
    m.SaveButtons();
    m.LoadButtons();
  }
  if (!focused || !Loaded()) return;
  // The keyboard stays in the section: on the button now in the deleted
  // one's place, else the last, else the section button.
  const std::vector<int> after = ShownSectionSlots();
  if (after.empty())
    sectionButton(m.CurrentSection - 1).SetFocus();
  else
    FocusButton(after[static_cast<std::size_t>(std::min<std::ptrdiff_t>(place, std::ssize(after) - 1))]);
}

void Form1::deleteall_Click() {
  if (m.platform.dialogs.messageBox(m.tr("Delete All Buttons in this Section?"), MessageStyle::YesNo,
                                    m.tr("Confirmation")) != MessageResult::Yes)
    return;
  SettingsSave save(m);
  for (int n = 1; n <= m.ButtonCount; ++n) {
    if (m.ButtonSection[static_cast<std::size_t>(n - 1)] == m.CurrentSection)
      m.RemoveButton(static_cast<std::int16_t>(n));
  }
  m.SaveButtons();
  m.LoadButtons();
}

void Module1::EditButtonText() {
  const int slot = MenuIndex;
  if (!isLiveSlot(*this, slot)) return;
  const auto s = static_cast<std::size_t>(slot);
  auto answer = platform.dialogs.inputBox(tr("Enter Button Text..."), tr("Button Text"), ButtonText[s]);
  // A pasted line break would end the record's line in the settings file.
  if (answer) *answer = singleLine(*answer);
  if (!answer || answer->empty()) return;
  ButtonRecord record = recordOf(*this, slot);
  record.text = *answer;
  if (!fileKeeps(*this, record, RecordPart::text)) return;
  ButtonText[s] = *answer;
  writeButtonRecord(*this, slot);
  form1().ArrangeButtons();
}

void Module1::EditTooltip() {
  const int slot = MenuIndex;
  if (!isLiveSlot(*this, slot)) return;
  Control& button = form1().buttonObj(slot);
  auto answer = platform.dialogs.inputBox(tr("Enter Tooltip..."), tr("Button Tooltip"), button.ToolTipText());
  if (answer) *answer = singleLine(*answer);
  if (!answer || answer->empty()) return;
  ButtonRecord record = recordOf(*this, slot);
  record.tooltip = *answer;
  if (!fileKeeps(*this, record, RecordPart::tooltip)) return;
  button.setToolTipText(*answer);
  writeButtonRecord(*this, slot);
}

void Module1::DeleteTooltip() {
  const int slot = MenuIndex;
  if (!isLiveSlot(*this, slot)) return;
  form1().buttonObj(slot).setToolTipText("");
  writeButtonRecord(*this, slot);
}

void Module1::DeleteButtonText() {
  const int slot = MenuIndex;
  if (!isLiveSlot(*this, slot)) return;
  form1().buttonObj(slot).setCaption("");
  ButtonText[static_cast<std::size_t>(slot)] = "";
  writeButtonRecord(*this, slot);
}

} // namespace qb
