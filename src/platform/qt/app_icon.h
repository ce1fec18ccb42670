#pragma once
// The program's own icon: the bar in miniature.

#include <QIcon>

namespace qb {

QIcon applicationIcon();

} // namespace qb
