#pragma once
// One small interface per platform service the program uses. The Linux
// implementations live in posix/ and qt/, the recording ones in headless/.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/forms.h"

namespace qb {

// Yielding to the message loop and sleeping.
class EventLoop {
public:
  virtual ~EventLoop() = default;
  // Runs whatever events are pending, then returns.
  virtual void yield() = 0;
  // Sleeps without running events (SleepEx, not alertable).
  virtual void sleep(int milliseconds) = 0;
  // Ends the program: no further events run.
  virtual void quit() = 0;
};

struct DateTime {
  int year = 1998, month = 3, day = 28, hour = 14, minute = 5, second = 9;
};

class Clock {
public:
  virtual ~Clock() = default;
  // The wall clock, local time.
  virtual DateTime now() = 0;
  // Seconds since midnight, with a fractional part.
  virtual double secondsSinceMidnight() = 0;
  // A clock that never wraps, in milliseconds.
  virtual std::int64_t monotonicMilliseconds() = 0;
};

// What a system service made of a request: carried out or under way, or
// refused, with the reason in the service's own words.
struct ServiceResult {
  bool refused = false;
  std::string reason;

  static ServiceResult done() { return {}; }
  static ServiceResult refusedFor(std::string why) { return {true, std::move(why)}; }
};

// Log-off, restart and shut-down requests, and the platform family.
class Session {
public:
  virtual ~Session() = default;
  // GetVersion: bit 31 clear for the NT family.
  virtual std::uint32_t version() = 0;
  // ExitWindowsEx: flags 0 log off, 1 shut down, 2 reboot, +4 force. Waits
  // a short while at most for the services' answer.
  virtual ServiceResult exitWindows(std::uint32_t flags, std::uint32_t reserved) = 0;
  enum class PrivilegeStep {
    GetCurrentProcess,
    OpenProcessToken,
    LookupPrivilegeValue,
    AdjustTokenPrivileges
  };
  // Runs one step of enabling the shut-down privilege; returns the thread's
  // last-error value after it (the value is cleared only by clearLastError).
  virtual std::uint32_t privilegeStep(PrivilegeStep step) = 0;
  virtual void clearLastError() = 0;
};

// Drive types as GetDriveTypeA reports them.
enum DriveType : int {
  DriveUnknown = 0,
  DriveNoRoot = 1,
  DriveRemovable = 2,
  DriveFixed = 3,
  DriveRemote = 4,
  DriveCdRom = 5,
  DriveRamDisk = 6
};

class Drives {
public:
  virtual ~Drives() = default;
  // The drive list box's entries as the drives are now: a letter and a colon
  // first ("a:", "d: [DISC]"), in letter order. A drive keeps its letter for
  // as long as it stays.
  virtual std::vector<std::string> list() = 0;
  // The type of a root such as "a:\".
  virtual int driveType(const std::string& root) = 0;
  // Total bytes of the medium in a root ("A:\"), 0 when there is none.
  virtual std::uint64_t totalBytes(const std::string& root) = 0;
};

class Ejector {
public:
  virtual ~Ejector() = default;
  // Flushes and ejects the medium of drive `number` (A = 1) whose letter has
  // character code `code`. Waits a short while at most: an eject still under
  // way then goes on after the call returns and counts as done here; the
  // platform may tell of its refusal later (Module1::EjectRefusedLate).
  virtual ServiceResult eject(int number, int code) = 0;
};

// What a shell copy reports.
struct CopyResult {
  int code = 0;         // non-zero: cancelled, or it could not be done
  bool aborted = false; // some file was left out (cancelled, failed, or kept)
};

// What became of a start or an open.
struct StartResult {
  bool started = true;
  // Why nothing started, in the platform's own words.
  std::string reason;
  // The platform has already told the user (as the Windows shell does), so
  // the program shows nothing more.
  bool reported = false;

  static StartResult success() { return {}; }
  static StartResult failure(std::string why, bool alreadyReported = false) {
    return {false, std::move(why), alreadyReported};
  }
};

class Shell {
public:
  virtual ~Shell() = default;
  enum class Owner { Desktop, Form1 };
  // ShellExecuteA: a program is started with its argv and working folder, a
  // document, folder or drive opened with the desktop's default handler.
  virtual StartResult shellExecute(Owner owner, const std::string& operation, const std::string& file,
                                   const std::string& parameters, const std::string& folder, int show) = 0;
  // Starts a command line (program and arguments as shell words) as a new
  // process.
  virtual StartResult startProcess(const std::string& commandLine, int windowStyle) = 0;
  // The document opener: opens a path with the program associated with it.
  virtual StartResult openDocument(const std::string& path) = 0;
  // Starts the desktop entry `entry` as the desktop would, with the files of
  // `arguments` (one shell word each, none for a click): its Exec line with
  // its field codes filled, in a terminal when it asks for one, over D-Bus
  // when it is activatable; a link entry opens its URL.
  virtual StartResult startEntry(const std::string& entry, const std::string& arguments) = 0;
  // Starts one of the desktop entry's own actions (EntryAction::id) as the
  // desktop would.
  virtual StartResult startEntryAction(const std::string& entry, const std::string& action) = 0;
  // SHFileOperation copy of files into a folder, with progress and questions.
  virtual CopyResult copyFiles(const std::vector<std::string>& sources, const std::string& destination) = 0;
};

// One of a menu entry's own actions ("New Window"): its [Desktop Action]
// group's id and its name.
struct EntryAction {
  std::string id;
  std::string name;
};

struct ShortcutInfo {
  std::string target;
  std::string workingFolder;
  std::string arguments;
  std::string name; // display name, empty when the shortcut has none
  std::string icon; // icon name or file, empty when none
  // Why it gives no target (unreadable, missing, naming nothing), in the
  // platform's words; empty when it gives one, or names a shell item.
  std::string fault;
  // It names an item of the shell with no path (This PC, a printer), which
  // the shell opens through the shortcut itself.
  bool shellItem = false;
  // A menu entry's own actions, as its Actions key orders them.
  std::vector<EntryAction> actions{};
};

class ShortcutReader {
public:
  virtual ~ShortcutReader() = default;
  // Reads a shell link or desktop entry; anything unreadable gives an empty target.
  virtual ShortcutInfo read(const std::string& path) = 0;
};

class Icons {
public:
  virtual ~Icons() = default;
  // The desktop's icon for a file, folder or drive, drawn at 32 px on the
  // light-grey 36 x 36 picture.
  virtual Picture iconFor(const std::string& path) = 0;
  // A file the user chose as a button's icon: an image file (PNG, SVG, XPM,
  // ICO) shown as itself, scaled into the icon's place; any other file as
  // iconFor shows it.
  virtual Picture chosenIconFor(const std::string& path) = 0;
  // A bar that is about to draw icons: what drawing them needs may be made
  // ready meanwhile, in the background. Nothing is drawn or shown.
  virtual void prepare() {}
};

class Sound {
public:
  virtual ~Sound() = default;
  // sndPlaySound: flags 0 plays to the end, 1 returns at once.
  virtual void play(const std::string& file, int flags) = 0;
};

class Tray {
public:
  virtual ~Tray() = default;
  // Shell_NotifyIcon add and delete; activations reach `owner`'s
  // Form_MouseMove with the mouse message in X.
  virtual void add(Form& owner, int id, int flags, int callbackMessage, const std::string& tip) = 0;
  virtual void remove(Form& owner, int id, int flags, int callbackMessage, const std::string& tip) = 0;
};

enum class MessageStyle { Ok, YesNo };
enum class MessageResult { Ok, Yes, No };

struct FontChoice {
  std::string name;
  double size = 8;
  bool bold = false;
  bool italic = false;
};

struct FontRequest {
  std::string title;
  FontChoice preset;
  int minSize = 4;
  int maxSize = 9;
  int flags = 0;
};

// What the properties dialog shows of a button.
struct ButtonProperties {
  std::string path; // as stored: a program, document, folder or shortcut copy
  std::string text;
  std::string tooltip;
  std::string icon; // the icon file chosen for it, empty for its own icon
  // What a shortcut copy or menu entry stands for: its own name and the
  // program it starts; both empty for any other path.
  std::string startsName{};
  std::string startsProgram{};
};

class Dialogs {
public:
  virtual ~Dialogs() = default;
  virtual MessageResult messageBox(const std::string& text, MessageStyle style, const std::string& title) = 0;
  // The answer, or nullopt on Cancel.
  virtual std::optional<std::string> inputBox(const std::string& prompt, const std::string& title,
                                              const std::string& defaultText) = 0;
  virtual std::optional<FontChoice> fontDialog(const FontRequest& request) = 0;
  // The colour dialog, opened on `start` (0x00BBGGRR); the colour chosen.
  virtual std::optional<std::int32_t> colorDialog(std::int32_t start) = 0;
  virtual std::optional<std::string> fileDialog() = 0;
  // The chooser of something to add as a button: an installed application
  // (the path of its desktop entry), a file or a folder. Nothing on Cancel.
  virtual std::optional<std::string> addItemDialog() = 0;
  // A button's properties, its path open to change: the path as the user
  // left it, or nothing on Cancel.
  virtual std::optional<std::string> propertiesDialog(const ButtonProperties& button) = 0;
};

// The running copy of the program, for the same user and program folder.
class Instance {
public:
  virtual ~Instance() = default;
  virtual bool previousInstance() = 0;
  // Brings the window with this title to the front; false when it fails.
  virtual bool activate(const std::string& title) = 0;
};

class Files {
public:
  virtual ~Files() = default;
  // Deletes the files of `folder` whose names match `pattern` ("~*.tmp").
  virtual void deleteMatching(const std::string& folder, const std::string& pattern) = 0;
  // Deletes one file; false when it cannot.
  virtual bool deleteFile(const std::string& path) = 0;
  virtual bool exists(const std::string& path) = 0;
  virtual bool isDirectory(const std::string& path) = 0;
  // Byte-for-byte copy to a new file, on the disk (its bytes and its name)
  // before this returns, so that a record written after it never names an
  // empty file after a power cut; never overwrites. Empty on success, else
  // the reason, and no partial file is left.
  virtual std::string copyFile(const std::string& source, const std::string& destination) = 0;
  // Gives a file another name in the same folder, never over a file that is
  // there, the new name on the disk before this returns; false when it
  // cannot.
  virtual bool rename(const std::string& from, const std::string& to) = 0;
  // The names of the regular files directly in `folder` that `wanted`
  // accepts, of this user, last changed before this service was made (at
  // the program's start): what an earlier run left there, never a file of
  // a copy of the program that runs now.
  virtual std::vector<std::string> olderFiles(const std::string& folder,
                                              const std::function<bool(const std::string&)>& wanted) = 0;
  // The regular file (or link to one) of `folder` whose name is `name` but
  // for ASCII case, the exact name first; nothing when there is none.
  virtual std::optional<std::string> findIgnoringCase(const std::string& folder, const std::string& name) = 0;
  // True for a file no one may write (no write permission bit at all), which
  // the desktop shows as read-only.
  virtual bool isReadOnly(const std::string& path) = 0;
  // The short form of a path (GetShortPathName): the path itself where the
  // host keeps no short names; empty when the path cannot be shortened.
  virtual std::string shortPath(const std::string& path) = 0;
};

// Reports changes of a file on disk, made by anyone, without asking again
// and again (no polling).
class FileWatcher {
public:
  virtual ~FileWatcher() = default;
  // From now on `changed` runs on the program's thread, from its event loop,
  // after the file at `path` was written, replaced, made or removed. A later
  // call watches another file instead.
  virtual void watch(const std::string& path, std::function<void()> changed) = 0;
};

class Environment {
public:
  virtual ~Environment() = default;
  virtual std::optional<std::string> get(const std::string& name) = 0;
};

// The texts in the user's language: what to show for each English text of
// the program (its msgid). The program's settings never pass through it.
class Catalog {
public:
  virtual ~Catalog() = default;
  // The translation of `english`, or nothing where the catalog has none.
  virtual std::optional<std::string> find(const std::string& english) const = 0;
  // The one call every shown text passes through: the translation, else the
  // English text itself.
  std::string tr(const std::string& english) const { return find(english).value_or(english); }
};

// Marks an English text kept in a table for the catalog; the text is
// translated where it is shown, with tr().
constexpr const char* trLater(const char* english) {
  return english;
}

// A catalog without translations: every text shows in English.
class EnglishCatalog final : public Catalog {
public:
  std::optional<std::string> find(const std::string&) const override { return std::nullopt; }
  // One shared instance; it holds nothing, so sharing it is safe.
  static const EnglishCatalog& instance();
};

// Everything the program asks of its host.
struct Platform {
  std::string programFolder;
  EventLoop& loop;
  Clock& clock;
  Session& session;
  Drives& drives;
  Ejector& ejector;
  Shell& shell;
  ShortcutReader& shortcuts;
  Icons& icons;
  Sound& sound;
  Tray& tray;
  Dialogs& dialogs;
  Instance& instance;
  Files& files;
  Environment& environment;
  // English unless the host gives the user's language.
  const Catalog& catalog = EnglishCatalog::instance();
};

} // namespace qb
