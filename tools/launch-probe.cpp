// launch-probe: the plain program the launch measure starts. The first thing
// its main() does is read the monotonic clock; it writes the time in
// nanoseconds to the pipe that LAUNCH_PROBE_FIFO names, and ends.

#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

int main() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  const char* fifo = std::getenv("LAUNCH_PROBE_FIFO");
  if (fifo == nullptr) return 2;
  const int out = open(fifo, O_WRONLY | O_CLOEXEC);
  if (out < 0) return 1;
  char line[32];
  const int length = std::snprintf(line, sizeof line, "%lld\n",
                                   static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec);
  const bool written = write(out, line, static_cast<size_t>(length)) == length;
  close(out);
  return written ? 0 : 1;
}
