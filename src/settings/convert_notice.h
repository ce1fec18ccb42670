#pragma once
// fConvert: the notice shown while the old settings file is converted.

#include "platform/forms.h"
#include "platform/services.h"

namespace qb {

class fConvert : public Form {
public:
  fConvert(const Catalog& catalog, Forms& forms);

protected:
  void design() override;

private:
  const Catalog& catalog_;
};

} // namespace qb
