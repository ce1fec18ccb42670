#pragma once
// The fixture of the clicks on buttons and the files dropped onto them: a
// program folder holding a program, a document and a folder.

#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "bar_fixture.h"
#include "platform/shortcut.h"
#ifdef _WIN32
#include <windows.h>

#include "platform/win32/files.h"
#endif

namespace qb::testing_support {

// Which hosts a case is for: desktop entries are shortcuts on Linux only.
enum class Hosts { Both, WithDesktopEntries, WithoutDesktopEntries };
inline bool runsHere(Hosts hosts) {
  return hosts == Hosts::Both || (hosts == Hosts::WithDesktopEntries) == isDesktopEntryName("a.desktop");
}

// What the host says of a file that is not there, as a message ends it.
inline std::string missingFileReason() {
#ifdef _WIN32
  return systemMessage(ERROR_FILE_NOT_FOUND) + ".";
#else
  return "No such file or directory.";
#endif
}

class Launch : public BarFixture {
protected:
  // "<edit>" as the program of the folder: a file with its execute bit on
  // Linux, a name ending in ".exe" on Windows.
  static std::string withEdit(const std::string& text) {
    return replaced(text, "<edit>", kHostPathRules == PathRules::Windows ? "tools/edit.exe" : "tools/edit");
  }

  // A program folder holding a program, a document and a folder, and a bar
  // with one button whose stored path is `stored`.
  std::vector<std::string> startWithButton(const std::string& stored,
                                           const std::vector<std::string>& options = {}) {
    std::filesystem::create_directories(pathOf("tools"));
    std::filesystem::create_directories(pathOf("target folder"));
    writeFile(withEdit("<edit>"), "#!/bin/sh\n");
    ::chmod(pathOf(withEdit("<edit>")).c_str(), 0755);
    writeFile("notes.txt", "notes");
    std::vector<std::string> lines{"[Options]"};
    for (const auto& option : options) lines.push_back(option);
    lines.push_back("[Buttons]");
    lines.push_back("Button1=" + stored +
                    "\xFF"
                    "1\xFF\xFF\xFF");
    writeSettings(lines);
    return run("start\n");
  }

  static std::string editName() { return kHostPathRules == PathRules::Windows ? "edit.exe" : "edit"; }

  // The message of a failed start: a click's says what to do about the button.
  static std::string failureMessage(const std::string& button, const std::string& reason, bool dropped) {
    if (dropped) return "Cannot open the dropped files with \"" + button + "\":\n" + reason;
    return "Cannot start \"" + button + "\":\n" + reason +
           "\n\nCheck what the button starts with \"Properties\u2026\" on its menu (right press on the "
           "button), or "
           "remove the button there with \"Delete Button\".";
  }

  std::vector<std::string> click(const std::string& shift = "0") {
    return run("buttonObj_MouseDown 0 1 " + shift + " 0 0\nbuttonObj_MouseUp 0 1 " + shift + " 0 0\n");
  }
};

} // namespace qb::testing_support
