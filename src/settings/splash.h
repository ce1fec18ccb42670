#pragma once
// frmSplash: the welcome window shown while the settings load.

#include "platform/forms.h"
#include "platform/services.h"

namespace qb {

class frmSplash : public Form {
public:
  frmSplash(const Catalog& catalog, Forms& forms);

protected:
  void design() override;

private:
  const Catalog& catalog_;
};

} // namespace qb
