/*
 * Two dialogs for buttons. AddItemChooser lists installed programs alphabetically, narrows and
 * reorders them as the user types, and also lets a file or folder be picked; the chosen path is
 * kept in chosen_ on accept. Built over InstalledApps, it watches their folders and lists again on
 * any change, keeping the selection while that program is still listed. PropertiesDialog shows a
 * button's path in an editable field and its other settings as read-only text.
 */
#include "platform/qt/button_dialogs.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

#include "platform/qt/units.h"

namespace qb {

namespace {

constexpr int kListIconSize = 24;
constexpr int kListWidth = 360;
constexpr int kListHeight = 320;
// Item data role holding a program's entry path, which identifies it across relists and becomes
// the choice.
constexpr int kEntryRole = Qt::UserRole;

// An absolute path is loaded as an icon file; anything else is a theme name, falling back to the
// theme's generic program icon.
QIcon appIcon(const std::string& icon) {
  const QString name = fromBytes(icon);
  if (QDir::isAbsolutePath(name)) return QIcon(name);
  return QIcon::fromTheme(name, QIcon::fromTheme(QStringLiteral("application-x-executable")));
}

} // namespace

AddItemChooser::AddItemChooser(const std::vector<InstalledApp>& apps, QWidget* parent)
    : QDialog(parent), search_(new QLineEdit(this)), applications_(new QListWidget(this)),
      noMatch_(new QLabel(tr("No programs match"), this)) {
  setWindowTitle(tr("Add Button"));
  search_->setPlaceholderText(tr("Search"));
  search_->setAccessibleName(tr("Search applications"));
  search_->setClearButtonEnabled(true);
  applications_->setIconSize(QSize(kListIconSize, kListIconSize));
  applications_->setMinimumSize(kListWidth, kListHeight);
  noMatch_->setAlignment(Qt::AlignCenter);

  auto* label = new QLabel(tr("&Applications:"), this);
  label->setBuddy(applications_);
  auto* file = new QPushButton(tr("&File…"), this);
  auto* folder = new QPushButton(tr("F&older…"), this);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  buttons->addButton(file, QDialogButtonBox::ActionRole);
  buttons->addButton(folder, QDialogButtonBox::ActionRole);
  QPushButton* ok = buttons->button(QDialogButtonBox::Ok);
  ok->setText(tr("&Add"));
  // Add starts disabled and is enabled only while the current item is a visible one.
  ok->setEnabled(false);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(search_);
  layout->addWidget(label);
  layout->addWidget(applications_);
  layout->addWidget(noMatch_);
  layout->addWidget(buttons);

  connect(search_, &QLineEdit::textChanged, this, [this] { filter(); });
  connect(applications_, &QListWidget::currentItemChanged, this,
          [ok](QListWidgetItem* current) { ok->setEnabled(current && !current->isHidden()); });
  // Activation goes through accept(), which still refuses a hidden or missing item.
  connect(applications_, &QListWidget::itemActivated, this, [this] { accept(); });
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  connect(file, &QPushButton::clicked, this, [this] { chooseFile(); });
  connect(folder, &QPushButton::clicked, this, [this] { chooseFolder(); });
  list(apps);
  search_->setFocus();
}

// The delegating constructor lists once; the folder watch lists again through installed_, so
// `installed` must stay alive while the dialog watches.
AddItemChooser::AddItemChooser(InstalledApps& installed, QWidget* parent)
    : AddItemChooser(installed.all(), parent) {
  installed_ = &installed;
  watchFolders();
}

// Watches again after relisting, since the folders read may have changed along with the programs.
void AddItemChooser::readAgain() {
  list(installed_->all());
  watchFolders();
}

void AddItemChooser::watchFolders() {
  QStringList folders;
  for (const std::string& folder : installed_->readFolders()) folders.append(fromPath(folder));
  folders_.watch(folders, [this] { readAgain(); });
}

void AddItemChooser::list(const std::vector<InstalledApp>& apps) {
  // The current item's entry path is kept before clear() deletes every item, so the same program
  // can be selected again.
  QListWidgetItem* current = applications_->currentItem();
  const QString selected = current ? current->data(kEntryRole).toString() : QString();
  const bool filtered = !search_->text().trimmed().isEmpty();
  applications_->clear();
  alphabetical_.clear();
  std::vector<const InstalledApp*> listed;
  for (const InstalledApp& app : apps) {
    // Only programs marked listed appear; the stable locale-aware sort keeps input order for names
    // that compare equal.
    if (app.listed) listed.push_back(&app);
  }
  std::stable_sort(listed.begin(), listed.end(), [](const InstalledApp* a, const InstalledApp* b) {
    return fromBytes(a->name).localeAwareCompare(fromBytes(b->name)) < 0;
  });
  for (const InstalledApp* app : listed) {
    auto* item = new QListWidgetItem(appIcon(app->icon), fromBytes(app->name), applications_);
    item->setData(kEntryRole, fromPath(app->entry));
    item->setToolTip(fromPath(app->entry));
    alphabetical_.push_back(item);
  }
  // New items all start visible, so the filter runs again only when search text would hide or
  // reorder some.
  if (filtered) filter();
  noMatch_->setVisible(std::none_of(alphabetical_.begin(), alphabetical_.end(),
                                    [](const QListWidgetItem* item) { return !item->isHidden(); }));
  if (selected.isEmpty()) return;
  // The application selected stays so while it is listed.
  const auto kept =
      std::find_if(alphabetical_.begin(), alphabetical_.end(), [&selected](QListWidgetItem* item) {
        return !item->isHidden() && item->data(kEntryRole).toString() == selected;
      });
  if (kept != alphabetical_.end()) applications_->setCurrentItem(*kept);
}

void AddItemChooser::filter() {
  const QString text = search_->text().trimmed();
  const QStringList words = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
  // Exact name match ranks 0, a name starting with the text 1, any other 2; the stable sort keeps
  // alphabetical order within a rank, so for "term" Term precedes Terminal, which precedes XTerm.
  const auto rank = [&text](const QListWidgetItem* item) {
    if (item->text().compare(text, Qt::CaseInsensitive) == 0) return 0;
    return item->text().startsWith(text, Qt::CaseInsensitive) ? 1 : 2;
  };
  std::vector<QListWidgetItem*> order = alphabetical_;
  std::stable_sort(order.begin(), order.end(),
                   [&rank](const QListWidgetItem* a, const QListWidgetItem* b) { return rank(a) < rank(b); });
  while (applications_->count() > 0) applications_->takeItem(0);
  QListWidgetItem* firstShown = nullptr;
  for (QListWidgetItem* item : order) {
    applications_->addItem(item);
    // Shown only when the name holds every space-separated word, ignoring case; empty text has no
    // words, so every item shows.
    const bool shown = std::all_of(words.begin(), words.end(), [item](const QString& word) {
      return item->text().contains(word, Qt::CaseInsensitive);
    });
    item->setHidden(!shown);
    if (shown && !firstShown) firstShown = item;
  }
  // Selection moves to the best shown match; with none it is cleared, which disables Add through
  // currentItemChanged.
  applications_->setCurrentItem(firstShown);
  noMatch_->setVisible(!firstShown);
  // The keyboard stays in the search field: it says what is selected now,
  // which a screen reader reads out as it changes.
  search_->setAccessibleDescription(text.isEmpty() ? QString()
                                    : firstShown   ? firstShown->text()
                                                   : noMatch_->text());
}

// A path picked in the file or folder dialog wins; otherwise a visible current item is needed, and
// without one the dialog stays open.
void AddItemChooser::accept() {
  QListWidgetItem* current = applications_->currentItem();
  if (!chosen_) {
    if (!current || current->isHidden()) return;
    chosen_ = toPath(current->data(kEntryRole).toString());
  }
  QDialog::accept();
}

void AddItemChooser::chooseFile() {
  const QString file = QFileDialog::getOpenFileName(this, tr("Add a File"), QDir::homePath());
  // An empty result means the file dialog was cancelled, and the chooser stays open.
  if (file.isEmpty()) return;
  chosen_ = toPath(file);
  accept();
}

void AddItemChooser::chooseFolder() {
  const QString folder = QFileDialog::getExistingDirectory(this, tr("Add a Folder"), QDir::homePath());
  if (folder.isEmpty()) return;
  chosen_ = toPath(folder);
  accept();
}

// Only the path is editable, starting fully selected; the Starts and Program rows appear only when
// those values are set.
PropertiesDialog::PropertiesDialog(const ButtonProperties& button, QWidget* parent)
    : QDialog(parent), path_(new QLineEdit(fromBytes(button.path), this)) {
  setWindowTitle(tr("Button Properties"));
  // Shown only: plain text, out of the Tab order, changed on the button's menu.
  auto shown = [this](const std::string& text, const QString& none) {
    auto* value = new QLabel(text.empty() ? none : fromBytes(text), this);
    value->setTextFormat(Qt::PlainText);
    value->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // An empty value shows its placeholder disabled, so it reads as absent rather than as a value.
    value->setEnabled(!text.empty());
    return value;
  };
  auto* fields = new QFormLayout;
  fields->addRow(tr("&Path:"), path_);
  if (!button.startsName.empty()) fields->addRow(tr("Starts:"), shown(button.startsName, {}));
  if (!button.startsProgram.empty()) fields->addRow(tr("Program:"), shown(button.startsProgram, {}));
  fields->addRow(tr("Text:"), shown(button.text, tr("(none)")));
  fields->addRow(tr("Tooltip:"), shown(button.tooltip, tr("(none)")));
  fields->addRow(tr("Icon:"), shown(button.icon, tr("(its own)")));
  auto* note = new QLabel(tr("Change the text, tooltip and icon on the button's menu."), this);
  note->setWordWrap(true);
  path_->setMinimumWidth(kListWidth);
  path_->selectAll();
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(fields);
  layout->addWidget(note);
  layout->addWidget(buttons);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

} // namespace qb
