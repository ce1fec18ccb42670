#pragma once
// The desktop icon theme's icon for a file, folder or drive, drawn at 32 px
// on the light-grey 36 x 36 picture.

#include <QIcon>
#include <functional>
#include <string>

#include "platform/qt/deferred_drawings.h"
#include "platform/qt/icon_libraries.h"
#include "platform/services.h"

namespace qb {

class QtIcons final : public Icons {
public:
  // The icon name (or icon file) a shortcut names, empty when the path is no
  // shortcut or names none; read by the shortcut reader.
  using ShortcutIcon = std::function<std::string(const std::string& path)>;
  // With `deferred`, an icon is drawn when it is first shown or in idle
  // time, through this object, which outlives the forms that hold it.
  explicit QtIcons(ShortcutIcon shortcutIcon = {}, DeferredDrawings* deferred = nullptr);

  Picture iconFor(const std::string& path) override;
  Picture chosenIconFor(const std::string& path) override;
  // The icon, before it is drawn.
  QIcon themeIcon(const std::string& path) const;

private:
  // The icon on its grey ground.
  QImage drawnIcon(const std::string& path) const;

  ShortcutIcon shortcutIcon_;
  DeferredDrawings* deferred_;
  IconLibraries libraries_;
};

} // namespace qb
