#pragma once
// quillbay-headless: runs the program on the headless platform from a script
// of commands (set-up, answers, events, looking) and writes the transcript.

#include <cstdint>
#include <iosfwd>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace qb {

class HeadlessPlatform;
class Module1;

// A mistake in a script: the line cannot run.
class ScriptError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

// One word of a script line; `quoted` tells "cancel" (a text) from cancel.
struct ScriptWord {
  std::string text;
  bool quoted = false;
  bool operator==(const ScriptWord&) const = default;
};

// Splits a line into words: blanks separate, double quotes keep blanks and
// take the escapes \" \\ \n \r \t \xHH. Throws ScriptError.
std::vector<ScriptWord> splitScriptLine(std::string_view line);
// A number of a script: decimal, optionally signed and with a fraction, or
// &H hex of up to 8 digits (read as a 32-bit value, so &HFFFFFFFF is -1).
std::optional<double> parseScriptNumber(std::string_view text);

class ScriptDriver {
public:
  // The transcript goes to `out`, script errors and program faults to `err`.
  ScriptDriver(std::ostream& out, std::ostream& err);
  ~ScriptDriver();
  ScriptDriver(const ScriptDriver&) = delete;
  ScriptDriver& operator=(const ScriptDriver&) = delete;

  // The program folder, as a first `folder DIR` line would set it; false,
  // with the reason on `err`, when DIR is no directory.
  bool setFolder(const std::string& folder);
  // Runs every line. Returns 0 when all ran, 2 at the first script error
  // (reported as "line N: reason"), 1 when all ran but the program faulted
  // (a handler threw).
  int run(std::istream& script);

  // For tests that look further than the transcript.
  HeadlessPlatform& platform();
  // Null before `start`.
  Module1* module();

private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

} // namespace qb
