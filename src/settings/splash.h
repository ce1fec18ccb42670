#pragma once
// frmSplash: the welcome window shown while the settings load.

#include "platform/forms.h"

namespace qb {

class frmSplash : public Form {
public:
  explicit frmSplash(Forms& forms);

protected:
  void design() override;
};

} // namespace qb
