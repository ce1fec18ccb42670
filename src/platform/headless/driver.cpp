// The script driver: runs a script line by line, hands each line to its
// command, and holds the argument helpers the commands share.

#include "platform/headless/driver.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <istream>
#include <limits>
#include <map>
#include <ostream>
#include <random>
#include <system_error>

#include "platform/headless/driver_impl.h"
#include "platform/values.h"

namespace qb {

namespace {

namespace fs = std::filesystem;

} // namespace

ScriptDriver::Impl::TemporaryFolder::~TemporaryFolder() {
  // The folder is removed only when make() created one.
  if (path_.empty()) return;
  std::error_code ec;
  // With the error_code overload a failed removal is ignored, and the destructor does not throw.
  fs::remove_all(path_, ec);
}

const std::string& ScriptDriver::Impl::TemporaryFolder::make() {
  // The folder is made once; every later call returns the same path.
  if (!path_.empty()) return path_;
  std::error_code ec;
  fs::path parent = fs::temp_directory_path(ec);
  // When no temp directory can be found, the folder is made in the current directory.
  if (ec) parent = fs::current_path();
  // A new folder of a random name: create_directory fails on one that is there.
  std::random_device device;
  std::mt19937_64 random(device());
  for (int attempt = 0; attempt < 100; ++attempt) {
    // Each try uses a random number below 1000000000; after 100 taken names the script fails with
    // a ScriptError.
    const fs::path folder = parent / ("quillbay-headless-" + std::to_string(random() % 1000000000));
    if (fs::create_directory(folder, ec)) {
      path_ = folder.string();
      return path_;
    }
  }
  throw ScriptError("cannot make a temporary program folder");
}

// ---- running lines

int ScriptDriver::Impl::run(std::istream& script) {
  std::string text;
  int number = 0;
  while (std::getline(script, text)) {
    ++number;
    // The carriage return of a CRLF line end is stripped.
    if (!text.empty() && text.back() == '\r') text.pop_back();
    const auto first = text.find_first_not_of(" \t");
    // Blank lines and # lines are skipped but still counted, so the numbers in error messages
    // match the script file.
    if (first == std::string::npos || text[first] == '#') continue;
    currentLine = number;
    try {
      execute(splitScriptLine(text));
    } catch (const ScriptError& e) {
      // A script error stops the run with status 2.
      return fail(number, e.what());
    } catch (const std::exception& e) {
      // Any other exception is a program fault: it is counted and reported, and the script goes on
      // to finish with status 1.
      fault(e.what());
    }
    // An error from a deferred atyield command stops the script here, reported with the atyield
    // line's number.
    if (deferredError) return fail(deferredError->first, deferredError->second);
    noteEnd();
  }
  transcript.flush();
  return faults > 0 ? 1 : 0;
}

int ScriptDriver::Impl::fail(int line, const std::string& reason) {
  // The end is recorded before the transcript is flushed, so a failing script still shows it.
  noteEnd();
  transcript.flush();
  err << "line " << line << ": " << reason << '\n';
  return 2;
}

void ScriptDriver::Impl::fault(const std::string& message) {
  ++faults;
  err << "line " << currentLine << ": fault: " << message << '\n';
}

// `end` follows the event in which the program ended, after its last window went.
void ScriptDriver::Impl::noteEnd() {
  if (module && (module->ended || host.quitRequested())) host.recordEnd();
}

bool ScriptDriver::Impl::ended() const {
  return module && (module->ended || host.quitRequested());
}

void ScriptDriver::Impl::execute(const std::vector<ScriptWord>& words) {
  // The command table is built once; a quoted first word is never a command, so "file" in quotes
  // goes to handlerCommand.
  static const std::map<std::string, Command, std::less<>> commands = {
      {"folder", &Impl::folderCommand},
      {"screen", &Impl::screenCommand},
      {"monitor", &Impl::monitorCommand},
      {"unplug", &Impl::unplugCommand},
      {"drive", &Impl::driveCommand},
      {"drivelate", &Impl::driveLateCommand},
      {"undrive", &Impl::undriveCommand},
      {"refuse", &Impl::refuseCommand},
      {"env", &Impl::envCommand},
      {"unenv", &Impl::unenvCommand},
      {"clock", &Impl::clockCommand},
      {"family", &Impl::familyCommand},
      {"previnstance", &Impl::previnstanceCommand},
      {"lasterror", &Impl::lastErrorCommand},
      {"file", &Impl::fileCommand},
      {"mkdir", &Impl::mkdirCommand},
      {"lnk", &Impl::lnkCommand},
      {"readonly", &Impl::readonlyCommand},
      {"changed", &Impl::changedCommand},
      {"driveschanged", &Impl::drivesChangedCommand},
      {"answer", &Impl::answerCommand},
      {"start", &Impl::startCommand},
      {"close", &Impl::closeCommand},
      {"call", &Impl::callCommand},
      {"drop", &Impl::dropCommand},
      {"droptext", &Impl::dropTextCommand},
      {"drag", &Impl::dragCommand},
      {"atyield", &Impl::atYieldCommand},
      {"get", &Impl::getCommand},
      {"set", &Impl::setCommand},
      {"ini", &Impl::iniCommand},
      {"cat", &Impl::catCommand},
      {"trace", &Impl::traceCommand},
  };
  if (auto it = commands.find(words.front().text); it != commands.end() && !words.front().quoted)
    (this->*(it->second))(words);
  else
    handlerCommand(words);
}

// Commands queued by atyield run inside the program's yield; their errors
// end the script once the program returns to the driver.
void ScriptDriver::Impl::runDeferred(const std::vector<ScriptWord>& words, int line) {
  // Once a deferred error is held, later deferred commands are skipped.
  if (deferredError) return;
  const int outer = currentLine;
  // The line is switched so that a fault names the atyield line, and the outer line is restored
  // afterwards.
  currentLine = line;
  try {
    execute(words);
  } catch (const ScriptError& e) {
    // The ScriptError is not thrown into the program's yield; it waits until run checks
    // deferredError.
    deferredError.emplace(line, e.what());
  } catch (const std::exception& e) {
    fault(e.what());
  }
  currentLine = outer;
}

// ---- argument helpers

std::optional<bool> ScriptDriver::Impl::parseFlag(std::string_view text) {
  // The words are matched case-insensitively, and any non-zero number counts as true: "-1" is
  // true, "0" and "&H0" are false.
  if (equalsIgnoreCase(text, "True")) return true;
  if (equalsIgnoreCase(text, "False")) return false;
  if (auto n = parseScriptNumber(text)) return *n != 0;
  return std::nullopt;
}

void ScriptDriver::Impl::arity(const std::vector<ScriptWord>& words, std::size_t least, std::size_t most,
                               const char* usage) {
  // The command word is not counted, so "answer input hi" gives 2.
  const std::size_t given = words.size() - 1;
  if (given < least || given > most) throw ScriptError(words.front().text + " takes " + usage);
}

double ScriptDriver::Impl::numberOf(const ScriptWord& word) {
  if (auto n = parseScriptNumber(word.text)) return *n;
  throw ScriptError(word.text + " is not a number");
}

int ScriptDriver::Impl::wholeOf(const ScriptWord& word) {
  const double n = numberOf(word);
  // Fractions such as 2.5 and values outside int such as 3000000000 are rejected, while &HFFFFFFFF
  // reads as -1 and passes.
  if (n != std::floor(n) || n < std::numeric_limits<int>::min() || n > std::numeric_limits<int>::max())
    throw ScriptError(word.text + " is not a whole number");
  return static_cast<int>(n);
}

bool ScriptDriver::Impl::flagOf(const ScriptWord& word) {
  if (auto flag = parseFlag(word.text)) return *flag;
  throw ScriptError(word.text + " is not True, False or a number");
}

char ScriptDriver::Impl::driveLetterOf(const ScriptWord& word) {
  const std::string& text = word.text;
  // Only one letter is accepted, so "C:" is rejected; the letter comes back lower-case.
  if (text.size() != 1 || !std::isalpha(static_cast<unsigned char>(text[0])))
    throw ScriptError(text + " is not a drive letter");
  return toLowerAscii(text)[0];
}

void ScriptDriver::Impl::beforeStart(const std::vector<ScriptWord>& words) const {
  if (module) throw ScriptError(words.front().text + " must come before start");
}

void ScriptDriver::Impl::requireRunning() const {
  if (!module) throw ScriptError("the program has not started");
  if (ended()) throw ScriptError("the program has ended");
}

void ScriptDriver::Impl::requireStarted() const {
  if (!module) throw ScriptError("the program has not started");
}

// The program folder, made on first use when the script named none.
const std::string& ScriptDriver::Impl::folder() {
  // The temporary folder is made only when the host has no program folder yet.
  if (host.programFolder().empty()) host.setProgramFolder(defaultFolder.make());
  folderUsed = true;
  return host.programFolder();
}

std::string ScriptDriver::Impl::pathOf(const ScriptWord& word) {
  // The program folder must exist before a relative path is resolved against it.
  folder();
  return host.resolve(word.text);
}

ScriptDriver::ScriptDriver(std::ostream& out, std::ostream& err) : impl_(std::make_unique<Impl>(out, err)) {}

ScriptDriver::~ScriptDriver() {
  // The forms go with the module; the platform must stop watching them first.
  impl_->host.detach();
  impl_->module.reset();
}

bool ScriptDriver::setFolder(const std::string& folder) {
  try {
    impl_->setFolder(folder);
    return true;
  } catch (const ScriptError& e) {
    // The message is prefixed "--folder: ", matching the command-line option.
    impl_->err << "--folder: " << e.what() << '\n';
    return false;
  }
}

int ScriptDriver::run(std::istream& script) {
  return impl_->run(script);
}

HeadlessPlatform& ScriptDriver::platform() {
  return impl_->host;
}

Module1* ScriptDriver::module() {
  return impl_->module.get();
}

} // namespace qb
