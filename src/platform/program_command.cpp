/*
 * Splits a command into an absolute program path and its trimmed arguments, at a blank.
 */
#include "platform/program_command.h"

#include "platform/paths.h"
#include "platform/values.h"

namespace qb {

std::optional<std::pair<std::string, std::string>> programAndArguments(const std::string& path) {
  // Blanks are tried right to left, so the longest program prefix wins; a blank at position zero
  // ends the search.
  for (auto blank = path.rfind(' '); blank != std::string::npos && blank > 0;
       blank = path.rfind(' ', blank - 1)) {
    const std::string program = path.substr(0, blank);
    if (isAbsolutePath(program) && isProgramPath(program))
      return std::make_pair(program, trimSpaces(path.substr(blank + 1)));
  }
  return std::nullopt;
}

} // namespace qb
