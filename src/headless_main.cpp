// quillbay-headless [--folder DIR] [SCRIPT]: runs the bar without a screen
// from a script (standard input without SCRIPT) and writes its transcript.

#include <cstring>
#include <fstream>
#include <iostream>
#include <string>

#include "platform/headless/driver.h"

namespace {

// Prints the usage line to standard error and returns 2, the exit status for a bad command line;
// "--help" and "-h" print the same line but exit with 0.
int usage() {
  std::cerr << "usage: quillbay-headless [--folder DIR] [SCRIPT]\n";
  return 2;
}

} // namespace

int main(int argc, char** argv) {
  std::string folder;
  std::string scriptPath;
  // Only the first bare argument becomes the script path: a second one ends the run with usage. A
  // lone "-" counts as a path, and a trailing "--folder" with no value after it falls into the
  // dash case and also ends with usage.
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--folder" && i + 1 < argc) {
      folder = argv[++i];
    } else if (arg == "--help" || arg == "-h") {
      usage();
      return 0;
    } else if (arg.size() > 1 && arg[0] == '-') {
      return usage();
    } else if (scriptPath.empty()) {
      scriptPath = arg;
    } else {
      return usage();
    }
  }

  qb::ScriptDriver driver(std::cout, std::cerr);
  // A folder the driver refuses ends the run with status 2 before any script is read.
  if (!folder.empty() && !driver.setFolder(folder)) return 2;
  if (scriptPath.empty()) return driver.run(std::cin);
  std::ifstream script(scriptPath);
  // A script that cannot be opened is reported with the system's reason for the failure, and the
  // run ends with 2.
  if (!script) {
    std::cerr << "quillbay-headless: cannot read " << scriptPath << ": " << std::strerror(errno) << '\n';
    return 2;
  }
  return driver.run(script);
}
