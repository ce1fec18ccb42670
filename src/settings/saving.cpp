// Saving the settings file action by action: each user action reaches the
// file in one replacement, built on the file the bar holds; a save that fails
// is told once an action and not forgotten.

#include <cerrno>
#include <exception>
#include <system_error>

#include "bar/form1.h"
#include "platform/profile_files.h"
#include "platform/values.h"
#include "settings/module1.h"

namespace qb {

namespace {

// Why the settings file could not be written, as the user reads it.
std::string saveFailureReason(const Module1& m, int error) {
  switch (error) {
  case ENOSPC:
#ifdef EDQUOT
  case EDQUOT:
#endif
    return m.tr("the disk is full");
  case EROFS:
    return m.tr("the disk is read-only");
  case EACCES:
  case EPERM:
    return withArguments(m.tr("%s or its folder is read-only"), {kSettingsFileName});
  case EISDIR:
    return withArguments(m.tr("a folder stands where %s belongs"), {kSettingsFileName});
  case ENOENT:
  case ENOTDIR:
    return m.tr("its folder is missing");
  case EFBIG:
    return withArguments(m.tr("%s is larger than 8 MB, far larger than any settings of the bar"),
                         {kSettingsFileName});
  case EILSEQ:
    return withArguments(m.tr("%s is kept in UTF-16, which cannot keep a name or value as it is"),
                         {kSettingsFileName});
  default:
    if (error == ini::kChangedUnderWrite)
      return withArguments(m.tr("%s kept changing under the save"), {kSettingsFileName});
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
  // A file changed since the bar last held it is judged first: one the bar
  // cannot take in gets the whole model.
  if (SettingsLoaded != 0 && !settingsFileKept_ && profile.changedSince(settingsPath()) &&
      TakeInSettingsFile())
    settingsChangePending_ = true;
  // What the file could not take comes first, so that the action's own
  // writes go on top of the whole model and its read-backs see the model.
  if (FileLacksModel()) WriteWholeState();
}

void Module1::EndSave(bool abandon) {
  if (saveDepth_ == 0) return;
  if (abandon) saveGivenUp_ = true;
  if (saveDepth_ > 1) {
    --saveDepth_;
    return;
  }
  if (saveGivenUp_) {
    --saveDepth_;
    // What waited on the given-up writes must not follow a later save.
    afterSave_.resize(afterSaveMark_);
    profile.abandonBatch();
    return;
  }
  // Still inside the save while it is published: a notice of a change waits.
  const bool saved = PublishSave();
  --saveDepth_;
  TellSettingsFileFault();
  if (!saved) {
    setUnsavedChanges(true);
    TellSaveFailed();
    return;
  }
  setUnsavedChanges(false);
  saveFailureToldIn_.reset();
  if (settingsFileKept_) {
    // The bar's state stands in the file again.
    settingsFileKept_ = false;
    settingsFaultTold_ = false;
  }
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

bool Module1::PublishSave() {
  constexpr int kTakeInAttempts = 3;
  for (int attempt = 0;; ++attempt) {
    if (profile.endBatch()) return true;
    if (profile.lastError() != ini::kChangedUnderWrite) return false;
    if (attempt == kTakeInAttempts) {
      profile.abandonBatch();
      return false;
    }
    // The file changed under the save: it is taken in first, and the
    // action's writes then go on top of it; or, when the bar cannot take it
    // in, on top of the whole model.
    if (TakeInSettingsFile()) {
      settingsChangePending_ = true;
    } else {
      settingsChangePending_ = false;
      WriteWholeState();
    }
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

void Module1::setUnsavedChanges(bool unsaved) {
  if (UnsavedChanges == unsaved) return;
  UnsavedChanges = unsaved;
  if (whenSaveRetryNeeded) whenSaveRetryNeeded(unsaved);
}

void Module1::TellSaveFailed() {
  // A message at the close would hold up the end, of the session too, and
  // nothing could be done about it any more.
  if (ending) return;
  // A failure already told is told again only in a new action of the user's:
  // the disk still full after a drop, a rename or a move is news to the user.
  const std::uint64_t action = forms.currentAction();
  if (saveFailureToldIn_ && (action == 0 || action == *saveFailureToldIn_)) return;
  saveFailureToldIn_ = action;
  // Translators: %s is why, as a clause ("the disk is full").
  platform.dialogs.messageBox(withArguments(tr("The settings could not be saved: %s.\n\nThe bar keeps your "
                                               "changes and saves them all with the next change, or when it "
                                               "is closed."),
                                            {saveFailureReason(*this, profile.lastError())}),
                              MessageStyle::Ok, AppTitle.empty() ? kAppTitle : AppTitle);
}

void Module1::WriteWholeState() {
  SaveSettings();
  SaveOptions();
  WriteButtonRecords();
}

} // namespace qb
