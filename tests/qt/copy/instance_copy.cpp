// instance-copy FOLDER [--crash]: a copy of the program as far as the
// single-copy channel goes, for the tests that start several at once.
//
// Waits until its standard input ends (the test's starting signal for all
// copies at once), then asks whether a copy of FOLDER runs. A later copy
// prints "later sent" or "later unsent" after asking the running one to
// activate, and ends. The running copy prints "first", then "activated
// TITLE" when a later copy asks, and ends: normally, or with --crash as a
// killed copy would, leaving its socket file behind. It ends by itself
// after ten seconds, and on SIGTERM or SIGINT, as the program does.

#include <QCoreApplication>
#include <QTimer>
#include <cstdio>
#include <cstring>
#include <string>

#include <unistd.h>

#include "platform/qt/instance.h"
#include "platform/qt/stop_signals.h"

int main(int argc, char* argv[]) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: instance-copy FOLDER [--crash]\n");
    return 2;
  }
  const bool crash = argc > 2 && std::strcmp(argv[2], "--crash") == 0;
  QCoreApplication app(argc, argv);
  const qb::StopSignals stop([] { QCoreApplication::quit(); });
  char ignored = 0;
  while (::read(0, &ignored, 1) > 0) {}

  qb::QtInstance instance(argv[1], [&](const std::string& title) {
    std::printf("activated %s\n", title.c_str());
    std::fflush(stdout);
    if (crash) ::_exit(0);
    QCoreApplication::quit();
  });
  instance.setStopQuery([] { return qb::StopSignals::pending(); });
  if (instance.previousInstance()) {
    std::printf(instance.activate("Ostra Quillbay") ? "later sent\n" : "later unsent\n");
    return 0;
  }
  std::printf("first\n");
  std::fflush(stdout);
  constexpr int kLongestRunMilliseconds = 10000;
  QTimer::singleShot(kLongestRunMilliseconds, &app, &QCoreApplication::quit);
  return QCoreApplication::exec();
}
