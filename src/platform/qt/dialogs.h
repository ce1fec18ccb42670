#pragma once
// Modal boxes and the common dialogs, in front of the program's active window.

#include <QColor>
#include <QStringList>

#include "platform/posix/installed_apps.h"
#include "platform/services.h"

namespace qb {

// The folders where icons live: those that hold the icon theme in use first,
// then the other icon-theme folders and the pixmaps folders.
QStringList iconFolders();

class QtDialogs final : public Dialogs {
public:
  // The applications the add chooser lists: `apps`, or, without it, those
  // installed when the chooser first opens.
  explicit QtDialogs(InstalledApps* apps = nullptr) : apps_(apps) {}

  MessageResult messageBox(const std::string& text, MessageStyle style, const std::string& title) override;
  std::optional<std::string> inputBox(const std::string& prompt, const std::string& title,
                                      const std::string& defaultText) override;
  // A face that writes Latin text, at a size the dialog holds inside the
  // request's range.
  std::optional<FontChoice> fontDialog(const FontRequest& request) override;
  // The desktop's colour picker, opened on `start`. 0x00BBGGRR.
  std::optional<std::int32_t> colorDialog(std::int32_t start) override;
  // Opens where the icon themes live, showing all files and offering a
  // filter for image files.
  std::optional<std::string> fileDialog() override;
  std::optional<std::string> addItemDialog() override;
  std::optional<std::string> propertiesDialog(const ButtonProperties& button) override;

private:
  InstalledApps* apps_;
  InstalledApps ownApps_;
};

} // namespace qb
