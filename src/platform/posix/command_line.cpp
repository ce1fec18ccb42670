/*
 * Turns the program's arguments into a CommandLine, stopping at the first --help, --version or
 * fault. Each argument is first divided by split into a name and an optional "=" value, then
 * matched by name. Options that need a value take it from after "=" or from the next argument,
 * which the loop then skips. A fault sets the action to Usage and stores its message, passed
 * through catalog.tr with the offending text filled in.
 */
#include "platform/posix/command_line.h"

#include <cstddef>
#include <string_view>

#include "platform/services.h"
#include "platform/values.h"

namespace qb {

const char* const kUsageLine = trLater("Usage: quillbay [--folder DIR] [--help] [--version]");

const char* const kHelpText =
    trLater("Usage: quillbay [OPTION]...\n"
            "Ostra Quillbay: a program-starter bar on the desktop.\n"
            "\n"
            "  --folder DIR   keep the settings file and the shortcut copies in DIR\n"
            "                 (created when missing)\n"
            "  --toggle       bring the running bar to the front, or shade it when it is\n"
            "                 already there (for a key of the desktop's keyboard settings)\n"
            "  -h, --help     show this help and exit\n"
            "  --version      show the version and exit\n"
            "\n"
            "Without --folder the bar keeps them beside the program when a Quillbay.ini\n"
            "is there (a portable copy), otherwise in $XDG_CONFIG_HOME/quillbay\n"
            "(~/.config/quillbay). One bar runs for each user and folder: starting it\n"
            "again brings that bar to the front, with the keyboard on its first button.\n"
            "\n"
            "For testing and measuring the bar:\n"
            "  --screenshot FILE      save a PNG of the bar after 1.5 s, then close it\n"
            "  --startup-report       print the start-up time and memory, then close it\n"
            "  --measure-shade [DIR]  time a shade and restore to the top and to the side,\n"
            "                         save the shaded screens in DIR, then close it\n");

namespace {

// An option's name, and its value when given after "=".
struct Split {
  std::string_view name;
  std::optional<std::string> value;
};

// Only "--" arguments are split, so "-h=x" stays whole and does not match "-h". The split is at
// the first "=": "--folder=a=b" gives the value "a=b", and "--folder=" gives an empty value.
Split split(std::string_view argument) {
  if (!argument.starts_with("--")) return {argument, std::nullopt};
  const std::size_t equals = argument.find('=');
  if (equals == std::string_view::npos) return {argument, std::nullopt};
  return {argument.substr(0, equals), std::string(argument.substr(equals + 1))};
}

// `problem` in the user's language, the argument in place of its "%s".
CommandLine fault(const Catalog& catalog, const char* problem, const std::string& argument) {
  CommandLine line;
  line.action = CommandLine::Action::Usage;
  line.problem = withArguments(catalog.tr(problem), {argument});
  return line;
}

} // namespace

CommandLine parseCommandLine(const std::vector<std::string>& arguments, const Catalog& catalog) {
  CommandLine line;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const Split option = split(arguments[i]);
    const std::string name(option.name);
    // The value of an option that needs one: after "=", else the next argument.
    const auto requiredValue = [&]() -> std::optional<std::string> {
      if (option.value) return option.value;
      // Advancing i here means the outer loop skips the consumed argument. For example,
      // ["--folder", "x"] sets the folder to "x" and ends the loop.
      if (i + 1 < arguments.size()) return arguments[++i];
      return std::nullopt;
    };
    const auto noValue = [&] { return !option.value; };

    // "--help=x" does not match here; it falls through to the "takes no value" fault.
    if ((name == "--help" || name == "-h") && noValue()) {
      line.action = CommandLine::Action::Help;
      return line;
    }
    if (name == "--version" && noValue()) {
      line.action = CommandLine::Action::Version;
      return line;
    }
    if (name == "--folder" || name == "--screenshot") {
      const std::optional<std::string> value = requiredValue();
      // An empty value, as from "--folder=" or an empty next argument, counts as missing.
      if (!value || value->empty()) return fault(catalog, trLater("option '%s' needs a value"), name);
      (name == "--folder" ? line.folder : line.screenshot) = *value;
      continue;
    }
    if (name == "--toggle" && noValue()) {
      line.toggle = true;
      continue;
    }
    if (name == "--startup-report" && noValue()) {
      line.startupReport = true;
      continue;
    }
    if (name == "--measure-shade") {
      // The folder is optional, so only a following argument that is no
      // option is taken as it.
      if (option.value) {
        line.measureShade = *option.value;
      } else if (i + 1 < arguments.size() && !arguments[i + 1].starts_with("-")) {
        line.measureShade = arguments[++i];
      } else {
        // An empty string, rather than nullopt, records that the option was given without a
        // folder.
        line.measureShade = std::string();
      }
      continue;
    }
    // Any "--" argument with "=" that reaches this line is reported as taking no value, so
    // "--bogus=1" gets this message rather than "unknown option".
    if (option.value) return fault(catalog, trLater("option '%s' takes no value"), name);
    if (arguments[i].starts_with("-")) return fault(catalog, trLater("unknown option '%s'"), arguments[i]);
    // No plain arguments are accepted, so any word that is not an option ends reading with a
    // fault.
    return fault(catalog, trLater("unexpected argument '%s'"), arguments[i]);
  }
  return line;
}

} // namespace qb
