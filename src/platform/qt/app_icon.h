#pragma once
// The program's own icon, the bar in miniature: the same scalable picture
// the desktop's icon theme gets (assets/quillbay.svg), drawn at build time
// in the sizes a window and the notification area show.

#include <QIcon>

namespace qb {

inline constexpr int kApplicationIconSizes[] = {16, 22, 24, 32, 48, 64};

QIcon applicationIcon();

} // namespace qb
