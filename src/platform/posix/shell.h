#pragma once
// Starting programs and opening documents on the Linux desktop, and copying
// files into a folder. Programs are started with an argv list, never through
// a shell, so no file name or argument can run a command.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/posix/startup_notice.h"
#include "platform/services.h"

namespace qb {

// A program: a name ending in ".exe" or ".com", or a regular file we may
// execute that the kernel runs itself (an ELF binary or a "#!" script). An
// executable file of any other content, such as a document on a FAT stick
// where every file has the execute bit, is a document.
bool isProgramFile(const std::string& path);

// What a copy asks of the user; the windowed face answers with dialogs.
class CopyQuestions {
public:
  virtual ~CopyQuestions() = default;
  // True to replace the existing `path`.
  virtual bool overwrite(const std::string& path) = 0;
  // Progress from 0 to 1 while `current` is copied; false when the user
  // cancelled.
  virtual bool progress(double fraction, const std::string& current) = 0;
};

class PosixShell : public Shell {
public:
  // Without questions nothing is ever overwritten and nothing cancelled.
  explicit PosixShell(CopyQuestions* questions = nullptr);
  void setCopyQuestions(CopyQuestions* questions) { questions_ = questions; }
  // Where the window system can show starting programs; without one no
  // desktop entry is started with a startup notice.
  void setStartupNotifier(StartupNotifier* notifier) { startupNotifier_ = notifier; }
  // The language a desktop entry that cannot start says why in; English
  // until set.
  void setCatalog(const Catalog& catalog) { catalog_ = &catalog; }

  // Every start or open that fails gives the system's reason ("No such file
  // or directory", "Permission denied", GIO's "no application" words) and
  // leaves telling the user to the program.
  //
  // A program is started with argv = [file] + the shell words of
  // `parameters`, in `folder` when that exists; anything else is opened with
  // the desktop's default handler, a relative `file` taken in `folder`. A
  // Windows program the kernel cannot run is opened like a document, by
  // whatever runs such programs on this desktop. Owner and show command
  // have no meaning here.
  StartResult shellExecute(Owner owner, const std::string& operation, const std::string& file,
                           const std::string& parameters, const std::string& folder, int show) override;
  StartResult startProcess(const std::string& commandLine, int windowStyle) override;
  // A file the kernel would run but the user may not is refused rather than
  // shown as a document.
  StartResult openDocument(const std::string& path) override;
  // GLib's desktop-entry launching: the entry's own working folder, one
  // process per file where its Exec line takes one file. An entry GLib
  // would refuse without a reason (TryExec or its program not installed, no
  // Exec line, an Exec line that is not UTF-8) is refused here with one.
  // An entry with StartupNotify=true gets a startup notice per process and
  // its ID in DESKTOP_STARTUP_ID; one that only names its StartupWMClass
  // gets one notice, which its window ends.
  StartResult startEntry(const std::string& entry, const std::string& arguments) override;
  // GLib's launching of the entry's [Desktop Action] group `action`.
  StartResult startEntryAction(const std::string& entry, const std::string& action) override;
  // Files and folders (recursively) into the folder `destination`. A copy
  // never replaces a file unless the user agrees; a file is written beside
  // its final name first, so a cancelled or failed copy leaves no part.
  // Cancelled or failed: a non-zero code, aborted; a file kept at the user's
  // word while the rest was copied: code 0, aborted.
  CopyResult copyFiles(const std::vector<std::string>& sources, const std::string& destination) override;

private:
  CopyQuestions* questions_;
  StartupNotifier* startupNotifier_ = nullptr;
  const Catalog* catalog_ = &EnglishCatalog::instance();
  std::uint64_t startupCount_ = 0;
};

} // namespace qb
