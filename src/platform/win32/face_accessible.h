#pragma once
// The object a control's window gives screen readers (see
// face_accessible.cpp), held by the face for as long as the control's
// window is shown.

#include <memory>

namespace qb {

class ControlAccessible;

// Lets go of a control's accessible object: what an assistive tool still
// holds of it then answers that the control is gone.
struct ReleaseAccessible {
  void operator()(ControlAccessible* accessible) const;
};
using AccessibleObject = std::unique_ptr<ControlAccessible, ReleaseAccessible>;

} // namespace qb
