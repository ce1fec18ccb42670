// Pop-up menus on the Qt face: a form's menu at the pointer, or below the
// focused control with its first item chosen when a key opened it, and the
// Click of the item chosen.

#include <QCursor>
#include <QMenu>
#include <QTimer>
#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

#include "platform/qt/face.h"
#include "platform/qt/face_view.h"
#include "platform/qt/units.h"

namespace qb {

namespace {

void addMenuItems(QMenu& menu, const Control& parent, std::vector<std::pair<QAction*, Control*>>& actions) {
  for (Control* item : parent.items()) {
    if (!item->Visible()) continue;
    if (item->Caption() == "-") {
      menu.addSeparator();
      continue;
    }
    if (!item->items().empty()) {
      QMenu* submenu = menu.addMenu(fromBytes(item->Caption()));
      submenu->setEnabled(item->Enabled());
      addMenuItems(*submenu, *item, actions);
      continue;
    }
    QAction* action = menu.addAction(fromBytes(item->Caption()));
    action->setEnabled(item->Enabled());
    action->setCheckable(item->Checked());
    action->setChecked(item->Checked());
    actions.emplace_back(action, item);
  }
}

} // namespace

void QtFace::popup(Form& form, Control& menu) {
  if (ended()) return;
  const FormView* before = viewOf(form);
  if (!before) return;
  const std::uint64_t generation = before->generation;
  QMenu shown;
  std::vector<std::pair<QAction*, Control*>> actions;
  addMenuItems(shown, menu, actions);
  if (actions.empty()) return;
  // A menu opened from the keyboard opens below the focused control.
  const QPoint at = keyAnchor_ ? keyAnchor_->mapToGlobal(QPoint(0, keyAnchor_->height())) : QCursor::pos();
  // Opened from the keyboard, its first item is chosen as it shows, so that
  // Enter takes it and a screen reader reads it with the menu.
  if (keyAnchor_) {
    QTimer::singleShot(0, &shown, [&shown] {
      const QList<QAction*> items = shown.actions();
      const auto first = std::find_if(items.begin(), items.end(), [](const QAction* action) {
        return !action->isSeparator() && action->isEnabled() && action->isVisible();
      });
      if (first != items.end()) shown.setActiveAction(*first);
    });
  }
  QAction* chosen = shown.exec(at);
  if (!chosen || ended()) return;
  // The menu's loop may have run an unload; its items went with the form.
  const FormView* after = viewOf(form);
  if (!after || after->generation != generation) return;
  const auto found =
      std::find_if(actions.begin(), actions.end(), [&](const auto& a) { return a.first == chosen; });
  if (found == actions.end()) return;
  EventArgs args;
  args.index = found->second->index();
  form.raise(found->second->name() + "_Click", args);
}

} // namespace qb
