// Taking in the settings file while the bar runs: a hand edit is read into
// the bar; a file the bar cannot read as its own (gone, unreadable, no file,
// far too large, or holding none of the bar's sections or buttons) is not,
// and the bar keeps what it shows and saves it whole at the next save.

#include <cerrno>

#include "bar/form1.h"
#include "platform/values.h"
#include "settings/module1.h"

namespace qb {

namespace {

// The keys of which a settings file of the bar holds at least one.
constexpr std::pair<const char*, const char*> kBarKeys[] = {
    {"Options", "SectionNum"}, {"Options", "Section1Name"}, {"Buttons", "Button1"}};

} // namespace

Module1::SettingsFileFault Module1::CheckSettingsFile() {
  const std::string path = settingsPath();
  switch (profile.readFailure(path)) {
  case 0:
    break;
  case ENOENT:
    return SettingsFileFault::missing;
  case EFBIG:
    return SettingsFileFault::tooLarge;
  case EISDIR:
    return SettingsFileFault::folder;
  case EINVAL:
  case ELOOP:
    return SettingsFileFault::notAFile;
  default:
    return SettingsFileFault::unreadable;
  }
  for (const auto& [section, key] : kBarKeys) {
    if (profile.fileHasKey(path, section, key)) return SettingsFileFault::none;
  }
  return SettingsFileFault::foreign;
}

bool Module1::TakeInSettingsFile() {
  const SettingsFileFault fault = CheckSettingsFile();
  // The version judged is the one the bar now holds, read in or kept out;
  // what is no file the bar replaces with one.
  profile.settle(settingsPath(), fault == SettingsFileFault::notAFile);
  if (fault == SettingsFileFault::none) {
    settingsFileKept_ = false;
    settingsFaultTold_ = false;
    return true;
  }
  settingsFileKept_ = true;
  if (!settingsFaultTold_) faultToTell_ = fault;
  return false;
}

bool Module1::KeepOutBrokenFile() {
  if (SettingsLoaded != 0 && !FileLacksModel() && profile.changedSince(settingsPath()) &&
      CheckSettingsFile() != SettingsFileFault::none)
    TakeInSettingsFile();
  return FileLacksModel();
}

void Module1::TellSettingsFileFault() {
  if (!faultToTell_) return;
  const SettingsFileFault fault = *faultToTell_;
  faultToTell_.reset();
  // At the close the state is saved without a word, as failed saves are.
  if (settingsFaultTold_ || ending) return;
  settingsFaultTold_ = true;
  const std::string name = kSettingsFileName;
  std::string what;
  bool writable = true;
  switch (fault) {
  case SettingsFileFault::none:
    return;
  case SettingsFileFault::missing:
    what = withArguments(tr("%s was deleted while the bar ran."), {name});
    break;
  case SettingsFileFault::unreadable:
    what = withArguments(tr("%s can no longer be read."), {name});
    writable = false;
    break;
  case SettingsFileFault::folder:
    what = withArguments(tr("A folder now stands where %s belongs."), {name});
    writable = false;
    break;
  case SettingsFileFault::notAFile:
    what = withArguments(tr("Something that is not a file now stands where %s belongs."), {name});
    break;
  case SettingsFileFault::tooLarge:
    what = withArguments(
        tr("%s has grown larger than 8 MB, far larger than any settings of the bar, and is not read."),
        {name});
    writable = false;
    break;
  case SettingsFileFault::foreign:
    what = withArguments(tr("%s no longer holds any of the bar's sections or buttons."), {name});
    break;
  }
  const std::string kept =
      writable
          ? withArguments(tr("The bar keeps the sections and buttons it shows and saves them to %s with the "
                             "next change, or when it is closed."),
                          {name})
          : withArguments(tr("The bar keeps the sections and buttons it shows and saves them once %s can be "
                             "written again."),
                          {name});
  platform.dialogs.messageBox(what + "\n\n" + kept, MessageStyle::Ok,
                              AppTitle.empty() ? kAppTitle : AppTitle);
}

void Module1::SettingsFileChanged() {
  // Before the first load and after the end there is no bar to take it in;
  // a change the bar made itself is no news.
  if (SettingsLoaded == 0 || ended || !profile.changedSince(settingsPath())) return;
  // In the middle of an action (a nested event loop) the model is only half
  // changed: the edit is taken in when the action's save ends.
  if (saveDepth_ > 0 || ShadeBusy != 0) {
    settingsChangePending_ = true;
    return;
  }
  if (!TakeInSettingsFile()) {
    TellSettingsFileFault();
    return;
  }
  const bool droppedChanges = UnsavedChanges;
  const bool droppedMoves = EditMovesPending;
  setUnsavedChanges(false);
  saveFailureToldIn_.reset();
  EditMovesPending = false;
  // Copies whose records the edited file may still hold stay.
  afterSave_.clear();
  ReloadSettings();
  const std::string title = AppTitle.empty() ? kAppTitle : AppTitle;
  if (droppedChanges)
    platform.dialogs.messageBox(
        withArguments(
            tr("%s was changed outside the bar while the bar could not save its own changes.\n\nThe "
               "bar now shows the file as it was edited; the changes it could not save are gone."),
            {kSettingsFileName}),
        MessageStyle::Ok, title);
  else if (droppedMoves)
    platform.dialogs.messageBox(
        withArguments(tr("%s was changed outside the bar while buttons moved in edit mode were not saved "
                         "yet.\n\nThe bar now shows the file as it was edited; those moves are gone."),
                      {kSettingsFileName}),
        MessageStyle::Ok, title);
}

void Module1::ReloadSettings() {
  Form1& form = form1();
  // What is read from here on is what the bar holds.
  profile.settle(settingsPath());
  const ProfileReads reads(profile, settingsPath());
  MarkCurrentSection(0);
  LoadOptions();
  // The window stays where the user has it: the file's place is only as new
  // as the last shade or close.
  LoadHomeAndFonts();
  for (int s = 0; s < ButtonCount; ++s) form.buttonObj(s).setVisible(false);
  for (int k = 0; k < kMaxSections; ++k) form.sectionButton(k).setVisible(false);
  // The section shown stays shown while it is there.
  const std::int16_t shown = CurrentSection;
  LoadSections();
  if (shown >= 1 && shown <= SectionCount && shown != CurrentSection) {
    MarkCurrentSection(0);
    CurrentSection = shown;
    MarkCurrentSection(-1);
  }
  LoadButtons();
}

} // namespace qb
