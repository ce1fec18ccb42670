#pragma once
// fConvert: the notice shown while the old settings file is converted.

#include "platform/forms.h"

namespace qb {

class fConvert : public Form {
public:
  explicit fConvert(Forms& forms);

protected:
  void design() override;
};

} // namespace qb
