#pragma once
// Module1: the program's shared state, its forms and its platform. Every
// procedure of the program is a member; the subsystem folders define them.

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/forms.h"
#include "platform/profile.h"
#include "platform/services.h"

namespace qb {

class Form1;
class frmSplash;
class Form2;
class frmTray;
class fConvert;
class frmAbout;
class frmTour;
class frmOptions;

class Module1;
enum class RecordFault;

// One user action's writes to the settings file, for the life of the object;
// given up when an exception leaves the scope.
class SettingsSave {
public:
  explicit SettingsSave(Module1& m);
  ~SettingsSave();
  SettingsSave(const SettingsSave&) = delete;
  SettingsSave& operator=(const SettingsSave&) = delete;

private:
  Module1& m_;
  int exceptions_;
};

// The program's name, version and file names.
inline constexpr const char* kAppTitle = "Ostra Quillbay";
inline constexpr const char* kVersion = "1.33";
inline constexpr const char* kSettingsFileName = "Quillbay.ini";
inline constexpr const char* kOldSettingsFileName = "Tidewell.ini";
inline constexpr char kFieldSeparator = '\xFF';
inline constexpr int kMaxButtons = 200;
inline constexpr int kMaxSections = 12;

class Module1 {
public:
  explicit Module1(Platform& platform);
  ~Module1();
  Module1(const Module1&) = delete;
  Module1& operator=(const Module1&) = delete;

  Platform& platform;
  ProfileStore profile;
  Forms forms;

  Form1& form1() { return *form1_; }
  frmSplash& splash() { return *splash_; }
  Form2& form2() { return *form2_; }
  frmTray& tray() { return *tray_; }
  fConvert& convertNotice() { return *convertNotice_; }
  frmAbout& about() { return *about_; }
  frmTour& tour() { return *tour_; }
  frmOptions& optionsPanel() { return *optionsPanel_; }

  // True once the program has ended (Form_Unload of Form1, or a second copy).
  bool ended = false;
  // True while Form_Unload runs: nothing may wait for the user any more (the
  // session may be ending).
  bool ending = false;

  // ---- Options (settings keys of the same names)
  std::int16_t EnableSound = 0;
  std::int16_t EnableColors = 0;
  std::int16_t EnableOnTop = 0;
  std::int16_t EnableHide = 0;
  std::int16_t EnableShade = 0;
  std::int16_t EnableSystemButtons = 0;
  std::int16_t WindowShade = 0;
  std::int16_t WindowShadeMode = 0;
  std::int16_t EjectAll = 0;
  std::int16_t UseHomeSection = 0;
  std::int16_t HomeSection = 0;
  std::string sFontName;
  std::int16_t sFontSize = 0;
  std::int16_t sFontBold = 0;
  std::int16_t sFontItalic = 0;
  std::string bFontName;
  std::int16_t bFontSize = 0;
  std::int16_t bFontBold = 0;
  std::int16_t bFontItalic = 0;

  // ---- Start-up and shut-down
  std::array<std::string, 27> EjectDrives{};
  std::int16_t EjectDriveCount = 0;
  std::int16_t EjectIndex = 0;
  std::int16_t SettingsLoaded = 0;
  std::string AppTitle;
  std::int16_t LinkCopyCounter = 0;
  bool ButtonsMoved = false;
  // The unshaded window rectangle. 32-bit: a window beyond 32767 twips must
  // still load and restore.
  std::int32_t SavedLeft = 0;
  std::int32_t SavedTop = 0;
  std::int32_t SavedWidth = 0;
  std::int32_t SavedHeight = 0;

  // ---- Sections and buttons
  std::int16_t SectionCount = 0;
  std::int16_t CurrentSection = 0;
  std::array<std::string, 13> SectionName{};
  std::array<std::int16_t, 13> SectionSize{};
  std::array<std::int32_t, 14> SectionColor{};
  std::int16_t MenuIndex = 0;
  std::int16_t ButtonCount = 0;
  std::array<std::string, 201> ButtonPath{};
  std::array<std::int16_t, 201> ButtonSection{};
  std::array<std::string, 201> ButtonText{};
  std::array<std::string, 201> ButtonIcon{};

  // ---- Launching
  std::string LinkTarget;
  std::string LinkWorkDir;
  std::string LinkArguments;
  std::string LinkFault; // why the last shortcut read gave no target
  // The last shortcut read gave no target, naming an item the shell opens.
  bool LinkNamesShellItem = false;
  std::string CopySourceList;
  bool ButtonDown = false;

  // ---- Edit mode, shade, options panel
  bool EditMode = false;
  // Buttons moved in edit mode that wait in the model until it ends.
  bool EditMovesPending = false;
  std::int16_t ShadeBusy = 0;
  std::int16_t OptionsOpen = 0;

  // ---- Paths
  // The settings file, the old settings file (as the program folder spells
  // it, else its usual name; nothing when there is none), and a file of the
  // program folder.
  std::string settingsPath() const;
  // The text to show for one of the program's English texts, in the user's
  // language. Names and texts the user typed never pass through it.
  std::string tr(const std::string& english) const { return platform.catalog.tr(english); }
  std::optional<std::string> findOldSettings() const;
  std::string inProgramFolder(const std::string& name) const;

  // ---- Settings file (key by key, full path each time)
  std::string ReadOption(const std::string& key, const std::string& defaultValue);
  std::string ReadKey(const std::string& section, const std::string& key, const std::string& defaultValue,
                      std::size_t bufferSize);
  void WriteKey(const std::string& section, const std::string& key, const std::string& value);
  void SaveSettings();
  void SaveOptions();
  void SaveButtons();

  // ---- Saving: one user action, one replacement of the settings file
  // Writes made between BeginSave and the matching EndSave reach the file
  // together at the outermost EndSave; reads in between see them, so a
  // read-back never takes a stale file over the model. A save that cannot be
  // written leaves the file as it was, sets UnsavedChanges and tells the user
  // once per episode: a retry, or another save of the same action, says
  // nothing more, but a later action of the user's that fails is told again.
  // While UnsavedChanges is set, the next save writes the
  // whole state. EndSave with `abandon` (an error ended the action) writes
  // nothing; so does an outermost save after GiveUpSave.
  void BeginSave();
  void EndSave(bool abandon = false);
  void GiveUpSave();
  // Runs once a save has reached the file, at the first that does.
  void AfterSave(std::function<void()> action);
  // True while the model holds changes the settings file could not take.
  bool UnsavedChanges = false;
  // Tries again to write what could not be saved; nothing when all is saved.
  void RetrySave();
  // Told true when a save has failed and RetrySave has work, false once all
  // is saved again (or a hand edit of the file has won): a face runs its
  // retry timer only in between.
  std::function<void(bool)> whenSaveRetryNeeded;
  // The settings file changed outside the bar: it is read again as at
  // start-up, and wins over changes the bar could not save. A file the bar
  // cannot read as its own is not read: the bar keeps what it shows, tells
  // the user once, and saves it whole at the next save.
  void SettingsFileChanged();

  // ---- Start-up and shut-down
  void StartUp();
  void LoadSettings();
  void LoadOptions();
  // Eject-all, the home section and the two fonts, from the settings file.
  void LoadHomeAndFonts();
  void DeleteTempFiles();
  // A bar left wholly off its monitor comes back onto it.
  void BringBackOnScreen();
  // A later copy asked this one to bring its window `title` to the front:
  // the bar comes back as a left click on its tray icon brings it, so that a
  // bar hidden where there is no notification area can still be found.
  // The keyboard then goes to the current section's first button in sight.
  void ActivatedByLaterCopy(const std::string& title);
  // A later copy asked to show the bar, or to put it away when it is in
  // front (`inFront`: visible, active and not minimized, as the desktop
  // knows): shaded as a click on it shades it. True when the bar was
  // brought back rather than shaded.
  bool ToggledByLaterCopy(const std::string& title, bool inFront);
  // The welcome window and its cue, while the settings load at start-up.
  void ShowWelcome();
  // Lays the bar out, or shades it again when it was saved shaded.
  void ArrangeAsSaved();

  // ---- Conversion of the old settings file
  void ConvertOldSettings();
  void LoadOldOptions();
  void LoadOldSections();
  void LoadOldButtons();
  void FinishConversion();
  // True when the old settings file was converted before but stays (it is
  // read-only): the new file is loaded instead.
  bool OldFileWasConverted();
  // A key of the old file's section, read with a 128-character buffer.
  std::string ReadOldKey(const std::string& section, const std::string& key, const std::string& defaultValue);

  // ---- Sections and buttons model
  void LoadSections();
  void LoadButtons();
  void MarkCurrentSection(std::int16_t bold);
  void SetSectionSize(std::int16_t index, std::int16_t size);
  // The icon of a button's target, or of a file the user chose as its icon.
  enum class IconKind { OfTarget, Chosen };
  void DrawButtonIcon(const std::string& path, std::int16_t index, IconKind kind = IconKind::OfTarget);
  void RemoveButton(std::int16_t number);
  // Size code of a section, for any section number the model may hold.
  std::int16_t SizeOfSection(int section) const;

  // ---- Section commands
  void AddSection();
  void RenameSection();
  void DeleteSection();
  void CompactSectionSettings();

  // ---- Launching and adding buttons
  void LaunchButton(std::int16_t index, const std::string& args);
  void ResolveShortcut(const std::string& path);
  void CopyDroppedFiles(const std::string& folder);
  std::string GetShortPath(const std::string& path);
  void EnableAllButtons(bool enabled);
  // Makes section `number` current as a click on its section button does.
  void ShowSection(std::int16_t number);
  // Makes the home section current after a launch.
  void ShowHomeSection();
  // Why the settings file could not keep the button record `text` as it
  // is: recordFault's reasons, and what the file's own encoding would change.
  RecordFault StoredRecordFault(std::string_view text);
  // Adds one button; empty when it was added, else the item and why it could
  // not be.
  std::string AddButton(std::string& path, std::int16_t section);
  // The new name of a copy in the program folder, or empty with `failure`
  // set when the copy could not be made. The copy is on the disk under its
  // pending name (buttons/copy_names.h).
  std::string CopyIntoProgramFolder(const std::string& source, const std::string& ext, std::string& failure);
  // True when a button record of the settings file names the copy `name`.
  bool RecordNamesCopy(const std::string& name);
  // The pending copies an earlier run left: named when a record names them,
  // else removed.
  void SettlePendingCopies();

  // ---- Edit mode
  void MoveButton(std::int16_t From, std::int16_t To);
  std::int16_t PrevInSection(std::int16_t From, std::int16_t Limit) const;
  std::int16_t NextInSection(std::int16_t From, std::int16_t Limit) const;
  // Moves the section at 0-based place `from` to place `to`, the sections
  // between shifting by one place, with their buttons.
  void MoveSection(std::int16_t from, std::int16_t to);

  // ---- Button commands
  void EditButtonText();
  void EditTooltip();
  void DeleteTooltip();
  void DeleteButtonText();

  // ---- Fonts
  void ApplyFonts();

  // ---- Window shade
  void ShadeToggle();
  // Ends the shade where the bar stands, without the slide: the buttons it
  // disabled work again and the strip goes.
  void EndShadeInPlace();
  // One step of an animation: set the coordinate, yield five times, sleep 1 ms.
  void AnimationStep(Form& form, bool horizontal, double position);
  // The side a shown bar shades to in side mode: true for the left one.
  bool ShadesToTheLeft(const ScreenRect& screen);

  // ---- Monitors
  // The monitors changed: a bar whose monitor went comes onto the primary one.
  void ScreensChanged(const Screens& before);

  // ---- Disk eject
  void EjectAllDrives();
  // Fills EjectDrives and EjectDriveCount from the drive list as it is now.
  // At start-up a drive whose type is not known yet is asked again for a
  // while; a later scan asks once and leaves it out, not to hold the bar.
  void ScanEjectDrives(bool waitForUnknownTypes = true);
  // Takes the drive list again, keeping the drive shown on MinBut when it is
  // still there (else the first); false when the shown drive is gone. Only
  // start-up waits for drives of unknown type. MinBut is enabled while it has
  // a drive to show, unless the bar is rolled up to the top; a face calls it
  // again when a drive comes or goes.
  bool RefreshEjectDrives(bool waitForUnknownTypes = false);
  // An eject that went on after the button's handler had returned was
  // refused: the user is told, as at once.
  void EjectRefusedLate(char letter, const std::string& reason);

  // ---- Shared helpers
  void PlaySoundCue(const std::string& name, bool wait);
  void SetOnTop(Form& form, bool onTop);
  // Closes the options panel when it is open.
  void CloseOptionsPanel();

  // ---- Reflection for quillbay-headless: model variables and routines.
  std::optional<Variant> getVariable(const std::string& name, int index) const;
  // False when there is no such variable, the index is out of its bounds, or
  // the value has the wrong type.
  bool setVariable(const std::string& name, int index, const Variant& value);
  bool isArrayVariable(const std::string& name) const;
  using Routine = std::function<void(const std::vector<std::string>& args)>;
  // Routines by name ("SaveSettings", "RemoveButton", "Form1.ArrangeButtons").
  const std::map<std::string, Routine, std::less<>>& routines() const { return routines_; }

private:
  void registerRoutines();
  // Every record of the button list from the model, deleted slots left out.
  void WriteButtonRecords();
  // The whole model as the settings file keeps it.
  void WriteWholeState();
  void TellSaveFailed();
  // Ends the outermost batch; a file changed under it is taken in first and
  // the batch ended again.
  bool PublishSave();
  // Sets UnsavedChanges, and tells whenSaveRetryNeeded of a change.
  void setUnsavedChanges(bool unsaved);
  // The settings, sections and buttons of the settings file, into the bar as
  // it runs.
  void ReloadSettings();
  // What keeps the settings file from being read into the bar.
  enum class SettingsFileFault { none, missing, unreadable, folder, notAFile, tooLarge, foreign };
  SettingsFileFault CheckSettingsFile();
  // Judges the settings file as it is now and settles on it: true when it
  // may be read into the bar; else the bar keeps its model, to be saved
  // whole, and the user is to be told why (TellSettingsFileFault).
  bool TakeInSettingsFile();
  void TellSettingsFileFault();
  // True while the file holds something else than the model, which the next
  // save writes whole.
  bool FileLacksModel() const { return UnsavedChanges || settingsFileKept_; }
  // Before the model is read back from the file: a file changed into one
  // the bar cannot read is kept out first, so that the read-back sees the
  // model. True when the file lacks the model.
  bool KeepOutBrokenFile();
  bool settingsFileKept_ = false;
  bool settingsFaultTold_ = false;
  std::optional<SettingsFileFault> faultToTell_;
  int saveDepth_ = 0;
  bool saveGivenUp_ = false;
  // The action a failed save was told in (0: none of the user's), until a
  // save lands.
  std::optional<std::uint64_t> saveFailureToldIn_;
  std::vector<std::function<void()>> afterSave_;
  std::size_t afterSaveMark_ = 0;
  bool settingsChangePending_ = false;
  // SectionNum, LastSection and each section's name and size from `file`;
  // a missing size reads as `sizeDefault`.
  void ReadSectionList(const std::string& file, const char* sizeDefault);
  void addRoutine(std::string name, Routine routine) { routines_[std::move(name)] = std::move(routine); }

  std::unique_ptr<Form1> form1_;
  std::unique_ptr<frmSplash> splash_;
  std::unique_ptr<Form2> form2_;
  std::unique_ptr<frmTray> tray_;
  std::unique_ptr<fConvert> convertNotice_;
  std::unique_ptr<frmAbout> about_;
  std::unique_ptr<frmTour> tour_;
  // The old settings file being converted, found at its first use.
  const std::string& oldSettingsFile();
  std::string oldSettingsFile_;
  std::unique_ptr<frmOptions> optionsPanel_;
  std::map<std::string, Routine, std::less<>> routines_;
  // The monitors before a change that came while the shade ran.
  std::optional<Screens> screensBeforeShadeEnded_;
};

} // namespace qb
