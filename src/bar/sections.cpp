// Section commands: switching, adding, renaming, deleting, the home section.

#include "bar/form1.h"
#include "bar/section_name.h"
#include "platform/values.h"
#include "settings/module1.h"

namespace qb {

namespace {

// The mouse button value whose press opens the section menu.
constexpr int kRightButton = 2;
// New sections start at the full-width size, the same value ArrangeButtons lays out as full width.
constexpr std::int16_t kFullWidth = 2;
// The same value as the loader's default section colour, 8421504.
constexpr std::int32_t kMidGrey = 0x808080;
// Set as a deleted section's name so that CompactSectionSettings leaves it out as it renumbers.
constexpr const char* kDeletionMarker = "<<<<<killme>>>>>";

} // namespace

void Form1::registerSectionHandlers() {
  on("sectionButton_MouseDown", HandlerShape::Mouse, true,
     [this](const EventArgs& a) { sectionButton_MouseDown(a.index, a.button, a.shift, a.x, a.y); });
  on("sectionButton_Click", HandlerShape::Index, true,
     [this](const EventArgs& a) { sectionButton_Click(a.index); });
  on("addsection_Click", [this] { addsection_Click(); });
  on("renamesection_Click", [this] { renamesection_Click(); });
  on("deletesection_Click", [this] { deletesection_Click(); });
  on("home_Click", [this] { home_Click(); });
}

// MenuIndex is set on every press, before any menu opens, so that the menu's rename, delete and
// size commands act on the section pressed. Pressing the current section plays the "nogood" cue.
void Form1::sectionButton_MouseDown(int Index, int Button, int, double, double) {
  if (m.ShadeBusy != 0 || Index < 0 || Index >= kMaxSections) return;
  m.MenuIndex = static_cast<std::int16_t>(Index);
  m.PlaySoundCue(Index != m.CurrentSection - 1 ? "here" : "nogood", false);
  if (Button == kRightButton) PopupMenu(sectionMenu());
}

// Focus goes to hider before the switch; ShowSection takes the 1-based number.
void Form1::sectionButton_Click(int Index) {
  if (m.ShadeBusy != 0 || Index < 0 || Index >= kMaxSections) return;
  m.ButtonDown = false;
  m.CloseOptionsPanel();
  hider().SetFocus();
  m.ShowSection(static_cast<std::int16_t>(Index + 1));
}

// The count taken beforehand tells whether AddSection added a section, since it can refuse or be
// cancelled.
void Form1::addsection_Click() {
  const std::int16_t before = m.SectionCount;
  m.AddSection();
  // The keyboard goes to the new section: a menu opened next is its own,
  // never the old section's (whose Delete would take its buttons).
  if (Loaded() && m.SectionCount > before) sectionButton(m.SectionCount - 1).SetFocus();
}

void Form1::renamesection_Click() {
  m.RenameSection();
}

void Form1::deletesection_Click() {
  if (m.platform.dialogs.messageBox(m.tr("Delete this section and all its Buttons?"), MessageStyle::YesNo,
                                    m.tr("Confirmation")) == MessageResult::Yes)
    m.DeleteSection();
}

// Takes the current section, not the section whose menu was opened.
void Form1::home_Click() {
  m.HomeSection = m.CurrentSection;
}

void Module1::AddSection() {
  if (SectionCount >= kMaxSections) {
    platform.dialogs.messageBox(
        tr("You can only have up to 12 sections, man... You may want to lookup the word 'consolidate'"),
        MessageStyle::Ok, AppTitle);
    return;
  }
  auto answer = platform.dialogs.inputBox(tr("Enter a name for the new section..."), tr("New Section"),
                                          defaultSectionName(platform.catalog, SectionCount + 1));
  // A pasted line break would end the name's line in the settings file.
  if (answer) *answer = singleLine(*answer);
  // A cancelled box, or a name that is empty once on one line, adds nothing.
  if (!answer || answer->empty()) return;

  // The old current section loses its mark before the new one becomes current.
  MarkCurrentSection(0);
  const auto n = static_cast<std::int16_t>(SectionCount + 1);
  SectionName[static_cast<std::size_t>(n - 1)] = *answer;
  SectionSize[static_cast<std::size_t>(n - 1)] = kFullWidth;
  SectionCount = n;
  WriteKey("Options", "SectionNum", std::to_string(n));
  WriteKey("Options", "Section" + std::to_string(n) + "Name", trimSpaces(*answer));
  // Colours are indexed from 1, unlike names and sizes.
  SectionColor[static_cast<std::size_t>(n)] = kMidGrey;
  CurrentSection = n;
  MarkCurrentSection(-1);

  Form1& form = form1();
  const double needed = form.buttonBG().Top() + form.buttonObj(0).Height() + form.HScroll1().Height() +
                        form.sectionButton(0).Height() + 900 + 100;
  // Only a window too short for one more section button grows, by that button's height plus 100.
  if (needed > form.Height()) form.setHeight(form.Height() + form.sectionButton(0).Height() + 100);
  form.ArrangeButtons();
}

void Module1::RenameSection() {
  // MenuIndex must name an existing section; Rename may be picked from a menu opened for any
  // section button.
  if (MenuIndex < 0 || MenuIndex >= SectionCount) return;
  const auto index = static_cast<std::size_t>(MenuIndex);
  auto answer = platform.dialogs.inputBox(tr("Enter NEW name..."), tr("Rename Section"), SectionName[index]);
  if (answer) *answer = singleLine(*answer);
  if (!answer || answer->empty()) return;
  SectionName[index] = *answer;
  form1().sectionButton(MenuIndex).setCaption(literalCaption(*answer));
  WriteKey("Options", "Section" + std::to_string(MenuIndex + 1) + "Name", trimSpaces(*answer));
}

void Module1::DeleteSection() {
  if (SectionCount == 1) {
    platform.dialogs.messageBox(tr("You need at least ONE section - can't delete the only one!"),
                                MessageStyle::Ok, AppTitle);
    return;
  }
  if (MenuIndex < 0 || MenuIndex >= SectionCount) return;
  const int deleted = MenuIndex + 1;
  // The buttons, the section keys and the home section reach the file in one
  // replacement; the shortcut copies go after it.
  SettingsSave save(*this);
  MarkCurrentSection(0);
  // Buttons of later sections move down one number with their section. Example: deleting section 2
  // of 4 moves 3 to 2 and 4 to 3, and empties the slots of section 2.
  for (int s = 0; s < ButtonCount; ++s) {
    auto& section = ButtonSection[static_cast<std::size_t>(s)];
    if (section > deleted)
      --section;
    else if (section == deleted)
      RemoveButton(static_cast<std::int16_t>(s + 1));
  }
  // Home follows its section; the deleted one's home goes to the first.
  if (HomeSection > deleted)
    --HomeSection;
  else if (HomeSection == deleted)
    HomeSection = 1;
  WriteKey("Options", "HomeSection", std::to_string(HomeSection));
  // CompactSectionSettings calls LoadSections, which reads the current section from the file
  // again, so the number is kept here.
  const std::int16_t remembered = CurrentSection;
  SaveButtons();
  LoadButtons();
  // Set after LoadButtons, which leaves the section names as they are.
  SectionName[static_cast<std::size_t>(deleted - 1)] = kDeletionMarker;
  CompactSectionSettings();
  // Each remaining section button loses its mark, and only the current one gets it back after the
  // loop.
  for (int k = 1; k <= SectionCount; ++k) {
    CurrentSection = static_cast<std::int16_t>(k);
    MarkCurrentSection(0);
  }
  // Example: with 4 sections and section 4 current, deleting one leaves 3, so section 3 becomes
  // current.
  CurrentSection = remembered <= SectionCount ? remembered : SectionCount;
  MarkCurrentSection(-1);
  form1().ArrangeButtons();
}

// Needs exactly one name set to the deletion marker, since the count goes down by one. Example:
// deleting 2 of 4 writes the names and sizes of 1, 3 and 4 under keys 1, 2 and 3 and leaves key 4
// empty.
void Module1::CompactSectionSettings() {
  // One atomic replacement of the file for the whole save.
  SettingsSave save(*this);
  Form1& form = form1();
  // Every Name and Size key is blanked first, so the key above the new count is left empty.
  for (int k = 1; k <= SectionCount; ++k) {
    form.sectionButton(k - 1).setVisible(false);
    WriteKey("Options", "Section" + std::to_string(k) + "Name", "");
    WriteKey("Options", "Section" + std::to_string(k) + "Size", "");
  }
  int j = 1;
  for (int k = 1; k <= SectionCount; ++k) {
    const auto index = static_cast<std::size_t>(k - 1);
    if (SectionName[index] == kDeletionMarker) continue;
    WriteKey("Options", "Section" + std::to_string(j) + "Name", trimSpaces(SectionName[index]));
    WriteKey("Options", "Section" + std::to_string(j) + "Size", std::to_string(SectionSize[index]));
    ++j;
  }
  --SectionCount;
  WriteKey("Options", "SectionNum", std::to_string(SectionCount));
  // Reading the sections back picks up the renumbered names and sizes from the file.
  LoadSections();
  form.ArrangeButtons();
}

} // namespace qb
