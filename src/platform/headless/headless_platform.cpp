#include "platform/headless/headless_platform.h"

#include <chrono>
#include <deque>
#include <filesystem>
#include <map>
#include <system_error>
#include <utility>
#include <vector>

#include "platform/posix/files.h"
#include "platform/posix/shortcut_reader.h"
#include "platform/values.h"

namespace qb {

namespace {

namespace fs = std::filesystem;

constexpr std::int64_t kMillisecondsPerDay = 86'400'000;
// Windows XP (5.1, build 2600) and Windows 98 (4.10) as GetVersion packs them.
constexpr std::uint32_t kVersionNT = 0x0A280105;
constexpr std::uint32_t kVersion95 = 0xC0000A04;

std::int64_t toMilliseconds(const DateTime& t) {
  using namespace std::chrono;
  const sys_days date =
      year{t.year} / month{static_cast<unsigned>(t.month)} / day{static_cast<unsigned>(t.day)};
  const std::int64_t seconds = static_cast<std::int64_t>(date.time_since_epoch().count()) * 86'400 +
                               t.hour * 3600 + t.minute * 60 + t.second;
  return seconds * 1000;
}

DateTime fromMilliseconds(std::int64_t ms) {
  using namespace std::chrono;
  std::int64_t dayNumber = ms / kMillisecondsPerDay;
  std::int64_t inDay = ms % kMillisecondsPerDay;
  if (inDay < 0) {
    inDay += kMillisecondsPerDay;
    --dayNumber;
  }
  const year_month_day date{sys_days{days{dayNumber}}};
  const auto seconds = static_cast<int>(inDay / 1000);
  return DateTime{static_cast<int>(date.year()),
                  static_cast<int>(static_cast<unsigned>(date.month())),
                  static_cast<int>(static_cast<unsigned>(date.day())),
                  seconds / 3600,
                  seconds / 60 % 60,
                  seconds % 60};
}

const char* stepName(Session::PrivilegeStep step) {
  switch (step) {
  case Session::PrivilegeStep::GetCurrentProcess:
    return "GetCurrentProcess";
  case Session::PrivilegeStep::OpenProcessToken:
    return "OpenProcessToken";
  case Session::PrivilegeStep::LookupPrivilegeValue:
    return "LookupPrivilegeValue";
  case Session::PrivilegeStep::AdjustTokenPrivileges:
    return "AdjustTokenPrivileges";
  }
  return "?";
}

std::string number(double value) {
  return formatNumber(value);
}

template <class T> std::optional<T> takeFront(std::deque<T>& queue) {
  if (queue.empty()) return std::nullopt;
  T front = std::move(queue.front());
  queue.pop_front();
  return front;
}

// Names a form or control the way the transcript does: Form1's controls by
// their path alone, other forms' controls after the form's name.
std::string controlName(const Form& form, const Control& control) {
  if (form.name() == "Form1") return control.path();
  return form.name() + "." + control.path();
}

std::string_view formPropertyName(FormProperty property) {
  switch (property) {
  case FormProperty::Caption:
    return "Caption";
  case FormProperty::Left:
    return "Left";
  case FormProperty::Top:
    return "Top";
  case FormProperty::Width:
    return "Width";
  case FormProperty::Height:
    return "Height";
  case FormProperty::Visible:
    return "Visible";
  case FormProperty::WindowState:
    return "WindowState";
  case FormProperty::BackColor:
    return "BackColor";
  case FormProperty::TopMost:
    return "TopMost";
  }
  return "?";
}

} // namespace

// ---------------------------------------------------------------- state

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

  std::map<std::string, std::string> environment;
  bool tempChosen = false; // TEMP set or removed by the script
  fs::path madeTemp;       // the TEMP folder made here, removed at the end

  bool previousInstance = false;

  std::deque<std::optional<std::string>> inputAnswers;
  std::deque<MessageResult> messageAnswers;
  std::deque<std::optional<FontChoice>> fontAnswers;
  std::deque<std::optional<std::int32_t>> colorAnswers;
  std::deque<std::optional<std::string>> fileAnswers;
  std::deque<CopyResult> copyAnswers;

  double screenWidth = 19200;
  double screenHeight = 14400;
  Forms* forms = nullptr;

  std::uint64_t yields = 0;
  std::multimap<std::uint64_t, std::function<void()>> yieldActions;
  bool quit = false;
  bool endRecorded = false;
};

// ---------------------------------------------------------------- services

namespace {

using State = HeadlessState;

class HeadlessLoop : public EventLoop {
public:
  explicit HeadlessLoop(State& state) : s(state) {}
  void yield() override {
    if (s.quit) return;
    if (s.trace.yield) s.record("yield");
    const std::uint64_t now = ++s.yields;
    // Take the due actions out first: an action may yield and add more.
    std::vector<std::function<void()>> due;
    for (auto it = s.yieldActions.begin(); it != s.yieldActions.end() && it->first <= now;) {
      due.push_back(std::move(it->second));
      it = s.yieldActions.erase(it);
    }
    for (auto& action : due) {
      if (s.quit) break;
      action();
    }
  }
  void sleep(int milliseconds) override {
    if (s.trace.sleep) s.record("sleep " + std::to_string(milliseconds));
    if (milliseconds > 0) s.advance(milliseconds);
  }
  void quit() override { s.quit = true; }

private:
  State& s;
};

class HeadlessClock : public Clock {
public:
  explicit HeadlessClock(State& state) : s(state) {}
  DateTime now() override {
    const DateTime result = fromMilliseconds(s.wallMs);
    s.advance(1);
    return result;
  }
  double secondsSinceMidnight() override {
    std::int64_t inDay = s.wallMs % kMillisecondsPerDay;
    if (inDay < 0) inDay += kMillisecondsPerDay;
    s.advance(1);
    return static_cast<double>(inDay) / 1000.0;
  }
  std::int64_t monotonicMilliseconds() override {
    const std::int64_t result = s.monotonicMs;
    s.advance(1);
    return result;
  }

private:
  State& s;
};

class HeadlessSession : public Session {
public:
  explicit HeadlessSession(State& state) : s(state) {}
  std::uint32_t version() override { return s.familyNT ? kVersionNT : kVersion95; }
  int exitWindows(std::uint32_t flags, std::uint32_t reserved) override {
    s.record("exitwindows " + std::to_string(flags) + " " + std::to_string(reserved));
    return 1;
  }
  std::uint32_t privilegeStep(PrivilegeStep step) override {
    if (auto it = s.stepErrors.find(step); it != s.stepErrors.end()) s.lastError = it->second;
    s.record(std::string("privilege ") + stepName(step) + " error=" + std::to_string(s.lastError));
    return s.lastError;
  }
  void clearLastError() override { s.lastError = 0; }

private:
  State& s;
};

class HeadlessDrives : public Drives {
public:
  explicit HeadlessDrives(State& state) : s(state) {}
  std::vector<std::string> list() override {
    std::vector<std::string> entries;
    for (const auto& [letter, drive] : s.drives) entries.push_back(std::string(1, letter) + ":");
    return entries;
  }
  int driveType(const std::string& root) override {
    const char letter = letterOf(root);
    if (auto late = s.lateQueries.find(letter); late != s.lateQueries.end() && late->second > 0) {
      --late->second;
      return DriveUnknown;
    }
    auto it = s.drives.find(letter);
    return it == s.drives.end() ? DriveNoRoot : it->second.type;
  }
  std::uint64_t totalBytes(const std::string& root) override {
    auto it = s.drives.find(letterOf(root));
    const std::uint64_t bytes = it == s.drives.end() ? 0 : it->second.bytes;
    s.record("freespace " + quoteText(root) + " -> " + std::to_string(bytes));
    return bytes;
  }

private:
  static char letterOf(const std::string& root) {
    return root.empty() ? '\0' : toLowerAscii(root.substr(0, 1))[0];
  }
  State& s;
};

class HeadlessEjector : public Ejector {
public:
  explicit HeadlessEjector(State& state) : s(state) {}
  void eject(int driveNumber, int code) override {
    s.record("eject " + std::to_string(driveNumber) + " " + std::to_string(code));
  }

private:
  State& s;
};

class HeadlessShell : public Shell {
public:
  explicit HeadlessShell(State& state) : s(state) {}
  void shellExecute(Owner owner, const std::string& operation, const std::string& file,
                    const std::string& parameters, const std::string& folder, int show) override {
    s.record(std::string("shellexecute ") + (owner == Owner::Desktop ? "desktop" : "Form1") + " " +
             quoteText(operation) + " " + quoteText(file) + " " + quoteText(parameters) + " " +
             quoteText(folder) + " " + std::to_string(show));
  }
  bool startProcess(const std::string& commandLine, int windowStyle) override {
    s.record("process " + quoteText(commandLine) + " " + std::to_string(windowStyle));
    return true;
  }
  void openDocument(const std::string& path) override { s.record("opendocument " + quoteText(path)); }
  CopyResult copyFiles(const std::vector<std::string>& sources, const std::string& destination) override {
    const CopyResult result = takeFront(s.copyAnswers).value_or(CopyResult{});
    std::string text = "shellcopy";
    for (const auto& source : sources) text += " " + quoteText(source);
    text += " -> " + quoteText(destination) + " = " + std::to_string(result.code);
    if (result.aborted) text += " aborted";
    s.record(text);
    return result;
  }

private:
  State& s;
};

// The host's own reader of shell links and desktop entries, recorded.
class HeadlessShortcuts : public ShortcutReader {
public:
  explicit HeadlessShortcuts(State& state) : s(state) {}
  ShortcutInfo read(const std::string& path) override {
    const ShortcutInfo info = reader.read(path);
    s.record("shortcut " + quoteText(path) + " -> " + quoteText(info.target) + " " +
             quoteText(info.workingFolder) + " " + quoteText(info.arguments));
    return info;
  }

private:
  State& s;
  PosixShortcutReader reader;
};

class HeadlessIcons : public Icons {
public:
  Picture iconFor(const std::string& path) override {
    Picture picture;
    picture.source = path;
    return picture;
  }
};

class HeadlessSound : public Sound {
public:
  explicit HeadlessSound(State& state) : s(state) {}
  void play(const std::string& file, int flags) override {
    s.record("sound " + quoteText(file) + " " + std::to_string(flags));
  }

private:
  State& s;
};

class HeadlessTray : public Tray {
public:
  explicit HeadlessTray(State& state) : s(state) {}
  void add(Form&, int id, int flags, int callbackMessage, const std::string& tip) override {
    record("add", id, flags, callbackMessage, tip);
  }
  void remove(Form&, int id, int flags, int callbackMessage, const std::string& tip) override {
    record("delete", id, flags, callbackMessage, tip);
  }

private:
  void record(const char* what, int id, int flags, int message, const std::string& tip) {
    s.record(std::string("tray ") + what + " " + std::to_string(id) + " " + std::to_string(flags) + " " +
             std::to_string(message) + " " + quoteText(tip));
  }
  State& s;
};

class HeadlessDialogs : public Dialogs {
public:
  explicit HeadlessDialogs(State& state) : s(state) {}
  MessageResult messageBox(const std::string& text, MessageStyle style, const std::string& title) override {
    const auto answer = takeFront(s.messageAnswers);
    MessageResult result = MessageResult::Ok;
    if (style == MessageStyle::YesNo)
      result = answer == MessageResult::Yes ? MessageResult::Yes : MessageResult::No;
    static constexpr const char* kResults[] = {"ok", "yes", "no"};
    s.record("msgbox " + quoteText(text) + (style == MessageStyle::Ok ? " ok " : " yesno ") +
             quoteText(title) + " -> " + kResults[static_cast<int>(result)]);
    return result;
  }
  std::optional<std::string> inputBox(const std::string& prompt, const std::string& title,
                                      const std::string& defaultText) override {
    auto answer = takeFront(s.inputAnswers).value_or(std::nullopt);
    s.record("input " + quoteText(prompt) + " " + quoteText(title) + " " + quoteText(defaultText) + " -> " +
             (answer ? quoteText(*answer) : "cancel"));
    return answer;
  }
  std::optional<FontChoice> fontDialog(const FontRequest& request) override {
    auto answer = takeFront(s.fontAnswers).value_or(std::nullopt);
    s.record("fontdialog " + quoteText(request.title) + " " + font(request.preset) + " " +
             std::to_string(request.minSize) + " " + std::to_string(request.maxSize) + " " +
             std::to_string(request.flags) + " -> " + (answer ? font(*answer) : "cancel"));
    return answer;
  }
  std::optional<std::int32_t> colorDialog() override {
    auto answer = takeFront(s.colorAnswers).value_or(std::nullopt);
    s.record("colordialog -> " + (answer ? std::to_string(*answer) : "cancel"));
    return answer;
  }
  std::optional<std::string> fileDialog() override {
    auto answer = takeFront(s.fileAnswers).value_or(std::nullopt);
    s.record("filedialog -> " + (answer ? quoteText(*answer) : "cancel"));
    return answer;
  }

private:
  static std::string font(const FontChoice& choice) {
    return quoteText(choice.name) + " " + number(choice.size) + " " + formatFlag(choice.bold) + " " +
           formatFlag(choice.italic);
  }
  State& s;
};

class HeadlessInstance : public Instance {
public:
  explicit HeadlessInstance(State& state) : s(state) {}
  bool previousInstance() override { return s.previousInstance; }
  bool activate(const std::string& title) override {
    s.record("activate " + quoteText(title));
    return true;
  }

private:
  State& s;
};

// Real files, with the two calls the transcript shows.
class HeadlessFiles : public Files {
public:
  explicit HeadlessFiles(State& state) : s(state) {}
  void deleteMatching(const std::string& folder, const std::string& pattern) override {
    s.record("delete " + quoteText(folder + "/" + pattern));
    files.deleteMatching(folder, pattern);
  }
  bool deleteFile(const std::string& path) override { return files.deleteFile(path); }
  bool exists(const std::string& path) override { return files.exists(path); }
  bool isDirectory(const std::string& path) override { return files.isDirectory(path); }
  std::string copyFile(const std::string& source, const std::string& destination) override {
    s.record("copyfile " + quoteText(source) + " -> " + quoteText(destination));
    return files.copyFile(source, destination);
  }

private:
  State& s;
  PosixFiles files;
};

class HeadlessEnvironment : public Environment {
public:
  explicit HeadlessEnvironment(State& state) : s(state) {}
  std::optional<std::string> get(const std::string& name) override {
    auto it = s.environment.find(name);
    if (it == s.environment.end()) return std::nullopt;
    return it->second;
  }

private:
  State& s;
};

// Records what happens to the forms, and stands in for the pop-up menus.
class FormsRecorder : public FormsObserver, public MenuPresenter {
public:
  explicit FormsRecorder(State& state) : s(state) {}
  void formLoaded(Form& form) override { s.record("load " + form.name()); }
  void formUnloaded(Form& form) override { s.record("unload " + form.name()); }
  void formChanged(Form& form, FormProperty property) override {
    if (property == FormProperty::Visible) s.record((form.Visible() ? "show " : "hide ") + form.name());
  }
  void formMoved(Form& form, FormProperty property, double value) override {
    if (s.trace.move)
      s.record("move " + form.name() + "." + std::string(formPropertyName(property)) + " = " + number(value));
  }
  void topMostRequested(Form& form, bool onTop) override {
    s.record("topmost " + form.name() + (onTop ? " on" : " off"));
  }
  void focusRequested(Form& form, Control* control) override {
    s.record("focus " + (control ? controlName(form, *control) : form.name()));
  }
  void popup(Form& form, Control& menu) override { s.record("popup " + controlName(form, menu)); }

private:
  State& s;
};

} // namespace

// ---------------------------------------------------------------- the platform

struct HeadlessServices {
  explicit HeadlessServices(HeadlessState& s)
      : loop(s), clock(s), session(s), drives(s), ejector(s), shell(s), shortcuts(s), sound(s), tray(s),
        dialogs(s), instance(s), files(s), environment(s), recorder(s) {}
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
  FormsRecorder recorder;
  std::optional<Platform> platform;
};

HeadlessPlatform::HeadlessPlatform(Transcript& transcript)
    : state_(std::make_unique<HeadlessState>(transcript)),
      services_(std::make_unique<HeadlessServices>(*state_)) {}

HeadlessPlatform::~HeadlessPlatform() {
  detach();
  if (!state_->madeTemp.empty()) {
    std::error_code ec;
    fs::remove_all(state_->madeTemp, ec);
  }
}

void HeadlessPlatform::setProgramFolder(std::string folder) {
  state_->folder = std::move(folder);
}

const std::string& HeadlessPlatform::programFolder() const {
  return state_->folder;
}

std::string HeadlessPlatform::resolve(const std::string& path) const {
  if (!path.empty() && path.front() == '/') return path;
  const std::string& folder = state_->folder;
  if (!folder.empty() && folder.back() == '/') return folder + path;
  return folder + "/" + path;
}

void HeadlessPlatform::setScreen(double width, double height) {
  state_->screenWidth = width;
  state_->screenHeight = height;
  if (state_->forms) state_->forms->setScreen(width, height);
}

void HeadlessPlatform::addDrive(char letter, int type, std::uint64_t totalBytes) {
  state_->drives[toLowerAscii(std::string(1, letter))[0]] = HeadlessState::Drive{type, totalBytes};
}

void HeadlessPlatform::setDriveLate(char letter, int queries) {
  state_->lateQueries[toLowerAscii(std::string(1, letter))[0]] = queries;
}

void HeadlessPlatform::setEnvironment(const std::string& name, std::string value) {
  if (name == "TEMP") state_->tempChosen = true;
  state_->environment[name] = std::move(value);
}

void HeadlessPlatform::unsetEnvironment(const std::string& name) {
  if (name == "TEMP") state_->tempChosen = true;
  state_->environment.erase(name);
}

void HeadlessPlatform::setClock(const DateTime& time) {
  state_->wallMs = toMilliseconds(time);
}

void HeadlessPlatform::setFamilyNT(bool nt) {
  state_->familyNT = nt;
}

void HeadlessPlatform::setPreviousInstance(bool running) {
  state_->previousInstance = running;
}

void HeadlessPlatform::setLastError(Session::PrivilegeStep step, std::uint32_t code) {
  state_->stepErrors[step] = code;
}

void HeadlessPlatform::queueInput(std::optional<std::string> answer) {
  state_->inputAnswers.push_back(std::move(answer));
}

void HeadlessPlatform::queueMessage(MessageResult answer) {
  state_->messageAnswers.push_back(answer);
}

void HeadlessPlatform::queueFont(std::optional<FontChoice> answer) {
  state_->fontAnswers.push_back(std::move(answer));
}

void HeadlessPlatform::queueColor(std::optional<std::int32_t> answer) {
  state_->colorAnswers.push_back(answer);
}

void HeadlessPlatform::queueFile(std::optional<std::string> answer) {
  state_->fileAnswers.push_back(std::move(answer));
}

void HeadlessPlatform::queueCopy(CopyResult result) {
  state_->copyAnswers.push_back(result);
}

HeadlessPlatform::Trace& HeadlessPlatform::trace() {
  return state_->trace;
}

Platform& HeadlessPlatform::platform() {
  auto& s = *state_;
  auto& services = *services_;
  if (!services.platform) {
    if (!s.tempChosen && !s.folder.empty()) {
      // Inside the program folder, so that transcripts name it the same on every run.
      const fs::path temp = fs::path(resolve(".temp"));
      std::error_code ec;
      if (fs::create_directory(temp, ec)) s.madeTemp = temp;
      s.environment["TEMP"] = temp.string();
    }
    services.platform.emplace(Platform{s.folder, services.loop, services.clock, services.session,
                                       services.drives, services.ejector, services.shell, services.shortcuts,
                                       services.icons, services.sound, services.tray, services.dialogs,
                                       services.instance, services.files, services.environment});
  }
  return *services.platform;
}

void HeadlessPlatform::attach(Forms& forms) {
  detach();
  state_->forms = &forms;
  forms.addObserver(&services_->recorder);
  forms.setMenuPresenter(&services_->recorder);
  forms.setScreen(state_->screenWidth, state_->screenHeight);
}

void HeadlessPlatform::detach() {
  if (!state_->forms) return;
  state_->forms->removeObserver(&services_->recorder);
  if (state_->forms->menuPresenter() == &services_->recorder) state_->forms->setMenuPresenter(nullptr);
  state_->forms = nullptr;
}

void HeadlessPlatform::atYield(int n, std::function<void()> action) {
  const auto due = state_->yields + static_cast<std::uint64_t>(n < 1 ? 1 : n);
  state_->yieldActions.emplace(due, std::move(action));
}

bool HeadlessPlatform::quitRequested() const {
  return state_->quit;
}

void HeadlessPlatform::recordEnd() {
  if (state_->endRecorded) return;
  state_->endRecorded = true;
  state_->quit = true;
  state_->record("end");
}

} // namespace qb
