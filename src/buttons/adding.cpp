// Making buttons by dropping files on the bar.

#include <algorithm>
#include <cstdio>

#include "bar/form1.h"
#include "buttons/copy_names.h"
#include "platform/host_words.h"
#include "platform/paths.h"
#include "platform/profile_files.h"
#include "platform/values.h"
#include "settings/module1.h"
#include "settings/records.h"

namespace qb {

namespace {

constexpr const char* kBarFull =
    trLater("Quillbay holds at most 200 buttons; the rest of the dropped items were not added.");

constexpr const char* kNotAdded = trLater("Some of the dropped items were not added:");
constexpr const char* kUnheldName =
    trLater("its name holds characters that this system's code page cannot hold");
// Translators: a line of the list of dropped items that were not added: the
// item, then why, as a clause ("its name holds a line break, ...").
constexpr const char* kNotAddedItem = trLater("%s: %s.");

// A refusal names this many items at most, then says how many more.
constexpr std::size_t kNamesShown = 10;

} // namespace

void Form1::registerAddingHandlers() {
  on("buttonBG_OLEDragDrop", HandlerShape::OleDrag, false,
     [this](const EventArgs& a) { buttonBG_OLEDragDrop(a.data); });
  on("Form_OLEDragDrop", HandlerShape::OleDrag, false,
     [this](const EventArgs& a) { Form_OLEDragDrop(a.data); });
  on("sectionButton_OLEDragDrop", HandlerShape::OleDrag, true,
     [this](const EventArgs& a) { sectionButton_OLEDragDrop(a.index, a.data); });
  on("buttonBG_OLEDragOver", HandlerShape::OleDrag, false,
     [this](const EventArgs&) { buttonBG_OLEDragOver(); });
  on("Form_OLEDragOver", HandlerShape::OleDrag, false, [this](const EventArgs&) { Form_OLEDragOver(); });
  on("sectionButton_OLEDragOver", HandlerShape::OleDrag, true,
     [this](const EventArgs& a) { sectionButton_OLEDragOver(a.index); });
  on("addbutton_Click", [this] { addbutton_Click(); });
}

void Form1::addbutton_Click() {
  const int index = m.MenuIndex;
  if (index < 0 || index >= m.SectionCount) return;
  const auto chosen = m.platform.dialogs.addItemDialog();
  if (!chosen || chosen->empty()) return;
  DropData data;
  data.hasFiles = true;
  data.files = {*chosen};
  const int added = m.ButtonCount;
  sectionButton_OLEDragDrop(index, &data);
  if (!Loaded() || m.ButtonCount <= added) return;
  // The keyboard goes to the new button, in its section.
  if (m.ButtonSection[static_cast<std::size_t>(added)] != m.CurrentSection)
    m.ShowSection(m.ButtonSection[static_cast<std::size_t>(added)]);
  FocusButton(added);
}

void Form1::buttonBG_OLEDragDrop(DropData* Data) {
  AddDroppedFiles(Data, m.CurrentSection, kHostWords.backgroundNoFiles);
}

void Form1::Form_OLEDragDrop(DropData* Data) {
  AddDroppedFiles(Data, m.CurrentSection, kHostWords.backgroundNoFiles);
}

void Form1::sectionButton_OLEDragDrop(int Index, DropData* Data) {
  if (Index < 0 || Index >= kMaxSections) return;
  AddDroppedFiles(Data, static_cast<std::int16_t>(Index + 1), kHostWords.sectionNoFiles);
}

void Form1::buttonBG_OLEDragOver() {
  buttonBG().SetFocus();
}

void Form1::Form_OLEDragOver() {
  SetFocus();
}

void Form1::sectionButton_OLEDragOver(int Index) {
  if (Index >= 0 && Index < kMaxSections) sectionButton(Index).SetFocus();
}

void Form1::AddDroppedFiles(DropData* Data, std::int16_t section, const char* noFileListMessage) {
  if (!Data || !Data->hasFiles) {
    m.platform.dialogs.messageBox(m.tr(noFileListMessage), MessageStyle::Ok, m.AppTitle);
    return;
  }
  const std::string savedTitle = m.AppTitle;
  setCaption(m.tr("<adding buttons>"));
  m.platform.loop.yield();
  m.EnableAllButtons(false);
  bool full = false;
  std::string notAdded;
  std::size_t notAddedCount = 0;
  for (std::string item : Data->files) {
    if (m.ButtonCount >= kMaxButtons) {
      full = true;
      break;
    }
    const std::string failure = m.AddButton(item, section);
    if (!failure.empty() && ++notAddedCount <= kNamesShown) notAdded += "\n" + failure;
    m.platform.loop.yield();
  }
  for (const std::string& unheld : Data->unheldFiles) {
    if (++notAddedCount <= kNamesShown)
      notAdded += "\n" + withArguments(m.tr(kNotAddedItem), {shownPath(unheld), m.tr(kUnheldName)});
  }
  m.EnableAllButtons(true);
  setCaption(savedTitle);
  m.LinkCopyCounter = 1;
  Data->files.clear();
  Data->unheldFiles.clear();
  // One message for the whole drop: the items left out and why.
  std::string message = notAdded.empty() ? std::string() : m.tr(kNotAdded) + notAdded;
  if (notAddedCount > kNamesShown)
    // Translators: after the list of items not added, %s is how many more were not.
    message += "\n" + withArguments(m.tr("and %s more."), {std::to_string(notAddedCount - kNamesShown)});
  if (full) message += (message.empty() ? "" : "\n\n") + m.tr(kBarFull);
  if (!message.empty()) m.platform.dialogs.messageBox(message, MessageStyle::Ok, m.AppTitle);
}

RecordFault Module1::StoredRecordFault(std::string_view text) {
  const RecordFault fault = recordFault(text);
  if (fault != RecordFault::none) return fault;
  // A letter the code page writes as the separator byte (ÿ in 1252, я in
  // 1251) would split the record where it is read back.
  const auto separators = [](std::string_view bytes) {
    return std::count(bytes.begin(), bytes.end(), kFieldSeparator);
  };
  if (const auto written = ini::codePageFileOfText(std::string(text));
      written && separators(*written) != separators(text))
    return RecordFault::separator;
  return profile.keeps(settingsPath(), text) ? RecordFault::none : RecordFault::unkept;
}

std::string Module1::AddButton(std::string& path, std::int16_t section) {
  const std::string dropped = path;
  path = droppedPathForm(path);
  // A name the settings file cannot keep would cut the list of buttons at the
  // next start: such an item is refused before anything is copied.
  std::string named = dropped;
  named += kFieldSeparator;
  named += "1\xFF\xFF\xFF";
  if (const RecordFault fault = StoredRecordFault(named); fault != RecordFault::none)
    return withArguments(tr(kNotAddedItem), {shownPath(dropped), faultReason(platform.catalog, fault)});

  // The name keeps the case of the dropped path. A desktop entry is named by
  // its own Name (on one line), or by its file name without the extension.
  std::string name = dropped;
  if (endsWithIgnoreCase(name, ".lnk")) name.resize(name.size() - 4);
  name = fileNamePart(name);
  if (isDesktopEntryName(dropped)) {
    const ShortcutInfo entry = platform.shortcuts.read(dropped);
    name = !entry.name.empty() ? singleLine(entry.name) : name.substr(0, name.size() - 8);
  }

  const std::string extension = copiedExtension(path);
  if (!extension.empty()) {
    std::string failure;
    path = CopyIntoProgramFolder(path, extension, failure);
    // Named as its button would have been: the user knows the item, not
    // where the bar keeps its copies.
    if (path.empty())
      // Translators: %1$s is the item's name, %2$s why the copy failed.
      return withArguments(tr("\"%1$s\": the bar could not keep its own copy of it: %2$s."), {name, failure});
  }

  // A copy of the bar's own has a plain name, and no short form before it
  // takes that name.
  const std::string shortPath = extension.empty() ? GetShortPath(path) : path;
  std::string record = trimSpaces(shortPath);
  record += kFieldSeparator;
  record += std::to_string(section);
  record += kFieldSeparator;
  record += name;
  record += kFieldSeparator;
  record += name;
  record += kFieldSeparator;
  if (const RecordFault fault = StoredRecordFault(record); fault != RecordFault::none) {
    if (!extension.empty())
      platform.files.deleteFile(joinPath(platform.programFolder, pendingCopyName(path)));
    return withArguments(tr(kNotAddedItem), {shownPath(dropped), faultReason(platform.catalog, fault)});
  }

  const auto slot = static_cast<std::size_t>(ButtonCount);
  ButtonText[slot] = name;
  WriteKey("Buttons", "Button" + std::to_string(ButtonCount + 1), record);
  // Recorded (or to be saved again later, when the disk refused): the copy
  // takes its name. A kill before this leaves the pending copy, which the
  // next start names or removes.
  if (!extension.empty())
    platform.files.rename(joinPath(platform.programFolder, pendingCopyName(path)),
                          joinPath(platform.programFolder, path));

  ButtonPath[slot] = shortPath;
  ButtonSection[slot] = section;
  ButtonIcon[slot].clear();
  form1().buttonObj(ButtonCount).setToolTipText(name);
  DrawButtonIcon(extension.empty() ? path : joinPath(platform.programFolder, path), ButtonCount);
  ++ButtonCount;
  form1().ArrangeButtons();
  return {};
}

std::string Module1::CopyIntoProgramFolder(const std::string& source, const std::string& ext,
                                           std::string& failure) {
  const DateTime now = platform.clock.now();
  char stamp[64];
  std::snprintf(stamp, sizeof stamp, "%d-%d-%04d %d-%02d-%02d", now.month, now.day, now.year, now.hour,
                now.minute, now.second);
  // A name already taken is never overwritten: the counter moves on until the
  // name is free, so two drops in one second keep both copies.
  std::string name;
  do {
    name = std::string(stamp) + "-" + std::to_string(LinkCopyCounter) + ext;
    ++LinkCopyCounter;
  } while (platform.files.exists(joinPath(platform.programFolder, name)) ||
           platform.files.exists(joinPath(platform.programFolder, pendingCopyName(name))));
  // Made under its pending name; AddButton gives it its own once recorded.
  failure = platform.files.copyFile(source, joinPath(platform.programFolder, pendingCopyName(name)));
  return failure.empty() ? name : std::string();
}

} // namespace qb
