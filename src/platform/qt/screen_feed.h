#pragma once
// Gives the forms the desktop's monitors as Qt knows them, in twips, and
// again whenever one is plugged in, unplugged, moved, resized or made the
// primary one.

#include <QObject>
#include <map>

#include "platform/forms.h"

class QScreen;

namespace qb {

class ScreenFeed {
public:
  ScreenFeed(Forms& forms, double twipsPerPixel);
  ScreenFeed(const ScreenFeed&) = delete;
  ScreenFeed& operator=(const ScreenFeed&) = delete;

private:
  void watch(QScreen* screen);
  // Every screen but `leaving`, which Qt may still list while it goes.
  void feed(const QScreen* leaving = nullptr);
  int idOf(const QScreen* screen);

  Forms& forms_;
  double twipsPerPixel_;
  // Owns the connections: they end with the feed.
  QObject context_;
  // A screen keeps its number from the moment it is seen until it goes.
  std::map<const QScreen*, int> ids_;
  int nextId_ = 1;
};

} // namespace qb
