/*
 * Designs the splash window: a fixed tool window kept off the taskbar and centred on the screen,
 * holding the product name in large bold Arial above a smaller version line, with translated
 * captions taken from the catalog passed in.
 */
#include "settings/splash.h"

#include "platform/values.h"
#include "settings/module1.h"

namespace qb {

// Only a reference to the catalog is kept, so the catalog must outlive this form.
frmSplash::frmSplash(const Catalog& catalog, Forms& forms) : Form(forms, "frmSplash"), catalog_(catalog) {}

void frmSplash::design() {
  setBorder(Border::FixedToolWindow);
  setShowInTaskbar(false);
  const double width = 3600, height = 1500;
  // Centred by halving the leftover space: a screen 15360 wide gives left (15360 - 3600) / 2 =
  // 5880.
  setDesignGeometry((forms().screenWidth() - width) / 2, (forms().screenHeight() - height) / 2, width,
                    height);
  setDesignCaption(catalog_.tr(" Welcome to..."));
  Control& product = add(ControlKind::Label, "Label1");
  product.setCaption(kAppTitle);
  product.setFontName("Arial");
  product.setFontSize(14);
  product.setFontBold(true);
  product.setLeft(240);
  product.setTop(240);
  product.setWidth(3000);
  product.setHeight(450);
  Control& version = add(ControlKind::Label, "Label2");
  version.setCaption(withArguments(catalog_.tr("Version %s"), {kVersion}));
  version.setFontName("Arial");
  version.setFontSize(8);
  version.setLeft(240);
  version.setTop(780);
  version.setWidth(3000);
  version.setHeight(300);
}

} // namespace qb
