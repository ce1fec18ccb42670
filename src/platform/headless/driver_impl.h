#pragma once
// The script driver's state and commands, one struct whose member functions
// live in the driver_*.cpp files: lines and arguments, lexer, set-up,
// answers, running and looking.

#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/forms.h"
#include "platform/headless/driver.h"
#include "platform/headless/headless_platform.h"
#include "platform/headless/headless_watcher.h"
#include "platform/headless/transcript.h"
#include "settings/module1.h"

namespace qb {

struct ScriptDriver::Impl {
  Impl(std::ostream& out, std::ostream& errors) : err(errors), transcript(out), host(transcript) {}

  // The program folder when the script names none; removed at the end.
  class TemporaryFolder {
  public:
    TemporaryFolder() = default;
    ~TemporaryFolder();
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;

    const std::string& make();

  private:
    std::string path_;
  };

  // One part of a dotted expression: "buttonObj(3)" or "Caption".
  struct NamePart {
    std::string name;
    std::optional<int> index;
  };

  // What `get` and `set` name.
  struct Target {
    enum class Kind { Variable, Screen, Form, FormScreen, Control } kind = Kind::Variable;
    std::string name; // variable or property name
    int index = -1;   // variable index, or the i of List(i)
    Form* form = nullptr;
    Control* control = nullptr;
    std::optional<Property> property; // a control's property; none for ListCount and List(i)
  };

  // A drop or drag target, or a drag source: [FORM.]NAME[(I)], where NAME
  // "Form" is the form itself.
  struct EventTarget {
    Form* form = nullptr;
    Control* control = nullptr;
    std::string handlerBase; // "Form", "buttonObj"
    int index = -1;
  };

  using Command = void (Impl::*)(const std::vector<ScriptWord>&);

  std::ostream& err;
  TemporaryFolder defaultFolder; // outlives the platform, whose TEMP lies inside it
  Transcript transcript;
  HeadlessPlatform host;
  std::unique_ptr<Module1> module;
  HeadlessFileWatcher watcher;
  HeadlessDriveWatcher driveWatcher;
  bool folderUsed = false;
  int currentLine = 0;
  int faults = 0;
  std::optional<std::pair<int, std::string>> deferredError;

  // ---- running lines (driver.cpp)

  int run(std::istream& script);
  int fail(int line, const std::string& reason);
  void fault(const std::string& message);
  void noteEnd();
  bool ended() const;
  void execute(const std::vector<ScriptWord>& words);
  void runDeferred(const std::vector<ScriptWord>& words, int line);

  // ---- argument helpers (driver.cpp)

  static void arity(const std::vector<ScriptWord>& words, std::size_t least, std::size_t most,
                    const char* usage);
  static double numberOf(const ScriptWord& word);
  static int wholeOf(const ScriptWord& word);
  static bool flagOf(const ScriptWord& word);
  static char driveLetterOf(const ScriptWord& word);
  void beforeStart(const std::vector<ScriptWord>& words) const;
  void requireRunning() const;
  void requireStarted() const;
  const std::string& folder();
  std::string pathOf(const ScriptWord& word);
  static std::optional<bool> parseFlag(std::string_view text);

  // ---- dotted names (driver_lexer.cpp)

  static NamePart parseNamePart(std::string_view text);
  static std::vector<NamePart> splitExpression(std::string_view text);

  // ---- set-up (driver_setup.cpp)

  void setFolder(const std::string& dir);
  void folderCommand(const std::vector<ScriptWord>& words);
  void screenCommand(const std::vector<ScriptWord>& words);
  void monitorCommand(const std::vector<ScriptWord>& words);
  void unplugCommand(const std::vector<ScriptWord>& words);
  void driveCommand(const std::vector<ScriptWord>& words);
  void driveLateCommand(const std::vector<ScriptWord>& words);
  void undriveCommand(const std::vector<ScriptWord>& words);
  void refuseCommand(const std::vector<ScriptWord>& words);
  void envCommand(const std::vector<ScriptWord>& words);
  void unenvCommand(const std::vector<ScriptWord>& words);
  void clockCommand(const std::vector<ScriptWord>& words);
  void familyCommand(const std::vector<ScriptWord>& words);
  void previnstanceCommand(const std::vector<ScriptWord>& words);
  void lastErrorCommand(const std::vector<ScriptWord>& words);
  void fileCommand(const std::vector<ScriptWord>& words);
  static void writeFile(const std::string& path, const std::string& bytes);
  void mkdirCommand(const std::vector<ScriptWord>& words);
  void lnkCommand(const std::vector<ScriptWord>& words);
  void readonlyCommand(const std::vector<ScriptWord>& words);
  void changedCommand(const std::vector<ScriptWord>& words);
  void drivesChangedCommand(const std::vector<ScriptWord>& words);

  // ---- answers (driver_answers.cpp)

  void answerCommand(const std::vector<ScriptWord>& words);

  // ---- running (driver_running.cpp)

  void startCommand(const std::vector<ScriptWord>& words);
  void closeCommand(const std::vector<ScriptWord>& words);
  void callCommand(const std::vector<ScriptWord>& words);
  EventTarget eventTarget(const std::string& text);
  void raisePair(const EventTarget& target, const std::string& text, const char* first, const char* second,
                 const EventArgs& args);
  void dropCommand(const std::vector<ScriptWord>& words);
  void dropTextCommand(const std::vector<ScriptWord>& words);
  void oleDrop(const EventTarget& target, const std::string& text, DropData& data);
  void dragCommand(const std::vector<ScriptWord>& words);
  void atYieldCommand(const std::vector<ScriptWord>& words);
  void handlerCommand(const std::vector<ScriptWord>& words);

  // ---- looking (driver_looking.cpp)

  static Variant convertLike(const Variant& like, const ScriptWord& word);
  Target resolveTarget(const std::string& text);
  Variant valueOf(const Target& target);
  void getCommand(const std::vector<ScriptWord>& words);
  void setCommand(const std::vector<ScriptWord>& words);
  static void setFormProperty(Form& form, const std::string& property, const Variant& value);
  void iniCommand(const std::vector<ScriptWord>& words);
  void catCommand(const std::vector<ScriptWord>& words);
  void traceCommand(const std::vector<ScriptWord>& words);
};

} // namespace qb
