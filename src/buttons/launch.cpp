// Starting what a button stands for, and drops of files onto buttons.

#include <string_view>
#include <vector>

#include "bar/form1.h"
#include "platform/paths.h"
#include "platform/program_command.h"
#include "platform/values.h"
#include "settings/module1.h"

namespace qb {

namespace {

constexpr int kShowNormal = 1;
constexpr int kControlAlone = 2;
constexpr int kRightButton = 2;

// A reader that pads its texts with NULs ends each at its first NUL. Other
// control characters, a tab or a line break inside a quoted argument, are
// part of the text and reach the program as they are.
std::string cutAtNul(const std::string& text) {
  return text.substr(0, text.find('\0'));
}

// %s: the button's name; after a line break, the host's reason.
constexpr const char* kCannotStart = trLater("Cannot start \"%s\".");
constexpr const char* kCannotStartBecause = trLater("Cannot start \"%s\":\n%s");
constexpr const char* kCannotOpenWith = trLater("Cannot open the dropped files with \"%s\".");
constexpr const char* kCannotOpenWithBecause = trLater("Cannot open the dropped files with \"%s\":\n%s");

// One message for a start that came to nothing, naming the button as the
// user knows it, with the platform's reason, unless the platform has told
// the user itself. A click that fails says what to do about the button.
void reportFailedStart(Module1& m, std::int16_t index, bool dropped, const StartResult& result) {
  if (result.started || result.reported) return;
  Form1& form = m.form1();
  const std::string name = form.accessibleOf(form.buttonObj(index)).name;
  std::string text;
  if (result.reason.empty()) {
    text = withArguments(m.tr(dropped ? kCannotOpenWith : kCannotStart), {name});
  } else {
    std::string reason = result.reason;
    if (std::string_view(".!?").find(reason.back()) == std::string_view::npos) reason += '.';
    text = withArguments(m.tr(dropped ? kCannotOpenWithBecause : kCannotStartBecause), {name, reason});
  }
  if (!dropped)
    text += m.tr("\n\nCheck what the button starts with \"Properties\u2026\" on its menu (right press on the "
                 "button), or remove the button there with \"Delete Button\".");
  m.platform.dialogs.messageBox(text, MessageStyle::Ok, m.AppTitle);
}

// The menu entry of the button in `slot`: its path, or empty for a button
// that is none.
std::string entryOfButton(const Module1& m, int slot) {
  if (slot < 0 || slot >= m.ButtonCount) return {};
  const std::string resolved =
      resolveInFolder(m.platform.programFolder, m.ButtonPath[static_cast<std::size_t>(slot)]);
  return isDesktopEntryName(resolved) ? resolved : std::string();
}

// A menu entry's own actions head its button's menu; other buttons show none.
void showEntryActions(Form1& bar, Module1& m, int slot) {
  const std::string entry = entryOfButton(m, slot);
  const std::vector<EntryAction> actions =
      entry.empty() ? std::vector<EntryAction>() : m.platform.shortcuts.read(entry).actions;
  for (Control* item : bar.buttonMenu().items()) {
    if (item->name() == "entryActionsEnd") item->setVisible(!actions.empty());
    if (item->name() != "entryAction") continue;
    const auto action = static_cast<std::size_t>(item->index());
    item->setCaption(action < actions.size() ? literalCaption(actions[action].name) : std::string());
    item->setVisible(action < actions.size());
  }
}

// Starts the chosen action of the menu's button as the desktop would.
void startEntryAction(Module1& m, int index) {
  const std::string entry = entryOfButton(m, m.MenuIndex);
  if (entry.empty() || index < 0) return;
  const std::vector<EntryAction> actions = m.platform.shortcuts.read(entry).actions;
  if (static_cast<std::size_t>(index) >= actions.size()) return;
  reportFailedStart(m, m.MenuIndex, false,
                    m.platform.shell.startEntryAction(entry, actions[static_cast<std::size_t>(index)].id));
}

// Starts what the button at `index` stands for, with the dropped files
// `args` if any, and says whether it started; tells the user nothing.
StartResult startButton(Module1& m, std::int16_t index, const std::string& args) {
  if (index < 0 || index > kMaxButtons) return StartResult::success();
  const std::string& stored = m.ButtonPath[static_cast<std::size_t>(index)];
  const std::string& programFolder = m.platform.programFolder;
  const std::string resolved = resolveInFolder(programFolder, stored);
  Shell& shell = m.platform.shell;

  if (args.empty()) {
    if (isProgramPath(resolved))
      return shell.shellExecute(Shell::Owner::Desktop, "open", resolved, "", folderPart(resolved),
                                kShowNormal);
    // A desktop entry starts as the desktop starts it: its own field codes,
    // terminal, activation or link.
    if (isDesktopEntryName(resolved)) return shell.startEntry(resolved, "");
    m.LinkTarget.clear();
    m.LinkWorkDir.clear();
    if (isShortcutName(resolved)) {
      m.ResolveShortcut(resolved);
      // A shortcut to an item of the shell without a path is the shell's to
      // open; one that gives nothing else to start is no document to open.
      if (m.LinkNamesShellItem) return shell.openDocument(resolved);
      if (m.LinkTarget.empty()) return StartResult::failure(m.LinkFault);
      return shell.shellExecute(Shell::Owner::Desktop, "open", m.LinkTarget, m.LinkArguments, m.LinkWorkDir,
                                kShowNormal);
    }
    if (!m.platform.files.exists(resolved)) {
      if (const auto command = programAndArguments(resolved)) {
        const auto& [program, arguments] = *command;
        return shell.shellExecute(Shell::Owner::Desktop, "open", program, arguments, folderPart(program),
                                  kShowNormal);
      }
    }
    return shell.openDocument(resolved);
  }

  // A drop: any step that fails falls back to opening the stored path with
  // the dropped files as its parameters; when that fails too, the user is
  // told why.
  auto fallback = [&](const std::string& why = {}) {
    StartResult result =
        shell.shellExecute(Shell::Owner::Form1, "open", stored, args, programFolder, kShowNormal);
    if (!why.empty()) result.reason = why;
    return result;
  };
  if (isProgramPath(resolved)) {
    if (!shell.startProcess(quoteArgument(resolved) + " " + args, kShowNormal).started) return fallback();
    return StartResult::success();
  }
  Files& files = m.platform.files;
  if (!isShortcutName(stored)) {
    if (!files.exists(resolved)) return fallback();
    if (files.isDirectory(resolved)) {
      m.CopyDroppedFiles(resolved);
      return StartResult::success();
    }
    const std::string folder = folderPart(resolved);
    return shell.shellExecute(Shell::Owner::Form1, "open", resolved.substr(folder.size()), args, folder,
                              kShowNormal);
  }
  m.ResolveShortcut(resolved);
  if (!m.LinkTarget.empty() && files.isDirectory(m.LinkTarget)) {
    m.CopyDroppedFiles(m.LinkTarget);
    return StartResult::success();
  }
  // A desktop entry takes the files where its Exec line asks for them, as
  // the desktop hands them over; its program with the files appended could
  // be a wrapper ("env", "sh -c") that would run a dropped file itself. An
  // entry that cannot take them says why rather than being opened as a file.
  if (isDesktopEntryName(stored)) return shell.startEntry(resolved, args);
  if (m.LinkTarget.empty() || !files.exists(m.LinkTarget)) return fallback(m.LinkFault);
  m.LinkTarget.clear();
  m.ResolveShortcut(stored);
  if (!m.LinkTarget.empty()) {
    if (!shell.startProcess(quoteArgument(m.LinkTarget) + " " + args, kShowNormal).started) return fallback();
    return StartResult::success();
  }
  return shell.shellExecute(Shell::Owner::Form1, "open", stored, args, joinPath(programFolder, ""),
                            kShowNormal);
}

} // namespace

void Form1::registerLaunchHandlers() {
  on("buttonObj_MouseDown", HandlerShape::Mouse, true,
     [this](const EventArgs& a) { buttonObj_MouseDown(a.index, a.button, a.shift, a.x, a.y); });
  on("buttonObj_MouseUp", HandlerShape::Mouse, true,
     [this](const EventArgs& a) { buttonObj_MouseUp(a.index, a.button, a.shift, a.x, a.y); });
  on("buttonObj_OLEDragDrop", HandlerShape::OleDrag, true,
     [this](const EventArgs& a) { buttonObj_OLEDragDrop(a.index, a.data); });
  on("buttonObj_OLEDragOver", HandlerShape::OleDrag, true,
     [this](const EventArgs& a) { buttonObj_OLEDragOver(a.index); });
  on("entryAction_Click", HandlerShape::Index, true,
     [this](const EventArgs& a) { startEntryAction(m, a.index); });
}

void Form1::buttonObj_MouseDown(int Index, int Button, int, double, double) {
  if (m.ShadeBusy != 0) return;
  m.ButtonDown = true;
  m.MenuIndex = static_cast<std::int16_t>(Index);
  m.PlaySoundCue("clickdown", true);
  if (Button == kRightButton) {
    showEntryActions(*this, m, Index);
    PopupMenu(buttonMenu());
    // The menu takes the release of a right press: it never launches.
    m.ButtonDown = false;
  }
}

void Form1::buttonObj_MouseUp(int Index, int, int Shift, double, double) {
  if (m.ShadeBusy != 0 || !m.ButtonDown) return;
  m.ButtonDown = false;
  hider().SetFocus();
  m.PlaySoundCue("clickup", true);
  const auto index = static_cast<std::int16_t>(Index);
  const bool shades = Shift != kControlAlone && m.EnableShade != 0;
  // The program starts before the bar goes home or hides, so that neither
  // stands between the click and the start. A shade runs the event loop and
  // keeps the keyboard for the bar while it crosses the screen's edge: a
  // window the program showed meanwhile would lose it, so with a shade the
  // program starts once the bar has rolled up. A failure is told last,
  // over the bar as it then stands.
  StartResult started;
  if (!shades) started = startButton(m, index, "");
  if (Shift != kControlAlone && m.UseHomeSection != 0) m.ShowHomeSection();
  if (m.EnableHide != 0) {
    setVisible(false);
    ReleaseFocus();
  }
  if (shades) {
    m.ShadeToggle();
    m.CloseOptionsPanel();
    started = startButton(m, index, "");
  } else {
    m.CloseOptionsPanel();
  }
  reportFailedStart(m, index, false, started);
}

void Form1::buttonObj_OLEDragOver(int Index) {
  if (Index >= 0 && Index <= kMaxButtons) buttonObj(Index).SetFocus();
}

void Form1::buttonObj_OLEDragDrop(int Index, DropData* Data) {
  if (!Data || !Data->hasFiles) return;
  m.CopySourceList.clear();
  m.EnableAllButtons(false);
  std::string args;
  for (const std::string& file : Data->files) {
    if (!args.empty()) args += ' ';
    // Each path is one shell word, so no file name can change the command.
    args += quoteArgument(m.GetShortPath(file));
    m.CopySourceList += file;
    m.CopySourceList += '\0';
  }
  m.CopySourceList += '\0';
  if (m.UseHomeSection != 0) m.ShowHomeSection();
  if (!args.empty()) {
    m.platform.loop.yield();
    m.LaunchButton(static_cast<std::int16_t>(Index), args);
    m.platform.loop.yield();
  }
  m.EnableAllButtons(true);
  Data->files.clear();
}

void Module1::ShowSection(std::int16_t number) {
  MarkCurrentSection(0);
  CurrentSection = number;
  MarkCurrentSection(-1);
  form1().buttonBG().setBackColor(SectionColor[static_cast<std::size_t>(CurrentSection)]);
  form1().Form_Resize();
}

void Module1::ShowHomeSection() {
  if (HomeSection < 1) HomeSection = 1;
  // A home section that no longer exists would make a hidden section current.
  ShowSection(HomeSection > SectionCount ? std::int16_t{1} : HomeSection);
}

void Module1::EnableAllButtons(bool enabled) {
  Form1& form = form1();
  for (int i = 0; i < kMaxSections; ++i) form.sectionButton(i).setEnabled(enabled);
  for (int i = 0; i <= kMaxButtons; ++i) form.buttonObj(i).setEnabled(enabled);
}

std::string Module1::GetShortPath(const std::string& path) {
  return platform.files.shortPath(path);
}

void Module1::ResolveShortcut(const std::string& path) {
  const ShortcutInfo info = platform.shortcuts.read(resolveInFolder(platform.programFolder, path));
  LinkTarget = cutAtNul(info.target);
  LinkWorkDir = cutAtNul(info.workingFolder);
  LinkArguments = cutAtNul(info.arguments);
  LinkFault = LinkTarget.empty() ? info.fault : std::string();
  LinkNamesShellItem = LinkTarget.empty() && info.shellItem;
}

void Module1::CopyDroppedFiles(const std::string& folder) {
  std::vector<std::string> sources;
  std::size_t start = 0;
  while (start < CopySourceList.size()) {
    const std::size_t end = CopySourceList.find('\0', start);
    if (end == start || end == std::string::npos) break;
    sources.push_back(CopySourceList.substr(start, end - start));
    start = end + 1;
  }
  const CopyResult result = platform.shell.copyFiles(sources, folder);
  if (result.code != 0)
    platform.dialogs.messageBox(tr("Copy operation aborted..."), MessageStyle::Ok, AppTitle);
  else if (result.aborted)
    platform.dialogs.messageBox(tr("Copy operation Failed"), MessageStyle::Ok, AppTitle);
}

void Module1::LaunchButton(std::int16_t index, const std::string& args) {
  reportFailedStart(*this, index, !args.empty(), startButton(*this, index, args));
}

} // namespace qb
