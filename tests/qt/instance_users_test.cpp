// The single-copy check beside sockets of others: another user's, or a
// listener that takes no connections where a copy of the bar would look.
// None of them is trusted, and none keeps the bar from starting or from
// ending when asked to.

#include <QDir>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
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

using testing::fileAddress;
using testing::FullListener;
using testing::ScopedEnvironment;
using testing::TempFolder;
using testing::waitFor;

// The address of a bare name in the abstract namespace, where any user may
// bind any name.
std::pair<sockaddr_un, socklen_t> abstractAddress(const std::string& bare) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::memcpy(address.sun_path + 1, bare.data(), bare.size());
  return {address, static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + bare.size())};
}

// Another user's process: serves or asks on the sockets a copy of the bar
// would use, then waits to be killed. Runs only as root, which can become
// another user (nobody).
class OtherUser {
public:
  static bool possible() { return ::geteuid() == 0; }

  // Listens where a copy of the bar run by this user might look, taking no
  // connection and with its queues full: at the predictable name under the
  // temporary folder, in a folder of that user's name made first, and at
  // the name in the abstract namespace.
  static OtherUser squatting(const std::string& temp, const QString& file) {
    const std::string folder = temp + "/quillbay-" + std::to_string(::geteuid());
    const std::string bare = file.toStdString();
    const std::string paths[] = {temp + "/" + bare, folder + "/" + bare};
    return OtherUser([=] {
      ::mkdir(folder.c_str(), 0777);
      const FullListener first(fileAddress(paths[0]), sizeof(sockaddr_un));
      const FullListener second(fileAddress(paths[1]), sizeof(sockaddr_un));
      const auto [address, length] = abstractAddress(bare);
      const FullListener third(address, length);
      ::pause();
    });
  }

  // Asks a copy listening on `file` to activate, at the name in the
  // abstract namespace and at `path`.
  static OtherUser asking(const QString& file, const std::string& path) {
    const std::string bare = file.toStdString();
    return OtherUser([=] {
      const auto [address, length] = abstractAddress(bare);
      const sockaddr_un fileOne = fileAddress(path);
      for (const auto& [to, size] :
           {std::pair{address, length}, std::pair{fileOne, socklen_t(sizeof fileOne)}}) {
        const int socket = ::socket(AF_UNIX, SOCK_STREAM, 0);
        if (::connect(socket, reinterpret_cast<const sockaddr*>(&to), size) == 0) {
          const char request[] = "activate\nNot yours\n";
          if (::write(socket, request, sizeof request - 1) < 0) ::_exit(1);
        }
      }
      ::pause();
    });
  }

  ~OtherUser() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }
  OtherUser(OtherUser&& other) noexcept : pid_(other.pid_) { other.pid_ = -1; }
  OtherUser(const OtherUser&) = delete;
  OtherUser& operator=(const OtherUser&) = delete;

private:
  template <class Work> explicit OtherUser(Work work) {
    pid_ = ::fork();
    if (pid_ == 0) {
      // nobody, in the child only
      if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(1);
      work();
      ::_exit(0);
    }
  }
  pid_t pid_ = -1;
};

TEST(QtInstance, AnotherUsersSocketIsNeverTrustedAndNeverStopsTheBar) {
  if (!OtherUser::possible()) GTEST_SKIP() << "only root can run a process as another user";
  TempFolder temp;
  TempFolder program;
  ::chmod(temp.path().c_str(), 01777);
  const ScopedEnvironment runtimeVariable("XDG_RUNTIME_DIR", std::nullopt);
  const ScopedEnvironment tempVariable("TMPDIR", temp.path());
  const QString file = QtInstance::socketFileName(program.path());
  const OtherUser squatter = OtherUser::squatting(temp.path(), file);
  ASSERT_TRUE(waitFor([&] { return std::filesystem::exists(temp.file(file.toStdString())); }));
  ASSERT_TRUE(
      waitFor([&] { return std::filesystem::exists(temp.file("quillbay-0/" + file.toStdString())); }));

  // The user's folder is another user's: there is no place to check, and
  // the bar runs without the check, at once.
  ASSERT_TRUE(QtInstance::socketName(program.path()).isEmpty());
  QtInstance first(program.path(), [](const std::string&) { ADD_FAILURE() << "activated"; });
  const auto started = std::chrono::steady_clock::now();
  EXPECT_FALSE(first.previousInstance());
  EXPECT_FALSE(first.activate("Ostra Quillbay")) << "a title went to another user";
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(500));
}

TEST(QtInstance, AnotherUserCannotActivateTheBar) {
  if (!OtherUser::possible()) GTEST_SKIP() << "only root can run a process as another user";
  TempFolder temp;
  TempFolder program;
  ::chmod(temp.path().c_str(), 01777);
  const ScopedEnvironment runtimeVariable("XDG_RUNTIME_DIR", std::nullopt);
  const ScopedEnvironment tempVariable("TMPDIR", temp.path());
  std::vector<std::string> activated;
  QtInstance bar(program.path(), [&](const std::string& title) { activated.push_back(title); });
  ASSERT_FALSE(bar.previousInstance());
  const OtherUser asker = OtherUser::asking(QtInstance::socketFileName(program.path()),
                                            QtInstance::socketName(program.path()).toStdString());
  waitFor([] { return false; });
  EXPECT_TRUE(activated.empty());

  QtInstance mine(program.path(), {});
  EXPECT_TRUE(mine.activate("Ostra Quillbay"));
  EXPECT_TRUE(waitFor([&] { return !activated.empty(); }));
}

// The program itself, run with its output kept, that the test may stop.
class ProgramRun {
public:
  explicit ProgramRun(std::vector<std::string> words, const std::string& output) {
    std::vector<char*> arguments;
    for (std::string& word : words) arguments.push_back(word.data());
    arguments.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    if (posix_spawn(&pid_, arguments[0], &actions, nullptr, arguments.data(), environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
  }
  ~ProgramRun() {
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
  }
  ProgramRun(const ProgramRun&) = delete;
  ProgramRun& operator=(const ProgramRun&) = delete;

  void signal(int number) const { ::kill(pid_, number); }

  // The exit status once the program ended within `limit`; nothing when it
  // still ran (it is killed then).
  std::optional<int> ended(std::chrono::milliseconds limit) {
    const auto until = std::chrono::steady_clock::now() + limit;
    int status = 0;
    while (pid_ > 0 && ::waitpid(pid_, &status, WNOHANG) == 0) {
      if (std::chrono::steady_clock::now() > until) return std::nullopt;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    pid_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }

private:
  pid_t pid_ = -1;
};

TEST(QtInstance, TheBarShowsBesideASquatterAndEndsWhenAsked) {
  struct Case {
    const char* name;
    bool otherUser; // else a listener of this user where the name went before
  };
  for (const Case& c : {Case{"a listener of this user on the abstract name, the user's folder a link", false},
                        Case{"another user's listeners, the user's folder theirs", true}}) {
    SCOPED_TRACE(c.name);
    if (c.otherUser && !OtherUser::possible()) continue; // only root can run a process as another user
    TempFolder temp;
    TempFolder program;
    TempFolder home;
    ::chmod(temp.path().c_str(), 01777);
    const ScopedEnvironment runtimeVariable("XDG_RUNTIME_DIR", std::nullopt);
    const ScopedEnvironment tempVariable("TMPDIR", temp.path());
    const ScopedEnvironment homeVariable("HOME", home.path());
    const ScopedEnvironment configVariable("XDG_CONFIG_HOME", home.file("config"));
    const ScopedEnvironment display("DISPLAY", std::nullopt);
    const ScopedEnvironment wayland("WAYLAND_DISPLAY", std::nullopt);
    const ScopedEnvironment platform("QT_QPA_PLATFORM", "offscreen");
    // Nothing of the machine's: no session bus, no TEMP folder to clean.
    const ScopedEnvironment bus("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + temp.file("no-bus"));
    const ScopedEnvironment tempFolder("TEMP", std::nullopt);
    const QString file = QtInstance::socketFileName(program.path());
    std::optional<OtherUser> squatter;
    std::optional<FullListener> listener;
    if (c.otherUser) {
      squatter.emplace(OtherUser::squatting(temp.path(), file));
      ASSERT_TRUE(
          waitFor([&] { return std::filesystem::exists(temp.file("quillbay-0/" + file.toStdString())); }));
    } else {
      std::filesystem::create_directory(temp.file("elsewhere"));
      std::filesystem::create_symlink(temp.file("elsewhere"),
                                      temp.file("quillbay-" + std::to_string(::geteuid())));
      const auto [address, length] = abstractAddress(file.toStdString());
      listener.emplace(address, length);
      ASSERT_TRUE(listener->full());
    }

    const std::string picture = temp.file("bar.png");
    {
      ProgramRun shown({QUILLBAY_PROGRAM, "--folder", program.path(), "--screenshot", picture},
                       temp.file("shown.txt"));
      EXPECT_EQ(shown.ended(std::chrono::seconds(30)), 0) << "the bar did not show and close";
      EXPECT_TRUE(std::filesystem::exists(picture));
    }
    ProgramRun running({QUILLBAY_PROGRAM, "--folder", program.path()}, temp.file("running.txt"));
    std::this_thread::sleep_for(std::chrono::seconds(2));
    running.signal(SIGTERM);
    EXPECT_EQ(running.ended(std::chrono::seconds(15)), 0) << "the bar did not end on SIGTERM";
  }
}

} // namespace
} // namespace qb
