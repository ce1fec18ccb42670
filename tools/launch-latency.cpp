// launch-latency: times how long a plain program (tools/launch-probe.cpp)
// takes from its start's cause until its main() runs, in milliseconds, one
// line a round:
//
//   launch-latency fork PROBE ROUNDS      a bare fork and exec of PROBE
//   launch-latency click X Y ROUNDS       a click at X, Y on the X display
//                                         (XTEST), timed from its release;
//                                         the button there starts the probe
//
// Both read the probe's own clock through the pipe LAUNCH_PROBE_FIFO names
// (made here); the program that starts the probe must pass the variable on.

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>
#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

constexpr int kProbeWaitMilliseconds = 5000;
constexpr int kPressMilliseconds = 60;
constexpr int kRestMilliseconds = 400;

long long nowNanoseconds() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

void sleepMilliseconds(int milliseconds) {
  const timespec pause{milliseconds / 1000, (milliseconds % 1000) * 1000000L};
  nanosleep(&pause, nullptr);
}

// The probe's time of its main(), or -1 when it did not say in time.
long long probeTime(int fifo) {
  std::string text;
  const long long limit = nowNanoseconds() + kProbeWaitMilliseconds * 1000000LL;
  while (nowNanoseconds() < limit) {
    pollfd wait{fifo, POLLIN, 0};
    if (poll(&wait, 1, 50) <= 0) continue;
    char buffer[64];
    const ssize_t got = read(fifo, buffer, sizeof buffer);
    if (got > 0) text.append(buffer, static_cast<size_t>(got));
    if (!text.empty() && text.back() == '\n') return std::atoll(text.c_str());
  }
  return -1;
}

void fake(xcb_connection_t* connection, xcb_window_t root, std::uint8_t type, std::uint8_t detail, int x,
          int y) {
  xcb_test_fake_input(connection, type, detail, XCB_CURRENT_TIME, root, static_cast<std::int16_t>(x),
                      static_cast<std::int16_t>(y), 0);
}

} // namespace

int main(int argc, char* argv[]) {
  const std::string mode = argc > 1 ? argv[1] : "";
  if (!((mode == "fork" && argc == 4) || (mode == "click" && argc == 5))) {
    std::fprintf(stderr, "usage: launch-latency fork PROBE ROUNDS | click X Y ROUNDS\n");
    return 2;
  }
  const char* fifoPath = std::getenv("LAUNCH_PROBE_FIFO");
  if (fifoPath == nullptr) {
    std::fprintf(stderr, "launch-latency: LAUNCH_PROBE_FIFO names no pipe\n");
    return 2;
  }
  unlink(fifoPath);
  if (mkfifo(fifoPath, 0600) != 0) return 1;
  // Held open for writing too, so that the pipe never reads as ended.
  const int fifo = open(fifoPath, O_RDWR | O_NONBLOCK | O_CLOEXEC);
  if (fifo < 0) return 1;
  const int rounds = std::atoi(argv[argc - 1]);

  xcb_connection_t* connection = nullptr;
  xcb_window_t root = 0;
  if (mode == "click") {
    connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection)) return 1;
    root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
  }
  int failures = 0;
  for (int round = 0; round < rounds; ++round) {
    long long start = 0;
    if (mode == "fork") {
      start = nowNanoseconds();
      const pid_t child = fork();
      if (child == 0) {
        execl(argv[2], argv[2], static_cast<char*>(nullptr));
        _exit(127);
      }
      const long long reached = probeTime(fifo);
      waitpid(child, nullptr, 0);
      if (reached < 0)
        ++failures;
      else
        std::printf("%.3f\n", static_cast<double>(reached - start) / 1e6);
    } else {
      const int x = std::atoi(argv[2]);
      const int y = std::atoi(argv[3]);
      fake(connection, root, XCB_MOTION_NOTIFY, 0, x, y);
      fake(connection, root, XCB_BUTTON_PRESS, 1, x, y);
      // Pressed before the clock starts: the bar takes the press first.
      free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
      sleepMilliseconds(kPressMilliseconds);
      start = nowNanoseconds();
      fake(connection, root, XCB_BUTTON_RELEASE, 1, x, y);
      xcb_flush(connection);
      const long long reached = probeTime(fifo);
      if (reached < 0)
        ++failures;
      else
        std::printf("%.3f\n", static_cast<double>(reached - start) / 1e6);
    }
    std::fflush(stdout);
    sleepMilliseconds(kRestMilliseconds);
  }
  if (connection != nullptr) xcb_disconnect(connection);
  close(fifo);
  unlink(fifoPath);
  if (failures > 0) std::fprintf(stderr, "launch-latency: the probe did not answer %d times\n", failures);
  return failures > 0 ? 1 : 0;
}
