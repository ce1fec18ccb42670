// Saving the settings file action by action: each user action reaches the
// file in one replacement; a save that fails is told once and not forgotten,
// and a hand edit of the file is taken in while the bar runs.

#include <cerrno>
#include <exception>
#include <system_error>

#include "bar/form1.h"
#include "platform/values.h"
#include "settings/module1.h"

namespace qb {

namespace {

// Why the settings file could not be written, as the user reads it.
std::string saveFailureReason(int error) {
  switch (error) {
  case ENOSPC:
#ifdef EDQUOT
  case EDQUOT:
#endif
    return "the disk is full";
  case EROFS:
    return "the disk is read-only";
  case EACCES:
  case EPERM:
    return std::string(kSettingsFileName) + " or its folder is read-only";
  case EISDIR:
    return std::string("a folder stands where ") + kSettingsFileName + " belongs";
  case ENOENT:
  case ENOTDIR:
    return "its folder is missing";
  default:
    return std::generic_category().message(error);
  }
}

} // namespace

SettingsSave::SettingsSave(Module1& m) : m_(m), exceptions_(std::uncaught_exceptions()) {
  m_.BeginSave();
}

SettingsSave::~SettingsSave() {
  m_.EndSave(std::uncaught_exceptions() > exceptions_);
}

void Module1::BeginSave() {
  if (saveDepth_++ > 0) return;
  saveGivenUp_ = false;
  afterSaveMark_ = afterSave_.size();
  profile.beginBatch(settingsPath());
  // What the file could not take comes first, so that the action's own
  // writes go on top of the whole model and its read-backs see the model.
  if (UnsavedChanges) WriteWholeState();
}

void Module1::EndSave(bool abandon) {
  if (saveDepth_ == 0) return;
  if (abandon) saveGivenUp_ = true;
  if (--saveDepth_ > 0) return;
  if (saveGivenUp_) {
    // What waited on the given-up writes must not follow a later save.
    afterSave_.resize(afterSaveMark_);
    profile.abandonBatch();
    return;
  }
  if (!profile.endBatch()) {
    UnsavedChanges = true;
    TellSaveFailed();
    return;
  }
  UnsavedChanges = false;
  saveFailureTold_ = false;
  const std::vector<std::function<void()>> actions = std::move(afterSave_);
  afterSave_.clear();
  for (const auto& action : actions) action();
  if (settingsChangePending_ && ShadeBusy == 0) {
    // The edit came in the middle of an action; the file now holds it and
    // the action's writes: the bar takes in both.
    settingsChangePending_ = false;
    ReloadSettings();
  }
}

void Module1::GiveUpSave() {
  if (saveDepth_ > 0) saveGivenUp_ = true;
}

void Module1::AfterSave(std::function<void()> action) {
  if (saveDepth_ == 0 && !UnsavedChanges) {
    action();
    return;
  }
  afterSave_.push_back(std::move(action));
}

void Module1::RetrySave() {
  // Never in the middle of an action: its model is only half changed.
  if (!UnsavedChanges || saveDepth_ > 0 || ShadeBusy != 0) return;
  SettingsSave save(*this);
}

void Module1::TellSaveFailed() {
  // A message at the close would hold up the end, of the session too, and
  // nothing could be done about it any more.
  if (saveFailureTold_ || ending) return;
  saveFailureTold_ = true;
  platform.dialogs.messageBox("The settings could not be saved: " + saveFailureReason(profile.lastError()) +
                                  ".\n\nThe bar keeps your changes and saves them all with the next "
                                  "change, or when it is closed.",
                              MessageStyle::Ok, AppTitle.empty() ? kAppTitle : AppTitle);
}

void Module1::WriteWholeState() {
  SaveSettings();
  SaveOptions();
  WriteButtonRecords();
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
  const bool droppedChanges = UnsavedChanges;
  UnsavedChanges = false;
  saveFailureTold_ = false;
  // Copies whose records the edited file may still hold stay.
  afterSave_.clear();
  ReloadSettings();
  if (droppedChanges)
    platform.dialogs.messageBox(
        std::string(kSettingsFileName) +
            " was changed outside the bar while the bar could not save its own changes.\n\nThe bar now "
            "shows the file as it was edited; the changes it could not save are gone.",
        MessageStyle::Ok, AppTitle.empty() ? kAppTitle : AppTitle);
}

void Module1::ReloadSettings() {
  Form1& form = form1();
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
