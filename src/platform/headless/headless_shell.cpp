// The shell, shortcuts, icons and files: real files and shortcuts are read,
// what would start a program or copy through the shell is only recorded.

#include "platform/headless/headless_services.h"
#include "platform/paths.h"

#include "platform/values.h"

namespace qb {

// Each start takes at most one queued answer; with the queue empty the start succeeds, so a script
// queues results only for starts that should fail. A successful start records the bare call, while
// a failed one appends the quoted reason and, when the result is marked reported, the word
// "reported".
StartResult HeadlessShell::recordStart(const std::string& call) {
  const StartResult result = takeFront(s.startAnswers).value_or(StartResult::success());
  if (result.started)
    s.record(call);
  else
    s.record(call + " -> failed " + quoteText(result.reason) + (result.reported ? " reported" : ""));
  return result;
}

// The owner is written as "desktop" for the desktop and as "Form1" for any other owner, and the
// four texts are quoted. For example, opening "a.txt" from the desktop with show 1 records:
// shellexecute desktop "open" "a.txt" "" "" 1.
StartResult HeadlessShell::shellExecute(Owner owner, const std::string& operation, const std::string& file,
                                        const std::string& parameters, const std::string& folder, int show) {
  return recordStart(std::string("shellexecute ") + (owner == Owner::Desktop ? "desktop" : "Form1") + " " +
                     quoteText(operation) + " " + quoteText(file) + " " + quoteText(parameters) + " " +
                     quoteText(folder) + " " + std::to_string(show));
}

// All five kinds of start share one queue of answers, so queued results are used in call order
// across every kind, not per kind.
StartResult HeadlessShell::startProcess(const std::string& commandLine, int windowStyle) {
  return recordStart("process " + quoteText(commandLine) + " " + std::to_string(windowStyle));
}

StartResult HeadlessShell::openDocument(const std::string& path) {
  return recordStart("opendocument " + quoteText(path));
}

StartResult HeadlessShell::startEntry(const std::string& entry, const std::string& arguments) {
  return recordStart("startentry " + quoteText(entry) + " " + quoteText(arguments));
}

StartResult HeadlessShell::startEntryAction(const std::string& entry, const std::string& action) {
  return recordStart("startaction " + quoteText(entry) + " " + quoteText(action));
}

// Copies take answers from their own queue, and a default CopyResult is used when none is queued.
// Nothing is copied; the line lists each quoted source, the destination, the result code, and
// "aborted" when that flag is set.
CopyResult HeadlessShell::copyFiles(const std::vector<std::string>& sources, const std::string& destination) {
  const CopyResult result = takeFront(s.copyAnswers).value_or(CopyResult{});
  std::string text = "shellcopy";
  for (const auto& source : sources) text += " " + quoteText(source);
  text += " -> " + quoteText(destination) + " = " + std::to_string(result.code);
  if (result.aborted) text += " aborted";
  s.record(text);
  return result;
}

// Unlike starts, the shortcut is really read by the host reader. The line records what was found:
// target, working folder and arguments, each quoted even when empty.
ShortcutInfo HeadlessShortcuts::read(const std::string& path) {
  const ShortcutInfo info = reader.read(path);
  s.record("shortcut " + quoteText(path) + " -> " + quoteText(info.target) + " " +
           quoteText(info.workingFolder) + " " + quoteText(info.arguments));
  return info;
}

// No image is loaded: the picture only carries the path as its source. The chosen icon is the same
// picture.
Picture HeadlessIcons::iconFor(const std::string& path) {
  Picture picture;
  picture.source = path;
  return picture;
}

Picture HeadlessIcons::chosenIconFor(const std::string& path) {
  return iconFor(path);
}

// The joined folder and pattern are recorded before the host performs the deletion.
void HeadlessFiles::deleteMatching(const std::string& folder, const std::string& pattern) {
  s.record("delete " + quoteText(joinPath(folder, pattern)));
  files.deleteMatching(folder, pattern);
}

// Deletes of single files, existence and folder checks, renames and the other queries go straight
// to the host files without a transcript line.
bool HeadlessFiles::deleteFile(const std::string& path) {
  return files.deleteFile(path);
}

bool HeadlessFiles::exists(const std::string& path) {
  return files.exists(path);
}

bool HeadlessFiles::isDirectory(const std::string& path) {
  return files.isDirectory(path);
}

// The copy is recorded and then done by the host, whose returned text is passed back unchanged.
std::string HeadlessFiles::copyFile(const std::string& source, const std::string& destination) {
  s.record("copyfile " + quoteText(source) + " -> " + quoteText(destination));
  return files.copyFile(source, destination);
}

bool HeadlessFiles::rename(const std::string& from, const std::string& to) {
  return files.rename(from, to);
}

std::vector<std::string> HeadlessFiles::olderFiles(const std::string& folder,
                                                   const std::function<bool(const std::string&)>& wanted) {
  return files.olderFiles(folder, wanted);
}

std::optional<std::string> HeadlessFiles::findIgnoringCase(const std::string& folder,
                                                           const std::string& name) {
  return files.findIgnoringCase(folder, name);
}

bool HeadlessFiles::isReadOnly(const std::string& path) {
  return files.isReadOnly(path);
}

std::string HeadlessFiles::shortPath(const std::string& path) {
  return path;
}

} // namespace qb
