#pragma once
// The desktop icon theme's icon for a file, folder or drive, drawn at 32 px
// on the light-grey 36 x 36 picture.

#include <QIcon>
#include <functional>
#include <string>

#include "platform/services.h"

namespace qb {

class QtIcons final : public Icons {
public:
  // The icon name (or icon file) a shortcut names, empty when the path is no
  // shortcut or names none; read by the shortcut reader.
  using ShortcutIcon = std::function<std::string(const std::string& path)>;
  explicit QtIcons(ShortcutIcon shortcutIcon = {});

  Picture iconFor(const std::string& path) override;
  Picture chosenIconFor(const std::string& path) override;
  // The icon, before it is drawn.
  QIcon themeIcon(const std::string& path) const;

private:
  ShortcutIcon shortcutIcon_;
};

} // namespace qb
