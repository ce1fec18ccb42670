#pragma once
// The desktop icon theme's icon for a file, folder or drive, drawn at 32 px
// on the light-grey 36 x 36 picture: at that many device pixels for each
// pixel of the screen, from the theme's scalable or larger images.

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
  // The icon name (or icon file) of the installed application that starts
  // a program, empty when none does.
  using ProgramIcon = std::function<std::string(const std::string& program)>;
  explicit QtIcons(ShortcutIcon shortcutIcon = {}, DeferredDrawings* deferred = nullptr,
                   ProgramIcon programIcon = {});

  Picture iconFor(const std::string& path) override;
  Picture chosenIconFor(const std::string& path) override;
  // Loads the image formats and the MIME database on a thread of their own.
  void prepare() override;
  // The icon, before it is drawn.
  QIcon themeIcon(const std::string& path) const;
  // Device pixels per pixel the icons are drawn for: the screens' largest
  // unless set.
  void setPixelRatio(double ratio) { pixelRatio_ = ratio; }
  double pixelRatio() const;

private:
  // The icon on its grey ground.
  QImage drawnIcon(const std::string& path, double ratio) const;

  // The picture of `image`, drawn for the pixel ratio.
  Picture pictureOf(const std::string& path, const QImage& image) const;

  ShortcutIcon shortcutIcon_;
  DeferredDrawings* deferred_;
  ProgramIcon programIcon_;
  double pixelRatio_ = 0;
  IconLibraries libraries_;
};

} // namespace qb
