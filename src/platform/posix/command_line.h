#pragma once
// The quillbay program's command line: what it asks for, read before any
// window system is reached, so that --help and --version work anywhere.

#include <optional>
#include <string>
#include <vector>

#include "platform/services.h"

namespace qb {

struct CommandLine {
  enum class Action { Run, Help, Version, Usage };
  Action action = Action::Run;
  // With Usage: what was wrong, for the line before the usage line.
  std::string problem;

  // --folder DIR: the program folder, instead of the one the bar would choose.
  std::optional<std::string> folder;
  // --toggle: a running bar is put away when it is in front, else brought
  // back; with none running the bar starts as without it.
  bool toggle = false;
  // For testing and measuring the real window.
  std::optional<std::string> screenshot;
  bool startupReport = false;
  // --measure-shade alone gives an empty folder: nothing is saved.
  std::optional<std::string> measureShade;
};

// Reads the arguments after the program's name. Options take their value as
// the next argument or after "=" (--folder=DIR); a later option overrides an
// earlier one. Reading stops at the first --help, --version or fault, which
// is told in the language of `catalog`.
CommandLine parseCommandLine(const std::vector<std::string>& arguments,
                             const Catalog& catalog = EnglishCatalog::instance());

// The one line that an unknown option is answered with.
extern const char* const kUsageLine;
// The text of --help.
extern const char* const kHelpText;

} // namespace qb
