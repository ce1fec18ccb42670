#pragma once
// The applications installed on the desktop: the desktop entries in the
// "applications" folders of the data folders, as the desktop's menus list
// them, and the one among them that starts a given program.

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace qb {

struct InstalledApp {
  std::string entry;         // the desktop entry's file
  std::string id;            // its desktop file id ("org.example.App.desktop")
  std::string name;          // its localised Name
  std::string icon;          // its Icon: a theme icon's name or a file
  std::string program;       // the program its Exec line starts, past "env" and its settings
  std::string tryExec;       // its TryExec
  bool hasArguments = false; // the Exec line gives the program arguments of its own
  // False for entries the desktop's menu leaves out: NoDisplay, or shown
  // only in other desktops (OnlyShowIn, NotShowIn against XDG_CURRENT_DESKTOP).
  bool listed = true;
};

// Whether an entry with these OnlyShowIn and NotShowIn lists (";"-separated,
// empty when the key is missing) shows in `currentDesktops`, the
// ":"-separated XDG_CURRENT_DESKTOP: the first current desktop that either
// list names decides; none decides for an entry without OnlyShowIn.
bool shownInDesktops(const std::string& onlyShowIn, const std::string& notShowIn,
                     const std::string& currentDesktops);

// The folders that hold desktop entries, first the user's, read from
// XDG_DATA_HOME and XDG_DATA_DIRS as they are now (their defaults when unset).
std::vector<std::string> applicationFolders();

// Reads the desktop entries of `folders` at first use, and again at a use
// after a folder or an entry changed (a program installed or removed changes
// its folder's time, an entry edited in place its own). An entry of an earlier folder hides one of a later
// folder with the same desktop file id; hidden entries (Hidden=true) and entries of other types are left out.
class InstalledApps {
public:
  // The entries of applicationFolders() as they are at first use.
  InstalledApps() = default;
  explicit InstalledApps(std::vector<std::string> folders) : folders_(std::move(folders)) {}

  const std::vector<InstalledApp>& all();
  // The application whose Exec program or TryExec is `program` (a path, or
  // a bare name looked up on PATH), the same file or a link to it: one that
  // starts the program as it is first, then one whose TryExec names it. A
  // wrapper that entries start with arguments of their own ("sh -c ...",
  // "flatpak run ...") is only matched by an entry named for it. Nothing
  // when none matches.
  std::optional<InstalledApp> starting(const std::string& program);
  // The folders the last use read, and those below them: a program installed
  // or removed makes or removes a file in one of them.
  const std::vector<std::string>& readFolders() const { return readFolders_; }

private:
  // The change times of the folders read, the folders below them and the
  // entries in them.
  std::vector<std::pair<std::string, std::int64_t>> stampNow() const;

  std::optional<std::vector<std::string>> folders_;
  std::vector<std::string> readFolders_;
  std::vector<std::string> readFiles_;
  std::vector<std::pair<std::string, std::int64_t>> stamp_;
  // Set while a folder's time is too new to show a later change.
  bool racy_ = false;
  std::optional<std::vector<InstalledApp>> apps_;
  // Per application, the files its program and TryExec come to through their links.
  std::vector<std::pair<std::string, std::string>> realFiles_;
};

} // namespace qb
