#pragma once
// The headless host's state and its services, each recording its calls in the
// transcript; the services live in the headless_*.cpp files by kind.

#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/forms.h"
#include "platform/headless/headless_platform.h"
#include "platform/headless/transcript.h"
#include "platform/message_catalog.h"
#include "platform/services.h"
#ifdef _WIN32
#include "platform/win32/files.h"
#include "platform/win32/shortcut_reader.h"
#else
#include "platform/posix/files.h"
#include "platform/posix/shortcut_reader.h"
#endif

namespace qb {

// The host's real files and shortcut reader, which the headless host records.
#ifdef _WIN32
using HostFiles = Win32Files;
using HostShortcutReader = Win32ShortcutReader;
#else
using HostFiles = PosixFiles;
using HostShortcutReader = PosixShortcutReader;
#endif

// A wall-clock time as milliseconds since the epoch.
std::int64_t toMilliseconds(const DateTime& t);
// A number as the transcript writes it.
std::string number(double value);

// The next queued answer, taken off its queue; none when the queue is empty.
template <class T> std::optional<T> takeFront(std::deque<T>& queue) {
  if (queue.empty()) return std::nullopt;
  T front = std::move(queue.front());
  queue.pop_front();
  return front;
}

struct HeadlessState {
  explicit HeadlessState(Transcript& out) : transcript(out) {}

  void record(const std::string& text) { transcript.line(text); }

  Transcript& transcript;
  std::string folder;
  HeadlessPlatform::Trace trace;

  // Clock: both move together; only the wall clock can be set.
  std::int64_t wallMs = toMilliseconds(DateTime{});
  std::int64_t monotonicMs = 0;
  void advance(std::int64_t ms) {
    wallMs += ms;
    monotonicMs += ms;
  }

  bool familyNT = true;
  std::uint32_t lastError = 0;
  std::map<Session::PrivilegeStep, std::uint32_t> stepErrors;

  struct Drive {
    int type = DriveFixed;
    std::uint64_t bytes = 0;
  };
  std::map<char, Drive> drives;
  std::map<char, int> lateQueries;
  // Refusals of the next requests, in order; ejects per drive letter.
  std::deque<std::string> exitRefusals;
  std::map<char, std::deque<std::string>> ejectRefusals;

  std::map<std::string, std::string> environment;
  bool tempChosen = false;        // TEMP set or removed by the script
  std::filesystem::path madeTemp; // the TEMP folder made here, removed at the end

  bool previousInstance = false;

  std::deque<std::optional<std::string>> inputAnswers;
  std::deque<MessageResult> messageAnswers;
  std::deque<std::optional<FontChoice>> fontAnswers;
  std::deque<std::optional<std::int32_t>> colorAnswers;
  std::deque<std::optional<std::string>> fileAnswers;
  std::deque<std::optional<std::string>> addAnswers;
  std::deque<std::optional<std::string>> propertiesAnswers;
  std::deque<CopyResult> copyAnswers;
  std::deque<StartResult> startAnswers; // for starts and opens of the shell

  // The single screen until a monitor is described.
  Screens screens;
  bool monitorsDescribed = false;
  int nextMonitorId = 2;
  Forms* forms = nullptr;

  std::uint64_t yields = 0;
  std::multimap<std::uint64_t, std::function<void()>> yieldActions;
  bool quit = false;
  bool endRecorded = false;
};

class HeadlessLoop : public EventLoop {
public:
  explicit HeadlessLoop(HeadlessState& state) : s(state) {}
  void yield() override;
  void sleep(int milliseconds) override;
  void quit() override;

private:
  HeadlessState& s;
};

class HeadlessClock : public Clock {
public:
  explicit HeadlessClock(HeadlessState& state) : s(state) {}
  DateTime now() override;
  double secondsSinceMidnight() override;
  std::int64_t monotonicMilliseconds() override;

private:
  HeadlessState& s;
};

class HeadlessSession : public Session {
public:
  explicit HeadlessSession(HeadlessState& state) : s(state) {}
  std::uint32_t version() override;
  ServiceResult exitWindows(std::uint32_t flags, std::uint32_t reserved) override;
  std::uint32_t privilegeStep(PrivilegeStep step) override;
  void clearLastError() override;

private:
  HeadlessState& s;
};

class HeadlessDrives : public Drives {
public:
  explicit HeadlessDrives(HeadlessState& state) : s(state) {}
  std::vector<std::string> list() override;
  int driveType(const std::string& root) override;
  std::uint64_t totalBytes(const std::string& root) override;

private:
  static char letterOf(const std::string& root);
  HeadlessState& s;
};

class HeadlessEjector : public Ejector {
public:
  explicit HeadlessEjector(HeadlessState& state) : s(state) {}
  ServiceResult eject(int driveNumber, int code) override;

private:
  HeadlessState& s;
};

class HeadlessShell : public Shell {
public:
  explicit HeadlessShell(HeadlessState& state) : s(state) {}
  StartResult shellExecute(Owner owner, const std::string& operation, const std::string& file,
                           const std::string& parameters, const std::string& folder, int show) override;
  StartResult startProcess(const std::string& commandLine, int windowStyle) override;
  StartResult openDocument(const std::string& path) override;
  StartResult startEntry(const std::string& entry, const std::string& arguments) override;
  StartResult startEntryAction(const std::string& entry, const std::string& action) override;
  CopyResult copyFiles(const std::vector<std::string>& sources, const std::string& destination) override;

private:
  // Records the call with the queued result of a start, success without one.
  StartResult recordStart(const std::string& call);
  HeadlessState& s;
};

// The host's own reader of shell links and desktop entries, recorded.
class HeadlessShortcuts : public ShortcutReader {
public:
  explicit HeadlessShortcuts(HeadlessState& state) : s(state) {}
  ShortcutInfo read(const std::string& path) override;

private:
  HeadlessState& s;
  HostShortcutReader reader;
};

class HeadlessIcons : public Icons {
public:
  Picture iconFor(const std::string& path) override;
  Picture chosenIconFor(const std::string& path) override;
  // Counted, not written to the transcript: it shows nothing.
  void prepare() override { ++prepared; }

  int prepared = 0;
};

class HeadlessSound : public Sound {
public:
  explicit HeadlessSound(HeadlessState& state) : s(state) {}
  void play(const std::string& file, int flags) override;

private:
  HeadlessState& s;
};

class HeadlessTray : public Tray {
public:
  explicit HeadlessTray(HeadlessState& state) : s(state) {}
  void add(Form&, int id, int flags, int callbackMessage, const std::string& tip) override;
  void remove(Form&, int id, int flags, int callbackMessage, const std::string& tip) override;

private:
  void record(const char* what, int id, int flags, int message, const std::string& tip);
  HeadlessState& s;
};

class HeadlessDialogs : public Dialogs {
public:
  explicit HeadlessDialogs(HeadlessState& state) : s(state) {}
  MessageResult messageBox(const std::string& text, MessageStyle style, const std::string& title) override;
  std::optional<std::string> inputBox(const std::string& prompt, const std::string& title,
                                      const std::string& defaultText) override;
  std::optional<FontChoice> fontDialog(const FontRequest& request) override;
  std::optional<std::int32_t> colorDialog(std::int32_t start) override;
  std::optional<std::string> fileDialog() override;
  std::optional<std::string> addItemDialog() override;
  std::optional<std::string> propertiesDialog(const ButtonProperties& button) override;

private:
  static std::string font(const FontChoice& choice);
  HeadlessState& s;
};

class HeadlessInstance : public Instance {
public:
  explicit HeadlessInstance(HeadlessState& state) : s(state) {}
  bool previousInstance() override;
  bool activate(const std::string& title) override;

private:
  HeadlessState& s;
};

// Real files, with the two calls the transcript shows.
class HeadlessFiles : public Files {
public:
  explicit HeadlessFiles(HeadlessState& state) : s(state) {}
  void deleteMatching(const std::string& folder, const std::string& pattern) override;
  bool deleteFile(const std::string& path) override;
  bool exists(const std::string& path) override;
  bool isDirectory(const std::string& path) override;
  std::string copyFile(const std::string& source, const std::string& destination) override;
  bool rename(const std::string& from, const std::string& to) override;
  std::vector<std::string> olderFiles(const std::string& folder,
                                      const std::function<bool(const std::string&)>& wanted) override;
  std::optional<std::string> findIgnoringCase(const std::string& folder, const std::string& name) override;
  bool isReadOnly(const std::string& path) override;
  // The path itself: the transcript shows paths as the script gave them.
  std::string shortPath(const std::string& path) override;

private:
  HeadlessState& s;
  HostFiles files;
};

class HeadlessEnvironment : public Environment {
public:
  explicit HeadlessEnvironment(HeadlessState& state) : s(state) {}
  std::optional<std::string> get(const std::string& name) override;

private:
  HeadlessState& s;
};

// The texts in the language the script's LANGUAGE names: the built
// catalogs, the pseudo-language, or English when it names none.
class HeadlessCatalog : public Catalog {
public:
  explicit HeadlessCatalog(HeadlessState& state) : s(state) {}
  std::optional<std::string> find(const std::string& english) const override;

private:
  const Catalog* current() const;
  HeadlessState& s;
  mutable std::map<std::string, std::optional<MessageCatalog>> loaded_;
  PseudoCatalog pseudo_;
};

// Records what happens to the forms, and stands in for the pop-up menus and
// the pictures of windows.
class FormsRecorder : public FormsObserver, public MenuPresenter, public WindowPictures {
public:
  explicit FormsRecorder(HeadlessState& state) : s(state) {}
  void formLoaded(Form& form) override;
  void formUnloaded(Form& form) override;
  void formChanged(Form& form, FormProperty property) override;
  void formMoved(Form& form, FormProperty property, double value) override;
  void topMostRequested(Form& form, bool onTop) override;
  void focusRequested(Form& form, Control* control) override;
  void focusReleased(Form& form) override;
  void popup(Form& form, Control& menu) override;
  // A picture without pixels, named after the form, of the form's size.
  Picture pictureOf(Form& form) override;

private:
  HeadlessState& s;
};

struct HeadlessServices {
  explicit HeadlessServices(HeadlessState& s)
      : loop(s), clock(s), session(s), drives(s), ejector(s), shell(s), shortcuts(s), sound(s), tray(s),
        dialogs(s), instance(s), files(s), environment(s), catalog(s), recorder(s) {}
  HeadlessLoop loop;
  HeadlessClock clock;
  HeadlessSession session;
  HeadlessDrives drives;
  HeadlessEjector ejector;
  HeadlessShell shell;
  HeadlessShortcuts shortcuts;
  HeadlessIcons icons;
  HeadlessSound sound;
  HeadlessTray tray;
  HeadlessDialogs dialogs;
  HeadlessInstance instance;
  HeadlessFiles files;
  HeadlessEnvironment environment;
  HeadlessCatalog catalog;
  FormsRecorder recorder;
  std::optional<Platform> platform;
};

} // namespace qb
