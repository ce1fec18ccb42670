// Copies of the program started at the same instant: exactly one runs,
// whether the socket lives in the runtime folder or in the user's own.

#include <QDir>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include <fcntl.h>
#include <spawn.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include "fixtures.h"
#include "instance_support.h"
#include "platform/qt/instance.h"

extern char** environ;

namespace qb {
namespace {

using testing::FullListener;
using testing::ScopedEnvironment;
using testing::TempFolder;
using testing::waitFor;

// Starts copies of the program's single-copy channel as separate processes,
// all let go at the same instant.
class StartedTogether {
public:
  StartedTogether(const std::string& programFolder, const std::string& outputs, int copies, bool crash) {
    int gate[2];
    if (::pipe(gate) != 0) return;
    for (int i = 0; i < copies; ++i) {
      const std::string output = outputs + "/copy" + std::to_string(i);
      outputs_.push_back(output);
      posix_spawn_file_actions_t actions;
      posix_spawn_file_actions_init(&actions);
      posix_spawn_file_actions_adddup2(&actions, gate[0], 0);
      posix_spawn_file_actions_addclose(&actions, gate[1]);
      posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      std::vector<std::string> words{QUILLBAY_INSTANCE_COPY, programFolder};
      if (crash) words.emplace_back("--crash");
      std::vector<char*> arguments;
      for (std::string& word : words) arguments.push_back(word.data());
      arguments.push_back(nullptr);
      pid_t pid = -1;
      if (posix_spawn(&pid, QUILLBAY_INSTANCE_COPY, &actions, nullptr, arguments.data(), environ) == 0)
        pids_.push_back(pid);
      posix_spawn_file_actions_destroy(&actions);
    }
    ::close(gate[0]);
    // Give every copy time to reach its wait, then let them all go.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ::close(gate[1]);
  }

  // What each copy printed, once all have ended (or were ended after 15 s).
  std::vector<std::string> outputs() {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    for (const pid_t pid : pids_) {
      while (::waitpid(pid, nullptr, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > until) {
          ::kill(pid, SIGKILL);
          ::waitpid(pid, nullptr, 0);
          break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
      }
    }
    pids_.clear();
    std::vector<std::string> printed;
    for (const std::string& output : outputs_) {
      std::ostringstream text;
      text << std::ifstream(output).rdbuf();
      printed.push_back(text.str());
    }
    return printed;
  }

private:
  std::vector<std::string> outputs_;
  std::vector<pid_t> pids_;
};

TEST(QtInstance, OfCopiesStartedAtTheSameInstantExactlyOneRuns) {
  struct Case {
    const char* name;
    bool runtimeFolder; // else the user's own folder under the temporary folder
  };
  for (const Case& c : {Case{"in the runtime folder", true},
                        Case{"in the user's folder under the temporary folder", false}}) {
    SCOPED_TRACE(c.name);
    TempFolder runtime;
    TempFolder temp;
    TempFolder program;
    TempFolder outputs;
    ::chmod(runtime.path().c_str(), 0700);
    const ScopedEnvironment runtimeVariable("XDG_RUNTIME_DIR",
                                            c.runtimeFolder ? std::optional(runtime.path()) : std::nullopt);
    const ScopedEnvironment tempVariable("TMPDIR", temp.path());
    ASSERT_TRUE(QtInstance::socketName(program.path())
                    .startsWith(QString::fromStdString(c.runtimeFolder ? runtime.path() : temp.path())));

    constexpr int kRounds = 30;
    for (int round = 0; round < kRounds; ++round) {
      // Every other round the running copy ends as a killed one does, and
      // leaves its socket file for the next round's copies.
      const bool crash = round % 2 == 1;
      StartedTogether copies(program.path(), outputs.path(), 2, crash);
      const std::vector<std::string> printed = copies.outputs();
      ASSERT_EQ(printed.size(), 2u);
      int first = 0;
      int later = 0;
      for (const std::string& output : printed) {
        if (output.starts_with("first\n")) {
          ++first;
          EXPECT_EQ(output, "first\nactivated Ostra Quillbay\n") << "round " << round;
        } else {
          ++later;
          EXPECT_EQ(output, "later sent\n") << "round " << round;
        }
      }
      ASSERT_EQ(first, 1) << "round " << round << ": " << printed[0] << " | " << printed[1];
      ASSERT_EQ(later, 1) << "round " << round;
    }
  }
}

} // namespace
} // namespace qb
