// The sections and buttons model and its loaders.

#include <optional>

#include "bar/form1.h"
#include "bar/section_name.h"
#include "platform/paths.h"
#include "platform/program_command.h"
#include "platform/values.h"
#include "settings/module1.h"
#include "settings/records.h"

namespace qb {

namespace {

constexpr std::size_t kOptionBuffer = 128;
constexpr const char* kDefaultColor = "8421504";

} // namespace

void Module1::LoadSections() {
  // Read back inside a save while the file lacks changes of the model.
  std::optional<SettingsSave> save;
  if (KeepOutBrokenFile()) save.emplace(*this);
  const ProfileReads reads(profile, settingsPath());
  ReadSectionList(settingsPath(), "-1");
  for (int n = 1; n <= kMaxSections; ++n) {
    SectionColor[static_cast<std::size_t>(n)] = roundToInt32(
        leadingNumber(ReadKey("Sections", "Color" + std::to_string(n), kDefaultColor, kOptionBuffer)));
  }
  MarkCurrentSection(-1);
}

void Module1::ReadSectionList(const std::string& file, const char* sizeDefault) {
  auto option = [&](const std::string& key, const std::string& defaultValue) {
    return profile.read(file, "Options", key, defaultValue, kOptionBuffer);
  };
  SectionCount = roundToInt16(leadingNumber(option("SectionNum", "1")));
  CurrentSection = roundToInt16(leadingNumber(option("LastSection", "1")));
  if (SectionCount > kMaxSections) SectionCount = kMaxSections;
  // A hand-edited count of 0 or less still gives one section, and a last
  // section that does not exist shows the first.
  if (SectionCount < 1) SectionCount = 1;
  if (CurrentSection < 1 || CurrentSection > SectionCount) CurrentSection = 1;

  Form1& form = form1();
  for (int n = 1; n <= SectionCount; ++n) {
    const auto index = static_cast<std::size_t>(n - 1);
    form.sectionButton(n - 1).setFontBold(false);
    const std::string fallback = defaultSectionName(platform.catalog, n);
    std::string name = trimSpaces(option("Section" + std::to_string(n) + "Name", fallback));
    while (!name.empty() && static_cast<unsigned char>(name.back()) < 14) name.pop_back();
    // A name of control characters alone is as empty as no name.
    if (name.empty()) name = fallback;
    SectionName[index] = name;
    SectionSize[index] =
        roundToInt16(leadingNumber(option("Section" + std::to_string(n) + "Size", sizeDefault)));
  }
}

std::int16_t Module1::SizeOfSection(int section) const {
  if (section < 1 || section > static_cast<int>(SectionSize.size())) return -1;
  return SectionSize[static_cast<std::size_t>(section - 1)];
}

void Module1::LoadButtons() {
  std::optional<SettingsSave> save;
  if (KeepOutBrokenFile()) save.emplace(*this);
  const ProfileReads reads(profile, settingsPath());
  Form1& form = form1();
  for (int k = 1; k <= kMaxButtons; ++k) {
    ButtonCount = static_cast<std::int16_t>(k);
    const auto record =
        parseButtonRecord(ReadKey("Buttons", "Button" + std::to_string(k), "", kRecordBuffer));
    // A record of a section outside 1..12 ends the list like any invalid one
    // and stays in the file untouched.
    if (!record || record->section < 1 || record->section > kMaxSections) {
      ButtonCount = static_cast<std::int16_t>(k - 1);
      break;
    }
    const auto slot = static_cast<std::size_t>(k - 1);
    const int s = k - 1;
    ButtonPath[slot] = record->path;
    ButtonSection[slot] = record->section;
    Control& button = form.buttonObj(s);
    button.setToolTipText(record->tooltip);
    ButtonText[slot] = record->text;
    const std::int16_t size = SizeOfSection(record->section);
    button.setCaption(size != 0 ? literalCaption(ButtonText[slot]) : std::string());

    std::string iconSource = record->path;
    ButtonIcon[slot] = "";
    if (!record->icon.empty()) {
      ButtonIcon[slot] = record->icon;
      iconSource = record->icon;
    }
    if (size == 3) {
      button.setPicture({});
    } else {
      if (isShortcutName(iconSource) || isProgramInfoName(iconSource))
        iconSource = resolveInFolder(platform.programFolder, iconSource);
      DrawButtonIcon(iconSource, static_cast<std::int16_t>(s),
                     ButtonIcon[slot].empty() ? IconKind::OfTarget : IconKind::Chosen);
    }
  }
  ApplyFonts();
  form.ArrangeButtons();
}

void Module1::MarkCurrentSection(std::int16_t bold) {
  if (CurrentSection < 1 || CurrentSection > kMaxSections) return;
  Form1& form = form1();
  Control& button = form.sectionButton(CurrentSection - 1);
  // The mark is the bold face; where the section font is bold already, every
  // section button is bold and the current one is shown pressed instead.
  const bool fontBold = !sFontName.empty() && sFontBold != 0;
  button.setFontBold(bold != 0 || fontBold);
  button.setValue(bold != 0 && fontBold ? 1 : 0);
  if (bold != 0 && EnableColors != 0)
    form.buttonBG().setBackColor(SectionColor[static_cast<std::size_t>(CurrentSection)]);
}

void Module1::SetSectionSize(std::int16_t index, std::int16_t size) {
  if (index < 0 || index >= static_cast<int>(SectionSize.size())) return;
  SectionSize[static_cast<std::size_t>(index)] = size;
  LoadButtons();
}

void Module1::DrawButtonIcon(const std::string& path, std::int16_t index, IconKind kind) {
  if (index < 0 || index > kMaxButtons) return;
  Form1& form = form1();
  Control& surface = form.Picture1();
  surface.setPicture({});
  surface.setAutoRedraw(true);
  // A program given with arguments shows the program's icon.
  std::string source = path;
  if (kind == IconKind::OfTarget && path.find(' ') != std::string::npos && !platform.files.exists(path)) {
    if (const auto command = programAndArguments(path)) source = command->first;
  }
  surface.setPicture(kind == IconKind::Chosen ? platform.icons.chosenIconFor(source)
                                              : platform.icons.iconFor(source));
  form.buttonObj(index).setPicture(surface.Picture());
}

void Module1::RemoveButton(std::int16_t number) {
  const int slotNumber = number - 1;
  if (slotNumber < 0 || slotNumber > kMaxButtons) return;
  const auto slot = static_cast<std::size_t>(slotNumber);
  const std::string path = ButtonPath[slot];
  ButtonPath[slot] = "";
  ButtonIcon[slot] = "";
  ButtonText[slot] = "";
  ButtonSection[slot] = 0;
  Control& button = form1().buttonObj(slotNumber);
  button.setCaption("");
  button.setToolTipText("");
  button.setVisible(false);
  // Only a shortcut copy of the program folder is deleted: a stored path
  // that names anything else is left alone. Within a save the copy goes only
  // once the file no longer holds the record, so that no record outlives
  // its copy.
  if (isShortcutName(path) && isBareFileName(path)) {
    AfterSave([this, path] {
      for (int s = 0; s < ButtonCount; ++s) {
        if (ButtonSection[static_cast<std::size_t>(s)] != 0 &&
            ButtonPath[static_cast<std::size_t>(s)] == path)
          return;
      }
      platform.files.deleteFile(joinPath(platform.programFolder, path));
    });
  }
}

} // namespace qb
