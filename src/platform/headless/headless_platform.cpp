// The headless host: its set-up, the answers the script queues, and running
// the program on its services.

#include "platform/headless/headless_platform.h"

#include "platform/paths.h"

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <utility>

#include "platform/headless/headless_services.h"
#include "platform/values.h"

namespace qb {

namespace {

namespace fs = std::filesystem;

} // namespace

// The headless host owns the HeadlessState and the HeadlessServices built on it. Set-up methods
// write into the state, and queue methods append answers that the services take in order.
// platform() builds the Platform bundle on first call and hands out the same one afterwards.
// Monitor changes pass through setMonitors so the screens and any attached Forms see one list.
// attach and detach hook the forms to the recorder, and the destructor detaches and removes the
// temp folder only if this platform made it.
std::string number(double value) {
  return formatNumber(value);
}

// services_ is built from *state_, which works because state_ is declared first in the class and
// so is constructed first.
HeadlessPlatform::HeadlessPlatform(Transcript& transcript)
    : state_(std::make_unique<HeadlessState>(transcript)),
      services_(std::make_unique<HeadlessServices>(*state_)) {}

HeadlessPlatform::~HeadlessPlatform() {
  detach();
  // madeTemp is set only when platform() created the folder itself, so a ".temp" that was already
  // there is left alone; removal errors are ignored.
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
  // A script's path that starts at a root stays as it is; on Windows that
  // names the current drive's root, as Windows itself takes it.
  if (!path.empty() && isPathSeparator(path.front())) return path;
  return resolveInFolder(state_->folder, path);
}

void HeadlessPlatform::setScreen(double width, double height) {
  state_->screens.setSingle(width, height);
  // Cleared so the next addMonitor starts a fresh list instead of adding to this single screen.
  state_->monitorsDescribed = false;
  if (state_->forms) state_->forms->setScreen(width, height);
}

void HeadlessPlatform::resizePrimaryScreen(double width, double height) {
  std::vector<Monitor> monitors = state_->screens.all();
  for (Monitor& monitor : monitors) {
    // Only the monitor whose id matches the primary's is resized; the rest pass through unchanged.
    if (monitor.id != state_->screens.primary().id) continue;
    monitor.area.Width = width;
    monitor.area.Height = height;
  }
  setMonitors(std::move(monitors));
}

void HeadlessPlatform::addMonitor(const ScreenRect& area, bool primary) {
  std::vector<Monitor> monitors;
  // The first monitor after start-up or after setScreen starts from an empty list, which replaces
  // the single screen.
  if (state_->monitorsDescribed) monitors = state_->screens.all();
  if (primary) {
    // A new primary takes the flag from every other monitor, so at most one stays primary.
    for (Monitor& monitor : monitors) monitor.primary = false;
  }
  // Ids only grow and are never reused, even after an unplug.
  monitors.push_back(Monitor{state_->nextMonitorId++, area, primary});
  state_->monitorsDescribed = true;
  setMonitors(std::move(monitors));
}

bool HeadlessPlatform::unplugMonitor(double left, double top) {
  std::vector<Monitor> monitors = state_->screens.all();
  const auto at = std::find_if(monitors.begin(), monitors.end(), [&](const Monitor& monitor) {
    // Corners must match exactly; the values are compared as doubles.
    return monitor.area.Left == left && monitor.area.Top == top;
  });
  // A corner that matches the only monitor still fails, so one monitor always remains.
  if (at == monitors.end() || monitors.size() == 1) return false;
  monitors.erase(at);
  setMonitors(std::move(monitors));
  return true;
}

void HeadlessPlatform::setMonitors(std::vector<Monitor> monitors) {
  // The screens get the list before it is moved into the forms.
  state_->screens.set(monitors);
  if (state_->forms) state_->forms->setMonitors(std::move(monitors));
}

void HeadlessPlatform::addDrive(char letter, int type, std::uint64_t totalBytes) {
  // Keyed by the lowercased letter; adding a letter again replaces its type and size.
  state_->drives[toLowerAscii(std::string(1, letter))[0]] = HeadlessState::Drive{type, totalBytes};
}

void HeadlessPlatform::removeDrive(char letter) {
  state_->drives.erase(toLowerAscii(std::string(1, letter))[0]);
}

void HeadlessPlatform::refuseExit(std::string reason) {
  state_->exitRefusals.push_back(std::move(reason));
}

void HeadlessPlatform::refuseEject(char letter, std::string reason) {
  state_->ejectRefusals[toLowerAscii(std::string(1, letter))[0]].push_back(std::move(reason));
}

void HeadlessPlatform::setDriveLate(char letter, int queries) {
  state_->lateQueries[toLowerAscii(std::string(1, letter))[0]] = queries;
}

void HeadlessPlatform::setEnvironment(const std::string& name, std::string value) {
  // Removing TEMP counts as a choice too, so platform() neither makes ".temp" nor sets TEMP
  // afterwards.
  if (name == "TEMP") state_->tempChosen = true;
  state_->environment[name] = std::move(value);
}

void HeadlessPlatform::unsetEnvironment(const std::string& name) {
  if (name == "TEMP") state_->tempChosen = true;
  state_->environment.erase(name);
}

void HeadlessPlatform::setClock(const DateTime& time) {
  // Only the wall clock is set; monotonicMs is left as it is.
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

void HeadlessPlatform::queueAdd(std::optional<std::string> answer) {
  state_->addAnswers.push_back(std::move(answer));
}

void HeadlessPlatform::queueProperties(std::optional<std::string> answer) {
  state_->propertiesAnswers.push_back(std::move(answer));
}

void HeadlessPlatform::queueCopy(CopyResult result) {
  state_->copyAnswers.push_back(result);
}

void HeadlessPlatform::queueStart(StartResult result) {
  state_->startAnswers.push_back(std::move(result));
}

HeadlessPlatform::Trace& HeadlessPlatform::trace() {
  return state_->trace;
}

Platform& HeadlessPlatform::platform() {
  auto& s = *state_;
  auto& services = *services_;
  if (!services.platform) {
    // ".temp" is used only when a program folder is known and the script has not set or removed
    // TEMP.
    if (!s.tempChosen && !s.folder.empty()) {
      // Inside the program folder, so that transcripts name it the same on every run.
      const fs::path temp = fs::path(resolve(".temp"));
      std::error_code ec;
      // create_directory answers false for an existing folder, which leaves madeTemp empty, while
      // TEMP still names it.
      if (fs::create_directory(temp, ec)) s.madeTemp = temp;
      s.environment["TEMP"] = temp.string();
    }
    services.platform.emplace(Platform{
        s.folder, services.loop, services.clock, services.session, services.drives, services.ejector,
        services.shell, services.shortcuts, services.icons, services.sound, services.tray, services.dialogs,
        services.instance, services.files, services.environment, services.catalog});
  }
  return *services.platform;
}

void HeadlessPlatform::attach(Forms& forms) {
  // Detaching first takes the recorder away from forms attached earlier, so two sets of forms
  // never share it.
  detach();
  state_->forms = &forms;
  forms.addObserver(&services_->recorder);
  forms.setMenuPresenter(&services_->recorder);
  forms.setWindowPictures(&services_->recorder);
  // The newly attached forms get the current monitor list at once.
  forms.setMonitors(state_->screens.all());
}

void HeadlessPlatform::detach() {
  if (!state_->forms) return;
  state_->forms->removeObserver(&services_->recorder);
  // The presenter and the pictures are cleared only if they are still the recorder, so ones set by
  // other code stay.
  if (state_->forms->menuPresenter() == &services_->recorder) state_->forms->setMenuPresenter(nullptr);
  if (state_->forms->windowPictures() == &services_->recorder) state_->forms->setWindowPictures(nullptr);
  state_->forms = nullptr;
}

void HeadlessPlatform::atYield(int n, std::function<void()> action) {
  // An n below 1 counts as 1. At 7 yields, atYield(3) is due at 10 and runs in the third yield,
  // because yield increments the count before it looks at the queue.
  const auto due = state_->yields + static_cast<std::uint64_t>(n < 1 ? 1 : n);
  state_->yieldActions.emplace(due, std::move(action));
}

bool HeadlessPlatform::quitRequested() const {
  return state_->quit;
}

void HeadlessPlatform::recordEnd() {
  if (state_->endRecorded) return;
  state_->endRecorded = true;
  // Setting quit here also stops later yields and any actions still waiting.
  state_->quit = true;
  state_->record("end");
}

} // namespace qb
