// quillbay-instance-probe FOLDER: exits with 1 when a copy of the bar for
// FOLDER runs already (for this user), with 0 when it does not.

#include "platform/win32/instance.h"

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  qb::Win32Instance instance(argv[1]);
  return instance.previousInstance() ? 1 : 0;
}
