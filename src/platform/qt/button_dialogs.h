#pragma once
// The dialogs of one button: the chooser of something to add (an installed
// application, a file or a folder) and a button's properties.

#include <QDialog>
#include <optional>
#include <string>
#include <vector>

#include "platform/posix/installed_apps.h"
#include "platform/qt/folder_watcher.h"
#include "platform/services.h"

class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;

namespace qb {

// The installed applications, with their icons and names and a search
// field, and buttons that open the file and folder choosers. What is chosen
// is a path: an application's desktop entry, a file or a folder.
class AddItemChooser final : public QDialog {
public:
  // The applications `installed` holds, read again whenever one of their
  // folders changes while the chooser is open (a program installed or
  // removed meanwhile), the search and the selection kept.
  AddItemChooser(InstalledApps& installed, QWidget* parent);
  // A fixed list of applications.
  AddItemChooser(const std::vector<InstalledApp>& apps, QWidget* parent);

  const std::optional<std::string>& chosen() const { return chosen_; }
  QLineEdit& search() const { return *search_; }
  QListWidget& applications() const { return *applications_; }
  // "No programs match", shown while the search leaves none.
  QLabel& noMatch() const { return *noMatch_; }

  // Takes the application selected in the list.
  void accept() override;

private:
  // Shows the applications whose name holds every word searched for: the
  // name that is the search first, then those that start with it, each in
  // alphabetical order; the first of them is selected.
  void filter();
  // Lists `apps` in place of those listed, keeping the search and the
  // application selected while it stays.
  void list(const std::vector<InstalledApp>& apps);
  // Reads the applications again, and watches the folders read.
  void readAgain();
  void watchFolders();
  void chooseFile();
  void chooseFolder();

  QLineEdit* search_;
  QListWidget* applications_;
  QLabel* noMatch_;
  std::vector<QListWidgetItem*> alphabetical_;
  std::optional<std::string> chosen_;
  InstalledApps* installed_ = nullptr;
  QtFolderWatcher folders_;
};

// A button's stored path, text, tooltip and icon; the path can be changed.
class PropertiesDialog final : public QDialog {
public:
  PropertiesDialog(const ButtonProperties& button, QWidget* parent);

  QLineEdit& path() const { return *path_; }

private:
  QLineEdit* path_;
};

} // namespace qb
