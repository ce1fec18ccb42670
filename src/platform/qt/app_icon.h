#pragma once
// The program's own icon, the bar in miniature, drawn from the same
// scalable picture the desktop's icon theme gets (assets/quillbay.svg).

#include <QIcon>
#include <QImage>

namespace qb {

QIcon applicationIcon();

// The icon drawn on a transparent square of `size` pixels.
QImage applicationIconImage(int size);

} // namespace qb
