// Conversion of the old settings file (Tidewell.ini, one key per button
// field) into Quillbay.ini, once, at the first start that finds it.

#include <algorithm>
#include <filesystem>
#include <string_view>
#include <system_error>
#include <vector>

#include "bar/form1.h"
#include "bar/section_name.h"
#include "platform/paths.h"
#include "platform/shortcut.h"
#include "platform/values.h"
#include "settings/convert_notice.h"
#include "settings/module1.h"

namespace qb {

namespace {

constexpr std::size_t kOldBuffer = 128;

// Old files were written by hand or by the old versions, a few kilobytes at
// most; one far larger is no settings file and is not read whole.
constexpr std::uintmax_t kLargestOldFile = 1024 * 1024;

// Why the old settings file in `folder` cannot be converted, as the user
// reads it; empty when it can.
std::string oldFileProblem(const Module1& m, ProfileStore& profile, const std::string& folder,
                           const std::string& file) {
  namespace fs = std::filesystem;
  std::error_code error;
  std::vector<std::string> spellings;
  for (fs::directory_iterator it(filesystemPath(folder), error), end; !error && it != end;
       it.increment(error)) {
    std::error_code statError;
    const std::string name = pathText(it->path().filename());
    if (equalsIgnoreCase(name, kOldSettingsFileName) && fs::is_regular_file(it->status(statError)))
      spellings.push_back(name);
  }
  if (spellings.size() > 1) {
    std::sort(spellings.begin(), spellings.end());
    std::string names;
    for (const std::string& name : spellings) names += (names.empty() ? "" : ", ") + name;
    return withArguments(m.tr("There are several old settings files (%s) and the bar cannot tell which one "
                              "is yours. None of them was converted; all are left as they are."),
                         {names});
  }
  const std::string name = pathText(filesystemPath(file).filename());
  const std::uintmax_t size = fs::file_size(filesystemPath(file), error);
  if (!error && size > kLargestOldFile)
    return withArguments(m.tr("The old settings file %s is far larger than any old version wrote (over 1 "
                              "MB). It was not converted and is left as it is."),
                         {name});
  if (error || !profile.canRead(file))
    return withArguments(
        m.tr("The old settings file %s could not be read. It was not converted and is left as it is."),
        {name});
  return {};
}

// On Windows the store reads a file in the code page the old versions wrote
// into UTF-8 itself.
#ifndef _WIN32
bool isValidUtf8(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size()) {
    const auto lead = static_cast<unsigned char>(text[i]);
    std::size_t length = 0;
    char32_t c = 0;
    if (lead < 0x80) {
      ++i;
      continue;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
      length = 2;
      c = lead & 0x1Fu;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      length = 3;
      c = lead & 0x0Fu;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      length = 4;
      c = lead & 0x07u;
    } else {
      return false;
    }
    if (i + length > text.size()) return false;
    for (std::size_t k = 1; k < length; ++k) {
      const auto next = static_cast<unsigned char>(text[i + k]);
      if ((next & 0xC0u) != 0x80u) return false;
      c = (c << 6) | (next & 0x3Fu);
    }
    const char32_t least = length == 2 ? 0x80 : length == 3 ? 0x800 : 0x10000;
    if (c < least || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return false;
    i += length;
  }
  return true;
}
#endif

// An old text as the bar keeps it. The old versions wrote the Windows code
// page; where texts are UTF-8 such bytes are converted, so accented names
// show. The separator byte never stays in a text: it would split the record.
std::string oldText(std::string text) {
#ifndef _WIN32
  if (!isValidUtf8(text)) text = windows1252ToUtf8(text);
#endif
  std::erase(text, kFieldSeparator);
  return text;
}

// Icons of shortcut and program-information copies come from the program
// folder only for names spelled in lower case: this path never lowers them.
bool namesCopyInProgramFolder(const std::string& path) {
  const std::string extension = copiedExtension(path);
  return !extension.empty() && extension == toLowerAscii(extension);
}

} // namespace

std::optional<std::string> Module1::findOldSettings() const {
  return platform.files.findIgnoringCase(platform.programFolder, kOldSettingsFileName);
}

const std::string& Module1::oldSettingsFile() {
  if (oldSettingsFile_.empty())
    oldSettingsFile_ = findOldSettings().value_or(inProgramFolder(kOldSettingsFileName));
  return oldSettingsFile_;
}

std::string Module1::ReadOldKey(const std::string& section, const std::string& key,
                                const std::string& defaultValue) {
  return profile.read(oldSettingsFile(), section, key, defaultValue, kOldBuffer);
}

void Module1::ConvertOldSettings() {
  oldSettingsFile_.clear();
  // An old file that cannot be taken whole is left as it is, said so, and
  // the bar starts from its own settings file.
  const std::string problem = oldFileProblem(*this, profile, platform.programFolder, oldSettingsFile());
  if (!problem.empty()) {
    convertNotice().control("Label1").setCaption(problem);
    platform.dialogs.messageBox(problem, MessageStyle::Ok, kAppTitle);
    LoadSettings();
    return;
  }
  // The new file as found is what the conversion writes over.
  profile.settle(settingsPath());
  // Everything the conversion writes, the shade's own save included, reaches
  // the new file together; the old file goes after it (FinishConversion).
  SettingsSave save(*this);
  Form1& form = form1();
  auto number = [&](const char* key, const char* defaultValue) {
    return leadingNumber(ReadOldKey("Options", key, defaultValue));
  };

  LoadOldOptions();
  if (SettingsLoaded == 0) ShowWelcome();
  // Closed during the welcome's yields: nothing is converted or written.
  if (ended) return;
  form.setLeft(number("WindowLeft", "10"));
  form.setTop(number("WindowTop", "10"));
  form.setWidth(number("WindowWidth", "2500"));
  form.setHeight(number("WindowHeight", "5000"));
  WindowShade = roundToInt16(number("WindowShade", "0"));
  if (WindowShade == 0) BringBackOnScreen();
  SavedHeight = roundToInt32(form.Height());
  SavedWidth = roundToInt32(form.Width());
  SavedLeft = roundToInt32(form.Left());

  CurrentSection = 1;
  LoadOldSections();
  LoadOldButtons();

  ArrangeAsSaved();
  FinishConversion();
  // Saving the buttons hid them; a bar that is shown lays them out again (a
  // shaded one does so as it is restored).
  if (WindowShade == 0) form.ArrangeButtons();
}

void Module1::LoadOldOptions() {
  auto flag = [&](const char* key, const char* defaultValue) {
    return roundToInt16(leadingNumber(ReadOldKey("Options", key, defaultValue)));
  };
  EnableSound = flag("EnableSound", "1");
  EnableColors = flag("EnableColors", "0");
  EnableOnTop = flag("EnableOnTop", "0");
  EnableShade = flag("EnableShade", "0");
  SetOnTop(form1(), EnableOnTop != 0);
}

void Module1::LoadOldSections() {
  // Old sections without a size are shown like large ones; no colours were kept.
  ReadSectionList(oldSettingsFile(), "1");
  for (int n = 0; n < SectionCount; ++n) {
    std::string& name = SectionName[static_cast<std::size_t>(n)];
    name = oldText(name);
    if (name.empty()) name = defaultSectionName(platform.catalog, n + 1);
  }
  MarkCurrentSection(-1);
}

void Module1::LoadOldButtons() {
  Form1& form = form1();
  int slots = 0;
  for (int k = 1; k <= kMaxButtons; ++k) {
    const std::string key = "Button" + std::to_string(k);
    std::string path = trimSpaces(ReadOldKey("Buttons", key + "Path", ""));
    const std::int16_t section =
        roundToInt16(leadingNumber(trimSpaces(ReadOldKey("Buttons", key + "Section", ""))));
    if (section == 0) break;
    while (path.size() > 1 && static_cast<unsigned char>(path.back()) < 14) path.pop_back();
    // A button of a section the bar cannot have, or whose path a record
    // cannot hold (empty, or holding the separator), would end the list of
    // buttons at the next start and hide every later one: it is left out.
    if (section < 1 || section > kMaxSections || path.empty() ||
        path.find(kFieldSeparator) != std::string::npos)
      continue;

    const int s = slots++;
    const auto slot = static_cast<std::size_t>(s);
    ButtonPath[slot] = path;
    ButtonSection[slot] = section;
    ButtonIcon[slot] = "";
    Control& button = form.buttonObj(s);
    button.setToolTipText(oldText(trimSpaces(ReadOldKey("Buttons", key + "Tooltip", ""))));
    const std::int16_t size = SizeOfSection(section);
    const double edge = size == 0 ? 660 : 870;
    button.setHeight(edge);
    button.setWidth(edge);
    ButtonText[slot] =
        size != 0 ? oldText(trimSpaces(ReadOldKey("Buttons", key + "Text", ""))) : std::string();
    button.setCaption(literalCaption(ButtonText[slot]));
    button.setDefault(false);
    std::string iconSource = path;
    if (namesCopyInProgramFolder(iconSource))
      iconSource = resolveInFolder(platform.programFolder, iconSource);
    DrawButtonIcon(iconSource, static_cast<std::int16_t>(s));
  }
  ButtonCount = static_cast<std::int16_t>(slots);
  form.ArrangeButtons();
}

void Module1::FinishConversion() {
  const std::string oldFile = oldSettingsFile();
  SettingsSave save(*this);
  SaveSettings();
  SaveOptions();
  SaveButtons();
  // An old file that cannot be deleted stays; the new file is read from now
  // on (OldFileWasConverted), and the user learns why both are there.
  if (platform.files.isReadOnly(oldFile)) {
    AfterSave([this, oldFile] {
      const std::string name = pathText(filesystemPath(oldFile).filename());
      platform.dialogs.messageBox(
          // Translators: %1$s is the old settings file, %2$s the new one.
          withArguments(
              tr("%1$s is read-only, so the bar could not remove it after converting it.\n\nYour "
                 "settings are now kept in %2$s, which the bar reads from now on; %1$s is left as it "
                 "is."),
              {name, kSettingsFileName}),
          MessageStyle::Ok, kAppTitle);
    });
    return;
  }
  // The old file goes only once the new one is in place and its folder
  // synced: a crash in between leaves both, and the next start converts
  // again; a save that fails keeps it until one succeeds.
  AfterSave([this, oldFile] { platform.files.deleteFile(oldFile); });
}

bool Module1::OldFileWasConverted() {
  // A read-only old file outlives its conversion; the new file then holds
  // the bar's settings, and what was changed since must not be converted
  // over.
  const std::optional<std::string> oldFile = findOldSettings();
  return oldFile && platform.files.isReadOnly(*oldFile) && CheckSettingsFile() == SettingsFileFault::none;
}

} // namespace qb
