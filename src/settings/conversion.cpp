// Conversion of the old settings file (Tidewell.ini, one key per button
// field) into Quillbay.ini, once, at the first start that finds it.

#include <exception>
#include <functional>

#include "bar/form1.h"
#include "platform/paths.h"
#include "platform/values.h"
#include "settings/module1.h"

namespace qb {

namespace {

constexpr std::size_t kOldBuffer = 128;

// Writes to the settings file that reach it together when the scope ends,
// only when `commit` allows, and never when an error abandoned the scope.
class GuardedBatch {
public:
  GuardedBatch(ProfileStore& store, const std::string& path, std::function<bool()> commit = {})
      : store_(store), commit_(std::move(commit)), exceptions_(std::uncaught_exceptions()) {
    store_.beginBatch(path);
  }
  ~GuardedBatch() {
    if (std::uncaught_exceptions() > exceptions_)
      store_.abandonBatch();
    else
      store_.endBatch(std::move(commit_));
  }
  GuardedBatch(const GuardedBatch&) = delete;
  GuardedBatch& operator=(const GuardedBatch&) = delete;

private:
  ProfileStore& store_;
  std::function<bool()> commit_;
  int exceptions_;
};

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
  // Everything the conversion writes, the shade's own save included, reaches
  // the new file together, once the old file is gone (FinishConversion).
  GuardedBatch batch(profile, settingsPath());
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
    button.setToolTipText(trimSpaces(ReadOldKey("Buttons", key + "Tooltip", "")));
    const std::int16_t size = SizeOfSection(section);
    const double edge = size == 0 ? 660 : 870;
    button.setHeight(edge);
    button.setWidth(edge);
    ButtonText[slot] = size != 0 ? trimSpaces(ReadOldKey("Buttons", key + "Text", "")) : std::string();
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
  // The new file is complete on disk before the old one goes, and takes its
  // place only once the old one has gone: the buttons are always in one
  // whole file. An old file that cannot be deleted (read-only) leaves the
  // new one unwritten, and the next start converts again.
  GuardedBatch batch(profile, settingsPath(), [this, oldFile] {
    return !platform.files.isReadOnly(oldFile) && platform.files.deleteFile(oldFile);
  });
  SaveSettings();
  SaveOptions();
  SaveButtons();
}

} // namespace qb
