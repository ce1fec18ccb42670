/*
 * Launches the headless bar as a child process with the file-fault library preloaded, and reads
 * back what a settings file means to the user. runBar writes the script behind a folder line,
 * builds the child's environment, sends stdin and stderr to /dev/null and stdout to a transcript
 * file, then waits and reports the exit code. layOutBar writes a three-section bar with shortcut
 * copies, and copyFolder resets a working copy from it. meaningOf reduces a folder's Quillbay.ini
 * to its sections, buttons and home section, so two folders can be compared.
 */
#pragma once
// The headless bar run as a child process under the file-fault library, and
// what the user sees of the settings file it leaves.

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/profile.h"
#include "settings/records.h"
#include "support/temp_folder.h"

extern char** environ;

namespace qb::faults {

namespace fs = std::filesystem;
using test::TempFolder;

// Status runBar reports for a child ended by SIGKILL, since a signal death is folded into 128 plus
// the signal number.
inline constexpr int kKilled = 128 + SIGKILL;

inline std::string readAll(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::stringstream bytes;
  bytes << file.rdbuf();
  return bytes.str();
}

struct BarRun {
  // Stays -1 when the spawn fails, so a caller comparing it with 0 or kKilled sees the failure.
  int status = -1;
  std::string transcript;
};

// Runs quillbay-headless on `script` for the program folder `folder`, with
// the fault library and `settings` (NAME=VALUE) in its environment.
inline BarRun runBar(const TempFolder& work, const std::string& folder, const std::string& script,
                     std::vector<std::string> settings) {
  const std::string scriptFile = work.write("script.qbs", "folder \"" + folder + "\"\n" + script);
  // The fault library takes the folder it acts on from QB_FAULT_DIR.
  settings.push_back("QB_FAULT_DIR=" + folder);
  const std::string output = work.file("transcript.txt");
  std::vector<std::string> environment{std::string("LD_PRELOAD=") + QUILLBAY_FILE_FAULTS};
  // The parent's own LD_PRELOAD and QB_ variables are dropped, so only the fault library and the
  // settings given here reach the child.
  for (char** entry = environ; *entry; ++entry) {
    if (std::string_view(*entry).starts_with("LD_PRELOAD=") || std::string_view(*entry).starts_with("QB_"))
      continue;
    environment.emplace_back(*entry);
  }
  environment.insert(environment.end(), settings.begin(), settings.end());
  std::vector<char*> envp;
  // envp points into the strings of environment, so environment must outlive the spawn.
  for (auto& entry : environment) envp.push_back(entry.data());
  envp.push_back(nullptr);
  std::string program = QUILLBAY_HEADLESS;
  std::vector<char*> argv{program.data(), const_cast<char*>(scriptFile.c_str()), nullptr};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = -1;
  BarRun run;
  // On a failed spawn the run comes back with status -1 and an empty transcript.
  if (::posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0) return run;
  posix_spawn_file_actions_destroy(&actions);
  int status = 0;
  ::waitpid(pid, &status, 0);
  // Example: a child killed by SIGKILL (9) yields 137, which equals kKilled.
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  run.transcript = readAll(output);
  return run;
}

inline void copyFolder(const std::string& from, const std::string& to) {
  fs::remove_all(to);
  fs::copy(from, to, fs::copy_options::recursive);
}

// What the user sees of a settings file: each button (its path) under its
// section's name, the home section's name, and which buttons' shortcut
// copies are missing.
struct Meaning {
  std::vector<std::string> sections;
  std::vector<std::pair<std::string, std::string>> buttons;
  std::string home;
  std::vector<std::string> lostCopies;

  // lostCopies takes no part in equality, so folders that differ only in which copies are missing
  // compare equal.
  bool operator==(const Meaning& other) const {
    return sections == other.sections && buttons == other.buttons && home == other.home;
  }
};

inline std::string describe(const Meaning& meaning) {
  std::string text = "sections";
  for (const std::string& name : meaning.sections) text += " " + name;
  text += "; ";
  for (const auto& [path, section] : meaning.buttons) text += path + " in " + section + "; ";
  return text + "home " + meaning.home;
}

inline Meaning meaningOf(const std::string& folder) {
  const std::string bytes = readAll(folder + "/Quillbay.ini");
  auto key = [&](const std::string& section, const std::string& name, const std::string& fallback,
                 std::size_t buffer) {
    return ProfileStore::readFromBytes(bytes, section, name, fallback, buffer);
  };
  auto sectionName = [&](int n) {
    const std::string fallback = "Section " + std::to_string(n);
    const std::string name = key("Options", "Section" + std::to_string(n) + "Name", fallback, 128);
    // A missing key and an empty name both give the default "Section n".
    return name.empty() ? fallback : name;
  };
  Meaning meaning;
  const int sections = std::stoi(key("Options", "SectionNum", "1", 128));
  for (int n = 1; n <= sections; ++n) meaning.sections.push_back(sectionName(n));
  // Buttons are read in order until the first record that fails to parse or names a section
  // outside 1 to 12, and later records are ignored.
  for (int k = 1; k <= 200; ++k) {
    const auto record = parseButtonRecord(key("Buttons", "Button" + std::to_string(k), "", kRecordBuffer));
    if (!record || record->section < 1 || record->section > 12) break;
    meaning.buttons.emplace_back(record->path, sectionName(record->section));
    if (record->path.ends_with(".lnk") && !fs::exists(folder + "/" + record->path))
      meaning.lostCopies.push_back(record->path);
  }
  meaning.home = sectionName(std::stoi(key("Options", "HomeSection", "1", 128)));
  return meaning;
}

// Three sections of buttons, some of them shortcut copies of the folder.
inline void layOutBar(const TempFolder& folder) {
  std::string ini = "[Options]\r\nSectionNum=3\r\nLastSection=1\r\nHomeSection=2\r\nUseHomeSection=1\r\n"
                    "Section1Name=Work\r\nSection2Name=Play\r\nSection3Name=Tools\r\n[Buttons]\r\n";
  // Button k belongs to section sections[k-1], so buttons 1 to 12 go to 1,2,3,1,2,3,1,1,2,2,3,3.
  const char* sections = "123123112233";
  for (int k = 1; k <= 12; ++k) {
    // Buttons 3, 6, 9 and 12 become copy-k.lnk files written into the folder, and the rest are
    // absolute paths.
    const std::string name =
        k % 3 == 0 ? "copy-" + std::to_string(k) + ".lnk" : "/bin/program" + std::to_string(k);
    if (name.ends_with(".lnk")) folder.write(name, "a shortcut");
    // Record fields are split by 0xFF: path, section digit, an empty field, then the caption.
    ini += "Button" + std::to_string(k) + "=" + name + "\xFF" + sections[k - 1] + "\xFF\xFF" + "Button " +
           std::to_string(k) + "\xFF\r\n";
  }
  folder.write("Quillbay.ini", ini);
}

inline long count(const std::string& transcript, const std::string& text) {
  long found = 0;
  // Each search restarts one byte past the last hit, so overlapping matches count: "aaa" holds
  // "aa" twice.
  for (std::size_t at = transcript.find(text); at != std::string::npos; at = transcript.find(text, at + 1))
    ++found;
  return found;
}

} // namespace qb::faults
