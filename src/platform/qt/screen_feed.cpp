/*
 * Builds a monitor list from Qt's screens, converts each geometry from pixels to twips, and hands
 * the whole list to the forms at construction and after each screen event. Screens keep numbers in
 * ids_, given on first sight and dropped on removal; the connections hang off context_, so they
 * end with the feed.
 */
#include "platform/qt/screen_feed.h"

#include <QGuiApplication>
#include <QScreen>
#include <vector>

namespace qb {

ScreenFeed::ScreenFeed(Forms& forms, double twipsPerPixel) : forms_(forms), twipsPerPixel_(twipsPerPixel) {
  for (QScreen* screen : QGuiApplication::screens()) watch(screen);
  QObject::connect(qGuiApp, &QGuiApplication::screenAdded, &context_, [this](QScreen* screen) {
    watch(screen);
    feed();
  });
  QObject::connect(qGuiApp, &QGuiApplication::screenRemoved, &context_, [this](QScreen* screen) {
    // The number goes before the feed, which skips this screen because Qt may still list it; a
    // screen seen again later gets a fresh number.
    ids_.erase(screen);
    feed(screen);
  });
  QObject::connect(qGuiApp, &QGuiApplication::primaryScreenChanged, &context_, [this] { feed(); });
  feed();
}

void ScreenFeed::watch(QScreen* screen) {
  QObject::connect(screen, &QScreen::geometryChanged, &context_, [this] { feed(); });
}

int ScreenFeed::idOf(const QScreen* screen) {
  // try_emplace leaves a known screen's number alone, so only a new screen takes nextId_: the
  // first seen gets 1, the next 2.
  const auto [at, added] = ids_.try_emplace(screen, nextId_);
  if (added) ++nextId_;
  return at->second;
}

void ScreenFeed::feed(const QScreen* leaving) {
  const QScreen* primary = QGuiApplication::primaryScreen();
  std::vector<Monitor> monitors;
  for (const QScreen* screen : QGuiApplication::screens()) {
    if (screen == leaving) continue;
    const QRect area = screen->geometry();
    // With twipsPerPixel at 15, a screen 1920 pixels wide at x 0 becomes 28800 twips wide at 0.
    monitors.push_back(Monitor{idOf(screen),
                               ScreenRect{area.x() * twipsPerPixel_, area.y() * twipsPerPixel_,
                                          area.width() * twipsPerPixel_, area.height() * twipsPerPixel_},
                               screen == primary});
  }
  forms_.setMonitors(std::move(monitors));
}

} // namespace qb
