#include "platform/headless/driver.h"

#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <istream>
#include <iterator>
#include <limits>
#include <map>
#include <ostream>
#include <sstream>
#include <system_error>

#include "bar/form1.h"
#include "platform/headless/headless_platform.h"
#include "platform/headless/transcript.h"
#include "platform/profile.h"
#include "platform/shortcut.h"
#include "platform/values.h"
#include "settings/module1.h"

namespace qb {

namespace {

namespace fs = std::filesystem;

// What `ini` reads with, as the program's profile calls do.
constexpr std::size_t kIniBuffer = 512;
// What an OLE drop proposes: copy.
constexpr int kDropEffectCopy = 1;

bool isBlank(char c) {
  return c == ' ' || c == '\t';
}

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The program folder when the script names none; removed at the end.
class TemporaryFolder {
public:
  TemporaryFolder() = default;
  ~TemporaryFolder() {
    if (path_.empty()) return;
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  TemporaryFolder(const TemporaryFolder&) = delete;
  TemporaryFolder& operator=(const TemporaryFolder&) = delete;

  const std::string& make() {
    if (!path_.empty()) return path_;
    std::error_code ec;
    std::string pattern = (fs::temp_directory_path(ec) / "quillbay-headless-XXXXXX").string();
    if (ec) pattern = "/tmp/quillbay-headless-XXXXXX";
    if (!::mkdtemp(pattern.data())) throw ScriptError("cannot make a temporary program folder");
    path_ = pattern;
    return path_;
  }

private:
  std::string path_;
};

// One part of a dotted expression: "buttonObj(3)" or "Caption".
struct NamePart {
  std::string name;
  std::optional<int> index;
};

NamePart parseNamePart(std::string_view text) {
  NamePart part;
  const auto open = text.find('(');
  if (open == std::string_view::npos) {
    part.name = std::string(text);
  } else {
    if (text.back() != ')') throw ScriptError("bad name " + std::string(text));
    part.name = std::string(text.substr(0, open));
    const auto inside = text.substr(open + 1, text.size() - open - 2);
    int index = 0;
    const auto [end, error] = std::from_chars(inside.data(), inside.data() + inside.size(), index);
    if (error != std::errc() || end != inside.data() + inside.size())
      throw ScriptError("bad index in " + std::string(text));
    part.index = index;
  }
  if (part.name.empty()) throw ScriptError("bad name " + std::string(text));
  return part;
}

std::vector<NamePart> splitExpression(std::string_view text) {
  std::vector<NamePart> parts;
  std::size_t start = 0;
  int depth = 0;
  for (std::size_t i = 0; i <= text.size(); ++i) {
    if (i < text.size() && text[i] == '(') ++depth;
    if (i < text.size() && text[i] == ')') --depth;
    if (i == text.size() || (text[i] == '.' && depth == 0)) {
      parts.push_back(parseNamePart(text.substr(start, i - start)));
      start = i + 1;
    }
  }
  return parts;
}

std::optional<bool> parseFlag(std::string_view text) {
  if (equalsIgnoreCase(text, "True")) return true;
  if (equalsIgnoreCase(text, "False")) return false;
  if (auto n = parseScriptNumber(text)) return *n != 0;
  return std::nullopt;
}

// A word as a value of the same kind as `like`, as the program's code would assign it.
Variant convertLike(const Variant& like, const ScriptWord& word) {
  if (std::holds_alternative<std::string>(like)) return word.text;
  if (std::holds_alternative<bool>(like)) {
    if (auto flag = parseFlag(word.text)) return *flag;
    throw ScriptError(word.text + " is not True, False or a number");
  }
  if (auto n = parseScriptNumber(word.text)) return *n;
  if (equalsIgnoreCase(word.text, "True")) return -1.0;
  if (equalsIgnoreCase(word.text, "False")) return 0.0;
  throw ScriptError(word.text + " is not a number");
}

const std::map<std::string, Session::PrivilegeStep, std::less<>>& privilegeSteps() {
  static const std::map<std::string, Session::PrivilegeStep, std::less<>> steps = {
      {"GetCurrentProcess", Session::PrivilegeStep::GetCurrentProcess},
      {"OpenProcessToken", Session::PrivilegeStep::OpenProcessToken},
      {"LookupPrivilegeValue", Session::PrivilegeStep::LookupPrivilegeValue},
      {"AdjustTokenPrivileges", Session::PrivilegeStep::AdjustTokenPrivileges},
  };
  return steps;
}

std::string shapeUsage(const Handler& handler) {
  std::string usage = handler.indexed ? "Index" : "";
  auto add = [&](const char* words) {
    if (!usage.empty()) usage += ' ';
    usage += words;
  };
  switch (handler.shape) {
  case HandlerShape::None:
    break;
  case HandlerShape::Index:
    if (!handler.indexed) add("Index");
    break;
  case HandlerShape::Mouse:
    add("Button Shift X Y");
    break;
  case HandlerShape::OleDrag:
    add("Effect Button Shift X Y [PATH...]");
    break;
  case HandlerShape::Drag:
    add("Source X Y");
    break;
  case HandlerShape::DragOver:
    add("Source X Y State");
    break;
  }
  return usage.empty() ? "no arguments" : usage;
}

} // namespace

// ---------------------------------------------------------------- lexer

std::vector<ScriptWord> splitScriptLine(std::string_view line) {
  std::vector<ScriptWord> words;
  std::size_t i = 0;
  const std::size_t n = line.size();
  for (;;) {
    while (i < n && isBlank(line[i])) ++i;
    if (i == n) break;
    ScriptWord word;
    if (line[i] != '"') {
      while (i < n && !isBlank(line[i])) word.text += line[i++];
      words.push_back(std::move(word));
      continue;
    }
    word.quoted = true;
    ++i;
    for (;;) {
      if (i == n) throw ScriptError("unterminated quote");
      const char c = line[i++];
      if (c == '"') break;
      if (c != '\\') {
        word.text += c;
        continue;
      }
      if (i == n) throw ScriptError("unterminated quote");
      const char escape = line[i++];
      switch (escape) {
      case '"':
      case '\\':
        word.text += escape;
        break;
      case 'n':
        word.text += '\n';
        break;
      case 'r':
        word.text += '\r';
        break;
      case 't':
        word.text += '\t';
        break;
      case 'x': {
        const int high = i < n ? hexDigit(line[i]) : -1;
        const int low = i + 1 < n ? hexDigit(line[i + 1]) : -1;
        if (high < 0 || low < 0) throw ScriptError("\\x needs two hex digits");
        word.text += static_cast<char>(high * 16 + low);
        i += 2;
        break;
      }
      default:
        throw ScriptError(std::string("unknown escape \\") + escape);
      }
    }
    if (i < n && !isBlank(line[i])) throw ScriptError("a blank must follow a closing quote");
    words.push_back(std::move(word));
  }
  return words;
}

std::optional<double> parseScriptNumber(std::string_view text) {
  if (text.size() > 2 && text[0] == '&' && (text[1] == 'H' || text[1] == 'h')) {
    const auto digits = text.substr(2);
    if (digits.size() > 8) return std::nullopt;
    std::uint32_t value = 0;
    for (const char c : digits) {
      const int digit = hexDigit(c);
      if (digit < 0) return std::nullopt;
      value = value * 16 + static_cast<std::uint32_t>(digit);
    }
    return static_cast<double>(static_cast<std::int32_t>(value));
  }
  std::string_view rest = text;
  if (!rest.empty() && rest.front() == '+') rest.remove_prefix(1);
  // Only digits, one point and a leading '-': from_chars alone would take "inf" and "1e5".
  std::size_t digits = 0, points = 0;
  for (std::size_t i = 0; i < rest.size(); ++i) {
    const char c = rest[i];
    if (c >= '0' && c <= '9')
      ++digits;
    else if (c == '.')
      ++points;
    else if (!(c == '-' && i == 0 && rest.data() == text.data()))
      return std::nullopt;
  }
  if (digits == 0 || points > 1) return std::nullopt;
  double value = 0;
  const auto [end, error] = std::from_chars(rest.data(), rest.data() + rest.size(), value);
  if (error != std::errc() || end != rest.data() + rest.size()) return std::nullopt;
  return value;
}

// ---------------------------------------------------------------- driver

struct ScriptDriver::Impl {
  Impl(std::ostream& out, std::ostream& errors) : err(errors), transcript(out), host(transcript) {}

  // What `get` and `set` name.
  struct Target {
    enum class Kind { Variable, Screen, Form, Control } kind = Kind::Variable;
    std::string name; // variable or property name
    int index = -1;   // variable index, or the i of List(i)
    Form* form = nullptr;
    Control* control = nullptr;
    std::optional<Property> property; // a control's property; none for ListCount and List(i)
  };

  using Command = void (Impl::*)(const std::vector<ScriptWord>&);

  std::ostream& err;
  TemporaryFolder defaultFolder; // outlives the platform, whose TEMP lies inside it
  Transcript transcript;
  HeadlessPlatform host;
  std::unique_ptr<Module1> module;
  bool folderUsed = false;
  int currentLine = 0;
  int faults = 0;
  std::optional<std::pair<int, std::string>> deferredError;

  // ---- running lines

  int run(std::istream& script) {
    std::string text;
    int number = 0;
    while (std::getline(script, text)) {
      ++number;
      if (!text.empty() && text.back() == '\r') text.pop_back();
      const auto first = text.find_first_not_of(" \t");
      if (first == std::string::npos || text[first] == '#') continue;
      currentLine = number;
      try {
        execute(splitScriptLine(text));
      } catch (const ScriptError& e) {
        return fail(number, e.what());
      } catch (const std::exception& e) {
        fault(e.what());
      }
      if (deferredError) return fail(deferredError->first, deferredError->second);
      noteEnd();
    }
    transcript.flush();
    return faults > 0 ? 1 : 0;
  }

  int fail(int line, const std::string& reason) {
    noteEnd();
    transcript.flush();
    err << "line " << line << ": " << reason << '\n';
    return 2;
  }

  void fault(const std::string& message) {
    ++faults;
    err << "line " << currentLine << ": fault: " << message << '\n';
  }

  // `end` follows the event in which the program ended, after its last window went.
  void noteEnd() {
    if (module && (module->ended || host.quitRequested())) host.recordEnd();
  }

  bool ended() const { return module && (module->ended || host.quitRequested()); }

  void execute(const std::vector<ScriptWord>& words) {
    static const std::map<std::string, Command, std::less<>> commands = {
        {"folder", &Impl::folderCommand},
        {"screen", &Impl::screenCommand},
        {"drive", &Impl::driveCommand},
        {"drivelate", &Impl::driveLateCommand},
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
  void runDeferred(const std::vector<ScriptWord>& words, int line) {
    if (deferredError) return;
    const int outer = currentLine;
    currentLine = line;
    try {
      execute(words);
    } catch (const ScriptError& e) {
      deferredError.emplace(line, e.what());
    } catch (const std::exception& e) {
      fault(e.what());
    }
    currentLine = outer;
  }

  // ---- argument helpers

  static void arity(const std::vector<ScriptWord>& words, std::size_t least, std::size_t most,
                    const char* usage) {
    const std::size_t given = words.size() - 1;
    if (given < least || given > most) throw ScriptError(words.front().text + " takes " + usage);
  }

  static double numberOf(const ScriptWord& word) {
    if (auto n = parseScriptNumber(word.text)) return *n;
    throw ScriptError(word.text + " is not a number");
  }

  static int wholeOf(const ScriptWord& word) {
    const double n = numberOf(word);
    if (n != std::floor(n) || n < std::numeric_limits<int>::min() || n > std::numeric_limits<int>::max())
      throw ScriptError(word.text + " is not a whole number");
    return static_cast<int>(n);
  }

  static bool flagOf(const ScriptWord& word) {
    if (auto flag = parseFlag(word.text)) return *flag;
    throw ScriptError(word.text + " is not True, False or a number");
  }

  static char driveLetterOf(const ScriptWord& word) {
    const std::string& text = word.text;
    if (text.size() != 1 || !std::isalpha(static_cast<unsigned char>(text[0])))
      throw ScriptError(text + " is not a drive letter");
    return toLowerAscii(text)[0];
  }

  void beforeStart(const std::vector<ScriptWord>& words) const {
    if (module) throw ScriptError(words.front().text + " must come before start");
  }

  void requireRunning() const {
    if (!module) throw ScriptError("the program has not started");
    if (ended()) throw ScriptError("the program has ended");
  }

  void requireStarted() const {
    if (!module) throw ScriptError("the program has not started");
  }

  // The program folder, made on first use when the script named none.
  const std::string& folder() {
    if (host.programFolder().empty()) host.setProgramFolder(defaultFolder.make());
    folderUsed = true;
    return host.programFolder();
  }

  std::string pathOf(const ScriptWord& word) {
    folder();
    return host.resolve(word.text);
  }

  // ---- set-up

  void setFolder(const std::string& dir) {
    if (module) throw ScriptError("folder must come before start");
    if (folderUsed) throw ScriptError("folder must come before any command that uses the program folder");
    std::error_code ec;
    if (!fs::is_directory(dir, ec)) throw ScriptError(dir + " is not a directory");
    std::string absolute = fs::absolute(dir, ec).lexically_normal().string();
    while (absolute.size() > 1 && absolute.back() == '/') absolute.pop_back();
    host.setProgramFolder(absolute);
  }

  void folderCommand(const std::vector<ScriptWord>& words) {
    arity(words, 1, 1, "DIR");
    setFolder(words[1].text);
  }

  void screenCommand(const std::vector<ScriptWord>& words) {
    arity(words, 2, 2, "WIDTH HEIGHT");
    beforeStart(words);
    host.setScreen(numberOf(words[1]), numberOf(words[2]));
  }

  void driveCommand(const std::vector<ScriptWord>& words) {
    arity(words, 2, 3, "LETTER TYPE [BYTES]");
    beforeStart(words);
    std::uint64_t bytes = 0;
    if (words.size() > 3) {
      const std::string& text = words[3].text;
      const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), bytes);
      if (error != std::errc() || end != text.data() + text.size())
        throw ScriptError(text + " is not a byte count");
    }
    host.addDrive(driveLetterOf(words[1]), wholeOf(words[2]), bytes);
  }

  void driveLateCommand(const std::vector<ScriptWord>& words) {
    arity(words, 2, 2, "LETTER QUERIES");
    beforeStart(words);
    host.setDriveLate(driveLetterOf(words[1]), wholeOf(words[2]));
  }

  void envCommand(const std::vector<ScriptWord>& words) {
    arity(words, 2, 2, "NAME VALUE");
    beforeStart(words);
    host.setEnvironment(words[1].text, words[2].text);
  }

  void unenvCommand(const std::vector<ScriptWord>& words) {
    arity(words, 1, 1, "NAME");
    beforeStart(words);
    host.unsetEnvironment(words[1].text);
  }

  void clockCommand(const std::vector<ScriptWord>& words) {
    arity(words, 2, 2, "YYYY-MM-DD HH:MM:SS");
    DateTime t;
    char dash1 = 0, dash2 = 0, colon1 = 0, colon2 = 0;
    std::istringstream date(words[1].text + " " + words[2].text);
    date >> t.year >> dash1 >> t.month >> dash2 >> t.day >> t.hour >> colon1 >> t.minute >> colon2 >>
        t.second;
    using namespace std::chrono;
    const year_month_day valid{year{t.year}, month{static_cast<unsigned>(t.month)},
                               day{static_cast<unsigned>(t.day)}};
    if (!date || !(date >> std::ws).eof() || dash1 != '-' || dash2 != '-' || colon1 != ':' || colon2 != ':' ||
        !valid.ok() || t.hour < 0 || t.hour > 23 || t.minute < 0 || t.minute > 59 || t.second < 0 ||
        t.second > 59)
      throw ScriptError("clock takes YYYY-MM-DD HH:MM:SS");
    host.setClock(t);
  }

  void familyCommand(const std::vector<ScriptWord>& words) {
    arity(words, 1, 1, "nt or 95");
    beforeStart(words);
    if (words[1].text != "nt" && words[1].text != "95") throw ScriptError("family takes nt or 95");
    host.setFamilyNT(words[1].text == "nt");
  }

  void previnstanceCommand(const std::vector<ScriptWord>& words) {
    arity(words, 0, 0, "no arguments");
    beforeStart(words);
    host.setPreviousInstance(true);
  }

  void lastErrorCommand(const std::vector<ScriptWord>& words) {
    arity(words, 2, 2, "STEP CODE");
    beforeStart(words);
    auto it = privilegeSteps().find(words[1].text);
    if (it == privilegeSteps().end()) throw ScriptError("no privilege step " + words[1].text);
    host.setLastError(it->second, static_cast<std::uint32_t>(static_cast<std::int64_t>(wholeOf(words[2]))));
  }

  void fileCommand(const std::vector<ScriptWord>& words) {
    arity(words, 1, 2, "PATH [TEXT]");
    const std::string path = pathOf(words[1]);
    writeFile(path, words.size() > 2 ? words[2].text : std::string());
  }

  // Missing folders on the way are made, so that a script can lay out a tree in one line.
  static void writeFile(const std::string& path, const std::string& bytes) {
    std::error_code ec;
    fs::create_directories(fs::path(path).parent_path(), ec);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
    out.close();
    if (!out) throw ScriptError("cannot write " + path);
  }

  void mkdirCommand(const std::vector<ScriptWord>& words) {
    arity(words, 1, 1, "PATH");
    const std::string path = pathOf(words[1]);
    std::error_code ec;
    fs::create_directories(path, ec);
    if (ec || !fs::is_directory(path, ec)) throw ScriptError("cannot make the folder " + path);
  }

  void lnkCommand(const std::vector<ScriptWord>& words) {
    arity(words, 2, 4, "PATH TARGET [WORKDIR [ARGS]]");
    const std::string path = pathOf(words[1]);
    const std::string target = pathOf(words[2]);
    const std::string workingFolder = words.size() > 3 && !words[3].text.empty() ? pathOf(words[3]) : "";
    const std::string arguments = words.size() > 4 ? words[4].text : "";
    writeFile(path, makeShellLink(target, workingFolder, arguments));
  }

  void readonlyCommand(const std::vector<ScriptWord>& words) {
    arity(words, 1, 1, "PATH");
    const std::string path = pathOf(words[1]);
    std::error_code ec;
    fs::permissions(path, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove, ec);
    if (ec) throw ScriptError("cannot make " + path + " read-only: " + ec.message());
  }

  // ---- answers

  void answerCommand(const std::vector<ScriptWord>& words) {
    if (words.size() < 2) throw ScriptError("answer takes a dialog kind and its answer");
    const std::string& kind = words[1].text;
    const bool cancel = words.size() == 3 && words[2].text == "cancel" && !words[2].quoted;
    if (kind == "input") {
      arity(words, 2, 2, "input TEXT or input cancel");
      host.queueInput(cancel ? std::nullopt : std::optional(words[2].text));
    } else if (kind == "msgbox") {
      arity(words, 2, 2, "msgbox ok, yes or no");
      static const std::map<std::string, MessageResult, std::less<>> results = {
          {"ok", MessageResult::Ok}, {"yes", MessageResult::Yes}, {"no", MessageResult::No}};
      auto it = results.find(words[2].text);
      if (it == results.end()) throw ScriptError("answer msgbox takes ok, yes or no");
      host.queueMessage(it->second);
    } else if (kind == "font") {
      if (cancel) {
        host.queueFont(std::nullopt);
        return;
      }
      arity(words, 5, 5, "font NAME SIZE BOLD ITALIC or font cancel");
      host.queueFont(FontChoice{words[2].text, numberOf(words[3]), flagOf(words[4]), flagOf(words[5])});
    } else if (kind == "color") {
      arity(words, 2, 2, "color RGB or color cancel");
      host.queueColor(cancel ? std::nullopt : std::optional(static_cast<std::int32_t>(wholeOf(words[2]))));
    } else if (kind == "file") {
      arity(words, 2, 2, "file PATH or file cancel");
      host.queueFile(cancel ? std::nullopt : std::optional(pathOf(words[2])));
    } else if (kind == "copy") {
      arity(words, 2, 3, "copy CODE [aborted]");
      if (words.size() > 3 && words[3].text != "aborted")
        throw ScriptError("answer copy takes CODE [aborted]");
      host.queueCopy(CopyResult{wholeOf(words[2]), words.size() > 3});
    } else {
      throw ScriptError("no dialog " + kind + " (input, msgbox, font, color, file, copy)");
    }
  }

  // ---- running

  void startCommand(const std::vector<ScriptWord>& words) {
    arity(words, 0, 0, "no arguments");
    if (module) throw ScriptError("the program has already started");
    folder();
    module = std::make_unique<Module1>(host.platform());
    host.attach(module->forms);
    module->forms.faultReporter = [this](const std::string& message) { fault(message); };
    module->form1().Load();
  }

  void closeCommand(const std::vector<ScriptWord>& words) {
    arity(words, 0, 0, "no arguments");
    requireRunning();
    module->form1().Unload();
  }

  void callCommand(const std::vector<ScriptWord>& words) {
    if (words.size() < 2) throw ScriptError("call takes ROUTINE [ARGS...]");
    requireRunning();
    const auto& routines = module->routines();
    auto it = routines.find(words[1].text);
    if (it == routines.end()) throw ScriptError("no routine " + words[1].text);
    std::vector<std::string> args;
    for (std::size_t i = 2; i < words.size(); ++i) args.push_back(words[i].text);
    try {
      it->second(args);
    } catch (const std::exception& e) {
      fault(words[1].text + ": " + e.what());
    }
  }

  // A drop or drag target, or a drag source: [FORM.]NAME[(I)], where NAME
  // "Form" is the form itself.
  struct EventTarget {
    Form* form = nullptr;
    Control* control = nullptr;
    std::string handlerBase; // "Form", "buttonObj"
    int index = -1;
  };

  EventTarget eventTarget(const std::string& text) {
    auto parts = splitExpression(text);
    if (parts.size() > 2) throw ScriptError("bad target " + text);
    EventTarget target;
    target.form = &module->form1();
    if (parts.size() == 2) {
      if (parts[0].index) throw ScriptError("bad target " + text);
      target.form = module->forms.find(parts[0].name);
      if (!target.form) throw ScriptError("no form " + parts[0].name);
    }
    const NamePart& last = parts.back();
    if (!target.form->Loaded()) throw ScriptError(target.form->name() + " is not loaded");
    target.handlerBase = last.name;
    target.index = last.index.value_or(-1);
    if (last.name == "Form" && !last.index) return target;
    target.control = target.form->find(last.name, target.index);
    if (!target.control) throw ScriptError(target.form->name() + " has no control " + text);
    return target;
  }

  // Raises TARGET_<first> then TARGET_<second>; the target must have at least one.
  void raisePair(const EventTarget& target, const std::string& text, const char* first, const char* second,
                 const EventArgs& args) {
    const std::string over = target.handlerBase + "_" + first;
    const std::string drop = target.handlerBase + "_" + second;
    if (!target.form->handler(over) && !target.form->handler(drop))
      throw ScriptError(text + " has no " + over + " or " + drop);
    target.form->raise(over, args);
    if (target.form->Loaded() && !ended()) target.form->raise(drop, args);
  }

  void dropCommand(const std::vector<ScriptWord>& words) {
    if (words.size() < 2) throw ScriptError("drop takes TARGET PATH...");
    requireRunning();
    const EventTarget target = eventTarget(words[1].text);
    DropData data;
    data.hasFiles = true;
    for (std::size_t i = 2; i < words.size(); ++i) data.files.push_back(pathOf(words[i]));
    oleDrop(target, words[1].text, data);
  }

  void dropTextCommand(const std::vector<ScriptWord>& words) {
    arity(words, 1, 1, "TARGET");
    requireRunning();
    DropData data;
    oleDrop(eventTarget(words[1].text), words[1].text, data);
  }

  void oleDrop(const EventTarget& target, const std::string& text, DropData& data) {
    EventArgs args;
    args.index = target.index;
    args.effect = kDropEffectCopy;
    args.data = &data;
    raisePair(target, text, "OLEDragOver", "OLEDragDrop", args);
  }

  void dragCommand(const std::vector<ScriptWord>& words) {
    arity(words, 2, 2, "SOURCE TARGET");
    requireRunning();
    const EventTarget source = eventTarget(words[1].text);
    if (!source.control) throw ScriptError("a drag source is a control, not " + words[1].text);
    const EventTarget target = eventTarget(words[2].text);
    EventArgs args;
    args.index = target.index;
    args.source = source.control;
    raisePair(target, words[2].text, "DragOver", "DragDrop", args);
  }

  void atYieldCommand(const std::vector<ScriptWord>& words) {
    if (words.size() < 3) throw ScriptError("atyield takes N COMMAND...");
    const int n = wholeOf(words[1]);
    if (n < 1) throw ScriptError("atyield needs N of 1 or more");
    std::vector<ScriptWord> command(words.begin() + 2, words.end());
    const int line = currentLine;
    host.atYield(n, [this, command = std::move(command), line] { runDeferred(command, line); });
  }

  void handlerCommand(const std::vector<ScriptWord>& words) {
    const std::string& text = words.front().text;
    std::string formName = "Form1";
    std::string name = text;
    if (const auto dot = text.find('.'); dot != std::string::npos) {
      formName = text.substr(0, dot);
      name = text.substr(dot + 1);
    }
    if (name.find('_') == std::string::npos) throw ScriptError("no command " + text);
    requireRunning();
    Form* form = module->forms.find(formName);
    if (!form) throw ScriptError("no form " + formName);
    const Handler* handler = form->handler(name);
    if (!handler) throw ScriptError(formName + " has no handler " + name);
    if (!form->Loaded()) throw ScriptError(formName + " is not loaded");

    std::size_t next = 1;
    auto take = [&]() -> const ScriptWord& {
      if (next >= words.size()) throw ScriptError(text + " takes " + shapeUsage(*handler));
      return words[next++];
    };
    EventArgs args;
    DropData data;
    if (handler->indexed || handler->shape == HandlerShape::Index) {
      args.index = wholeOf(take());
      const std::string controlName = name.substr(0, name.rfind('_'));
      if (!form->find(controlName, args.index))
        throw ScriptError(formName + " has no control " + controlName + "(" + std::to_string(args.index) +
                          ")");
    }
    auto mouse = [&] {
      args.button = wholeOf(take());
      args.shift = wholeOf(take());
      args.x = numberOf(take());
      args.y = numberOf(take());
    };
    switch (handler->shape) {
    case HandlerShape::None:
    case HandlerShape::Index:
      break;
    case HandlerShape::Mouse:
      mouse();
      break;
    case HandlerShape::OleDrag:
      args.effect = wholeOf(take());
      mouse();
      data.hasFiles = next < words.size();
      while (next < words.size()) data.files.push_back(pathOf(words[next++]));
      args.data = &data;
      break;
    case HandlerShape::Drag:
    case HandlerShape::DragOver: {
      const EventTarget source = eventTarget(take().text);
      if (!source.control) throw ScriptError("a drag source is a control");
      args.source = source.control;
      args.x = numberOf(take());
      args.y = numberOf(take());
      if (handler->shape == HandlerShape::DragOver) args.state = wholeOf(take());
      break;
    }
    }
    if (next != words.size()) throw ScriptError(text + " takes " + shapeUsage(*handler));
    form->raise(name, args);
  }

  // ---- looking

  Target resolveTarget(const std::string& text) {
    requireStarted();
    const auto parts = splitExpression(text);
    Target target;
    if (parts.size() == 1) {
      target.name = parts[0].name;
      target.index = parts[0].index.value_or(-1);
      if (!module->getVariable(target.name, target.index)) {
        if (module->isArrayVariable(target.name) && !parts[0].index)
          throw ScriptError(target.name + " is an array: give an index");
        throw ScriptError(parts[0].index ? "no element " + text : "no variable " + text);
      }
      return target;
    }
    if (parts.size() == 2 && parts[0].name == "Screen" && !parts[0].index && !parts[1].index &&
        (parts[1].name == "Width" || parts[1].name == "Height")) {
      target.kind = Target::Kind::Screen;
      target.name = parts[1].name;
      return target;
    }
    if (parts.size() > 3) throw ScriptError("bad expression " + text);
    std::size_t at = 0;
    Form* form = parts[0].index ? nullptr : module->forms.find(parts[0].name);
    if (form) {
      ++at;
    } else if (parts.size() == 3) {
      throw ScriptError("no form " + parts[0].name);
    } else {
      form = &module->form1();
    }
    if (parts.size() - at == 1) {
      const NamePart& property = parts[at];
      static constexpr std::string_view kFormProperties[] = {"Loaded",    "Caption", "Left",    "Top",
                                                             "Width",     "Height",  "Visible", "WindowState",
                                                             "BackColor", "TopMost"};
      for (const auto candidate : kFormProperties) {
        if (equalsIgnoreCase(candidate, property.name) && !property.index) {
          target.kind = Target::Kind::Form;
          target.form = form;
          target.name = std::string(candidate);
          return target;
        }
      }
      // A variable kept by a form ("frmTray.TrayBusy"), if the program has one.
      target.name = text;
      target.index = property.index.value_or(-1);
      if (module->getVariable(target.name, target.index)) return target;
      throw ScriptError(form->name() + " has no property " + property.name);
    }
    const NamePart& controlPart = parts[at];
    const NamePart& property = parts[at + 1];
    Control* control = form->find(controlPart.name, controlPart.index.value_or(-1));
    if (!control)
      throw ScriptError(form->name() + " has no control " + parts[at].name +
                        (controlPart.index ? "(" + std::to_string(*controlPart.index) + ")" : ""));
    target.kind = Target::Kind::Control;
    target.form = form;
    target.control = control;
    target.name = property.name;
    if (control->kind() == ControlKind::DriveListBox && property.name == "ListCount" && !property.index)
      return target;
    if (control->kind() == ControlKind::DriveListBox && property.name == "List" && property.index) {
      target.index = *property.index;
      return target;
    }
    const auto found = propertyFromName(property.name);
    if (!found || property.index || !control->has(*found) || *found == Property::List)
      throw ScriptError(control->path() + " has no property " + property.name);
    target.property = found;
    return target;
  }

  Variant valueOf(const Target& target) {
    switch (target.kind) {
    case Target::Kind::Variable:
      return *module->getVariable(target.name, target.index);
    case Target::Kind::Screen:
      return target.name == "Width" ? module->forms.screenWidth() : module->forms.screenHeight();
    case Target::Kind::Form: {
      const Form& f = *target.form;
      const std::string& p = target.name;
      if (p == "Loaded") return f.Loaded();
      if (p == "Caption") return f.Caption();
      if (p == "Left") return f.Left();
      if (p == "Top") return f.Top();
      if (p == "Width") return f.Width();
      if (p == "Height") return f.Height();
      if (p == "Visible") return f.Visible();
      if (p == "WindowState") return static_cast<double>(f.WindowState());
      if (p == "BackColor") return static_cast<double>(f.BackColor());
      return f.TopMost();
    }
    case Target::Kind::Control:
      break;
    }
    const Control& c = *target.control;
    if (!target.property) {
      if (target.name == "ListCount") return static_cast<double>(c.ListCount());
      const auto& list = c.List();
      return target.index >= 0 && target.index < c.ListCount() ? list[static_cast<std::size_t>(target.index)]
                                                               : std::string();
    }
    return c.get(*target.property);
  }

  void getCommand(const std::vector<ScriptWord>& words) {
    arity(words, 1, 1, "EXPR");
    const Target target = resolveTarget(words[1].text);
    std::string shown;
    if (target.property == Property::Picture) {
      const std::string& source = target.control->Picture().source;
      shown = source.empty() ? "none" : quoteText(source);
    } else {
      shown = formatValue(valueOf(target));
    }
    transcript.line(words[1].text + " = " + shown);
  }

  void setCommand(const std::vector<ScriptWord>& words) {
    arity(words, 2, 2, "EXPR VALUE");
    const Target target = resolveTarget(words[1].text);
    const Variant value = convertLike(valueOf(target), words[2]);
    switch (target.kind) {
    case Target::Kind::Variable:
      if (!module->setVariable(target.name, target.index, value))
        throw ScriptError("cannot set " + words[1].text);
      return;
    case Target::Kind::Screen: {
      const double n = std::get<double>(value);
      if (target.name == "Width")
        host.setScreen(n, module->forms.screenHeight());
      else
        host.setScreen(module->forms.screenWidth(), n);
      return;
    }
    case Target::Kind::Form:
      setFormProperty(*target.form, target.name, value);
      return;
    case Target::Kind::Control:
      if (!target.property || !target.control->set(*target.property, value))
        throw ScriptError("cannot set " + words[1].text);
      return;
    }
  }

  static void setFormProperty(Form& form, const std::string& property, const Variant& value) {
    const auto* text = std::get_if<std::string>(&value);
    const auto* n = std::get_if<double>(&value);
    const auto* flag = std::get_if<bool>(&value);
    if (property == "Loaded") {
      if (*flag)
        form.Load();
      else
        form.Unload();
    } else if (property == "Caption") {
      form.setCaption(*text);
    } else if (property == "Left") {
      form.setLeft(*n);
    } else if (property == "Top") {
      form.setTop(*n);
    } else if (property == "Width") {
      form.setWidth(*n);
    } else if (property == "Height") {
      form.setHeight(*n);
    } else if (property == "Visible") {
      form.setVisible(*flag);
    } else if (property == "WindowState") {
      form.setWindowState(roundToInt16(*n));
    } else if (property == "BackColor") {
      form.setBackColor(roundToInt32(*n));
    } else {
      form.SetTopMost(*flag);
    }
  }

  void iniCommand(const std::vector<ScriptWord>& words) {
    arity(words, 3, 3, "FILE SECTION KEY");
    ProfileStore profile;
    const std::string value = profile.read(pathOf(words[1]), words[2].text, words[3].text, "", kIniBuffer);
    transcript.line("[" + words[2].text + "] " + words[3].text + " = " + quoteText(value));
  }

  void catCommand(const std::vector<ScriptWord>& words) {
    arity(words, 1, 1, "FILE");
    const std::string& name = words[1].text;
    const std::string path = pathOf(words[1]);
    std::error_code ec;
    std::ifstream in(path, std::ios::binary);
    if (!fs::is_regular_file(path, ec) || !in) {
      transcript.line("cat " + name + ": missing");
      return;
    }
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    transcript.line("cat " + name);
    std::size_t start = 0;
    while (start < bytes.size()) {
      const auto lf = bytes.find('\n', start);
      const std::size_t end = lf == std::string::npos ? bytes.size() : lf + 1;
      transcript.line(escapeBytes(std::string_view(bytes).substr(start, end - start), false));
      start = end;
    }
    transcript.line("end of " + name);
  }

  void traceCommand(const std::vector<ScriptWord>& words) {
    arity(words, 2, 2, "on|off KIND");
    if (words[1].text != "on" && words[1].text != "off") throw ScriptError("trace takes on or off");
    const bool on = words[1].text == "on";
    auto& trace = host.trace();
    const std::string& kind = words[2].text;
    if (kind == "sleep") {
      trace.sleep = on;
    } else if (kind == "yield") {
      trace.yield = on;
    } else if (kind == "move") {
      trace.move = on;
    } else if (kind == "all") {
      trace.sleep = trace.yield = trace.move = on;
    } else {
      throw ScriptError("trace KIND is sleep, yield, move or all");
    }
  }
};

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
