// The settings file: reading keys and the three whole-file writers.

#include "bar/form1.h"
#include "platform/paths.h"
#include "platform/values.h"
#include "settings/module1.h"
#include "settings/records.h"

namespace qb {

namespace {

constexpr std::size_t kOptionBuffer = 128;

std::string number(std::int64_t value) {
  return std::to_string(value);
}

} // namespace

std::string Module1::settingsPath() const {
  return inProgramFolder(kSettingsFileName);
}

std::string Module1::inProgramFolder(const std::string& name) const {
  return joinPath(platform.programFolder, name);
}

std::string Module1::ReadKey(const std::string& section, const std::string& key,
                             const std::string& defaultValue, std::size_t bufferSize) {
  return profile.read(settingsPath(), section, key, defaultValue, bufferSize);
}

std::string Module1::ReadOption(const std::string& key, const std::string& defaultValue) {
  return ReadKey("Options", key, defaultValue, kOptionBuffer);
}

void Module1::WriteKey(const std::string& section, const std::string& key, const std::string& value) {
  // A failed write (read-only or missing folder, full disk) leaves the file
  // whole; the program goes on with its model and the save tells the user.
  // A line break, which only a pasted text can bring, would end the key's
  // line: it goes in as a space.
  SettingsSave save(*this);
  profile.write(settingsPath(), section, key, singleLine(value));
}

void Module1::SaveSettings() {
  // One atomic replacement of the file for the whole save.
  SettingsSave save(*this);
  Form1& form = form1();
  auto option = [&](const std::string& key, const std::string& value) { WriteKey("Options", key, value); };
  option("EjectDefault", trimSpaces(firstChars(form.MinBut().Caption(), 1)));
  option("EjectAll", number(EjectAll));
  option("UseHomeSection", number(UseHomeSection));
  option("HomeSection", number(HomeSection));
  option("WindowLeft", formatWhole(form.Left()));
  option("WindowWidth", formatWhole(form.Width()));
  option("WindowHeight", formatWhole(form.Height()));
  option("WindowTop", formatWhole(form.Top()));
  option("SectionNum", number(SectionCount));
  option("LastSection", number(CurrentSection));
  option("WindowShade", number(WindowShade));
  option("WindowShadeMode", number(WindowShadeMode));
  option("sFontName", trimSpaces(sFontName));
  option("sFontSize", number(sFontSize));
  option("sFontBold", number(sFontBold));
  option("sFontItalic", number(sFontItalic));
  option("bFontName", trimSpaces(bFontName));
  option("bFontSize", number(bFontSize));
  option("bFontBold", number(bFontBold));
  option("bFontItalic", number(bFontItalic));
  for (int n = 1; n <= SectionCount && n <= kMaxSections; ++n) {
    option("Section" + number(n) + "Name", SectionName.at(static_cast<std::size_t>(n - 1)));
    option("Section" + number(n) + "Size", number(SectionSize.at(static_cast<std::size_t>(n - 1))));
  }
  for (int n = 1; n <= kMaxSections; ++n)
    WriteKey("Sections", "Color" + number(n), number(SectionColor.at(static_cast<std::size_t>(n))));
}

void Module1::SaveOptions() {
  // One atomic replacement of the file for the whole save.
  SettingsSave save(*this);
  WriteKey("Options", "EnableSound", number(EnableSound));
  WriteKey("Options", "EnableColors", number(EnableColors));
  WriteKey("Options", "EnableOnTop", number(EnableOnTop));
  WriteKey("Options", "EnableHide", number(EnableHide));
  WriteKey("Options", "EnableShade", number(EnableShade));
  WriteKey("Options", "EnableSystemButtons", number(EnableSystemButtons));
}

void Module1::SaveButtons() {
  // One atomic replacement of the file for the whole save.
  SettingsSave save(*this);
  SaveOptions();
  Form1& form = form1();
  for (int k = 1; k <= ButtonCount; ++k) form.buttonObj(k - 1).setVisible(false);
  WriteButtonRecords();
}

void Module1::WriteButtonRecords() {
  SettingsSave save(*this);
  Form1& form = form1();
  for (int k = 1; k <= ButtonCount; ++k) WriteKey("Buttons", "Button" + number(k), "");
  int k = 1;
  for (int s = 0; s < ButtonCount; ++s) {
    const auto slot = static_cast<std::size_t>(s);
    if (ButtonSection.at(slot) == 0) continue;
    ButtonRecord record{ButtonPath[slot], ButtonSection[slot], form.buttonObj(s).ToolTipText(),
                        ButtonText[slot], ButtonIcon[slot]};
    WriteKey("Buttons", "Button" + number(k), formatButtonRecord(record));
    ++k;
  }
  // A record the model does not hold (one a failed save left behind) must
  // not follow the list and come back at the next load; one that no load
  // takes stays as the user wrote it.
  const std::string next = "Button" + number(k);
  if (k > ButtonCount) {
    const auto stale = parseButtonRecord(ReadKey("Buttons", next, "", kRecordBuffer));
    if (stale && stale->section >= 1 && stale->section <= kMaxSections) WriteKey("Buttons", next, "");
  }
}

} // namespace qb
