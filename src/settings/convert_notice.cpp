/*
 * Lays out the notice shown during conversion: a fixed tool window, kept out of the taskbar and
 * centred on the screen, holding one Arial label, Label1, whose caption ConvertOldSettings
 * replaces with the problem it found.
 */
#include "settings/convert_notice.h"

namespace qb {

fConvert::fConvert(const Catalog& catalog, Forms& forms) : Form(forms, "fConvert"), catalog_(catalog) {}

void fConvert::design() {
  setBorder(Border::FixedToolWindow);
  setShowInTaskbar(false);
  const double width = 4500, height = 1260;
  // Centred: each side gets half of the space the screen leaves beside the 4500 by 1260 window.
  setDesignGeometry((forms().screenWidth() - width) / 2, (forms().screenHeight() - height) / 2, width,
                    height);
  setDesignCaption(catalog_.tr(" Alert"));
  Control& text = add(ControlKind::Label, "Label1");
  text.setCaption(
      catalog_.tr("Versions after 1.03 use a different configuration system.  Your old settings are being "
                  "converted..."));
  text.setFontName("Arial");
  text.setFontSize(8);
  text.setLeft(240);
  text.setTop(165);
  text.setWidth(3960);
  text.setHeight(600);
}

} // namespace qb
