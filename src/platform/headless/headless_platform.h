#pragma once
// The headless host: every platform service in memory, with scripted
// answers, recording each call in a transcript. It runs the program for
// quillbay-headless and for the behaviour tests.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/forms.h"
#include "platform/headless/transcript.h"
#include "platform/services.h"

namespace qb {

struct HeadlessState;
struct HeadlessServices;

class HeadlessPlatform {
public:
  // Lines go to `transcript`, which must outlive the platform.
  explicit HeadlessPlatform(Transcript& transcript);
  ~HeadlessPlatform();
  HeadlessPlatform(const HeadlessPlatform&) = delete;
  HeadlessPlatform& operator=(const HeadlessPlatform&) = delete;

  // ---- Set-up

  // The program folder, an absolute path; fixed once platform() was called.
  void setProgramFolder(std::string folder);
  const std::string& programFolder() const;
  // A path as commands give it: absolute as it is, else in the program folder.
  std::string resolve(const std::string& path) const;

  // The single screen in twips, at 0, 0; passed on to the attached forms.
  void setScreen(double width, double height);
  // The primary monitor's size, the others staying as they are.
  void resizePrimaryScreen(double width, double height);
  // A monitor plugged in; the first one replaces the single screen. Any time.
  void addMonitor(const ScreenRect& area, bool primary);
  // Unplugs the monitor whose corner is at left, top; false when there is
  // none, or it is the last one.
  bool unplugMonitor(double left, double top);
  // A drive-list entry: its GetDriveTypeA answer and its total bytes (0 = no
  // medium). Any time: a drive plugged in while the bar runs.
  void addDrive(char letter, int type, std::uint64_t totalBytes);
  // The drive pulled out; any time.
  void removeDrive(char letter);
  // The drive's type answers 0 for its first `queries` queries.
  void setDriveLate(char letter, int queries);
  // The environment holds only what is set here, and TEMP: unless set or
  // removed, TEMP names the folder ".temp" of the program folder, made when
  // platform() is first called and removed with the platform if it made it.
  void setEnvironment(const std::string& name, std::string value);
  void unsetEnvironment(const std::string& name);
  // The wall clock; it moves 1 ms at every read and by every sleep.
  void setClock(const DateTime& time);
  // What GetVersion reports: the NT family (default) or the 95 family.
  void setFamilyNT(bool nt);
  void setPreviousInstance(bool running);
  // The last-error value after a privilege step; it stays until cleared.
  void setLastError(Session::PrivilegeStep step, std::uint32_t code);
  // The next log-off, restart or shut-down request is refused for `reason`.
  void refuseExit(std::string reason);
  // The next eject of the drive is refused for `reason`.
  void refuseEject(char letter, std::string reason);

  // ---- Answers for modal dialogs, taken in order; nullopt answers Cancel.

  void queueInput(std::optional<std::string> answer);
  void queueMessage(MessageResult answer);
  void queueFont(std::optional<FontChoice> answer);
  void queueColor(std::optional<std::int32_t> answer);
  // An absolute path, or nullopt.
  void queueFile(std::optional<std::string> answer);
  void queueCopy(CopyResult result);
  // What the next start or open of the shell comes to.
  void queueStart(StartResult result);
  // The item chosen to add as a button (an absolute path), or nullopt.
  void queueAdd(std::optional<std::string> answer);
  // The path a button's properties dialog gives back, or nullopt.
  void queueProperties(std::optional<std::string> answer);

  // ---- Tracing of the frequent calls (all off at first)

  struct Trace {
    bool sleep = false;
    bool yield = false;
    bool move = false;
  };
  Trace& trace();

  // ---- Running

  // The services, for a Module1; valid as long as the platform.
  Platform& platform();
  // Watches `forms` (loads, visibility, focus, menus, topmost, moves) and
  // gives them the screen size. Call detach() before the forms go.
  void attach(Forms& forms);
  void detach();
  // Runs `action` at the nth yield to the message loop from now (n >= 1),
  // unless the program has ended by then.
  void atYield(int n, std::function<void()> action);
  // True once the program called EventLoop::quit.
  bool quitRequested() const;
  // Writes `end` to the transcript, once however often it is called.
  void recordEnd();

private:
  void setMonitors(std::vector<Monitor> monitors);

  std::unique_ptr<HeadlessState> state_;
  std::unique_ptr<HeadlessServices> services_;
};

} // namespace qb
