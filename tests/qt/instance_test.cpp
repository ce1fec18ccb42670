// One running copy per user and program folder; a later copy hands over.

#include <QDir>
#include <QElapsedTimer>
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
#include "platform/qt/instance.h"

extern char** environ;

namespace qb {
namespace {

using testing::TempFolder;

// Runs events until `done` holds, for at most two seconds.
template <class Done> bool waitFor(Done done) {
  QElapsedTimer clock;
  clock.start();
  while (!done() && clock.elapsed() < 2000) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  return done();
}

TEST(QtInstance, ASecondCopyFindsTheFirstAndActivatesIt) {
  TempFolder folder;
  std::vector<std::string> activated;
  QtInstance first(folder.path(), [&](const std::string& title) { activated.push_back(title); });
  EXPECT_FALSE(first.previousInstance());
  // Asking again does not find itself.
  EXPECT_FALSE(first.previousInstance());

  QtInstance second(folder.path(),
                    [](const std::string&) { ADD_FAILURE() << "the second copy was activated"; });
  EXPECT_TRUE(second.previousInstance());
  EXPECT_TRUE(second.activate("Ostra Quillbay"));
  EXPECT_TRUE(waitFor([&] { return !activated.empty(); }));
  EXPECT_EQ(activated, std::vector<std::string>{"Ostra Quillbay"});
}

TEST(QtInstance, CopiesOfOtherFoldersAreNotPrevious) {
  TempFolder one;
  TempFolder two;
  QtInstance first(one.path(), {});
  EXPECT_FALSE(first.previousInstance());
  QtInstance other(two.path(), {});
  EXPECT_FALSE(other.previousInstance());
  EXPECT_NE(QtInstance::socketName(one.path()), QtInstance::socketName(two.path()));
}

TEST(QtInstance, TheFirstCopyEndingLetsTheNextOneRun) {
  TempFolder folder;
  {
    QtInstance first(folder.path(), {});
    EXPECT_FALSE(first.previousInstance());
  }
  QtInstance next(folder.path(), {});
  EXPECT_FALSE(next.previousInstance());
  QtInstance after(folder.path(), {});
  EXPECT_TRUE(after.previousInstance());
}

TEST(QtInstance, AToggleReachesItsOwnHandlerOrElseActivates) {
  TempFolder folder;
  std::vector<std::string> asked;
  QtInstance first(
      folder.path(), [&](const std::string& title) { asked.push_back("activate " + title); },
      [&](const std::string& title) { asked.push_back("toggle " + title); });
  ASSERT_FALSE(first.previousInstance());
  QtInstance later(folder.path(), {});
  later.setRequest(QtInstance::Request::Toggle);
  EXPECT_TRUE(later.activate("Ostra Quillbay"));
  EXPECT_TRUE(waitFor([&] { return asked.size() == 1; }));
  later.setRequest(QtInstance::Request::Activate);
  EXPECT_TRUE(later.activate("Ostra Quillbay"));
  EXPECT_TRUE(waitFor([&] { return asked.size() == 2; }));
  EXPECT_EQ(asked, (std::vector<std::string>{"toggle Ostra Quillbay", "activate Ostra Quillbay"}));

  // A running copy without a toggle of its own brings its window back.
  TempFolder other;
  std::vector<std::string> activated;
  QtInstance plain(other.path(), [&](const std::string& title) { activated.push_back(title); });
  ASSERT_FALSE(plain.previousInstance());
  QtInstance toggling(other.path(), {});
  toggling.setRequest(QtInstance::Request::Toggle);
  EXPECT_TRUE(toggling.activate("Ostra Quillbay"));
  EXPECT_TRUE(waitFor([&] { return !activated.empty(); }));
}

TEST(QtInstance, ActivatingWithNoCopyRunningFails) {
  TempFolder folder;
  QtInstance lone(folder.path(), {});
  EXPECT_FALSE(lone.activate("Ostra Quillbay"));
}

// Sets or unsets an environment variable for the life of the object.
class ScopedEnvironment {
public:
  ScopedEnvironment(const char* name, std::optional<std::string> value) : name_(name) {
    if (qEnvironmentVariableIsSet(name)) saved_ = qgetenv(name).toStdString();
    if (value)
      qputenv(name, QByteArray::fromStdString(*value));
    else
      qunsetenv(name);
  }
  ~ScopedEnvironment() {
    if (saved_)
      qputenv(name_, QByteArray::fromStdString(*saved_));
    else
      qunsetenv(name_);
  }
  ScopedEnvironment(const ScopedEnvironment&) = delete;
  ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

private:
  const char* name_;
  std::optional<std::string> saved_;
};

mode_t modeOf(const std::string& path) {
  struct stat info {};
  EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
  return info.st_mode & 07777;
}

TEST(QtInstance, ALaterCopyLeavesTheRunningCopysSocketAlone) {
  TempFolder runtime;
  TempFolder program;
  ::chmod(runtime.path().c_str(), 0700);
  const ScopedEnvironment runtimeVariable("XDG_RUNTIME_DIR", runtime.path());
  const std::string socket = QtInstance::socketName(program.path()).toStdString();
  std::vector<std::string> activated;
  QtInstance first(program.path(), [&](const std::string& title) { activated.push_back(title); });
  ASSERT_FALSE(first.previousInstance());
  struct stat before {};
  ASSERT_EQ(::lstat(socket.c_str(), &before), 0);
  {
    QtInstance later(program.path(), {});
    EXPECT_TRUE(later.previousInstance());
  }
  struct stat after {};
  ASSERT_EQ(::lstat(socket.c_str(), &after), 0) << "a later copy removed the running copy's socket";
  EXPECT_EQ(after.st_ino, before.st_ino);
  QtInstance third(program.path(), {});
  EXPECT_TRUE(third.activate("Ostra Quillbay"));
  EXPECT_TRUE(waitFor([&] { return !activated.empty(); }));
}

TEST(QtInstance, TheSocketLivesWhereOnlyTheUserCanMakeOne) {
  namespace fs = std::filesystem;
  const std::string own = "quillbay-" + std::to_string(::geteuid());
  struct Case {
    const char* name;
    bool runtimeSet;
    mode_t runtimeMode;
    // Sets up the user's folder under the temporary folder, if at all.
    void (*prepare)(const TempFolder& temp, const std::string& own);
    const char* expectedFolder; // "runtime", "own" or "" (the abstract namespace)
  };
  const Case cases[] = {
      {"a private runtime folder", true, 0700, nullptr, "runtime"},
      {"no runtime folder", false, 0, nullptr, "own"},
      {"a runtime folder open to others", true, 0755, nullptr, "own"},
      {"the user's folder left open", false, 0,
       [](const TempFolder& temp, const std::string& name) {
         fs::create_directory(temp.file(name));
         ::chmod(temp.file(name).c_str(), 0777);
       },
       "own"},
      {"a link in the user's folder's place", false, 0,
       [](const TempFolder& temp, const std::string& name) {
         fs::create_directory(temp.file("elsewhere"));
         ::chmod(temp.file("elsewhere").c_str(), 0700);
         fs::create_symlink(temp.file("elsewhere"), temp.file(name));
       },
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder runtime;
    TempFolder temp;
    TempFolder program;
    ::chmod(runtime.path().c_str(), c.runtimeMode);
    const ScopedEnvironment runtimeVariable("XDG_RUNTIME_DIR",
                                            c.runtimeSet ? std::optional(runtime.path()) : std::nullopt);
    const ScopedEnvironment tempVariable("TMPDIR", temp.path());
    if (c.prepare) c.prepare(temp, own);

    const QString name = QtInstance::socketName(program.path());
    const QString file = QtInstance::socketFileName(program.path());
    const std::string folder = c.expectedFolder == std::string("runtime") ? runtime.path()
                               : c.expectedFolder == std::string("own")   ? temp.file(own)
                                                                          : std::string();
    EXPECT_EQ(name, folder.empty() ? file : QDir(QString::fromStdString(folder)).filePath(file));
    if (c.expectedFolder == std::string("own")) {
      EXPECT_EQ(modeOf(temp.file(own)), 0700u);
    }

    // Wherever it lives, a second copy finds the first.
    QtInstance first(program.path(), {});
    EXPECT_FALSE(first.previousInstance());
    QtInstance second(program.path(), {});
    EXPECT_TRUE(second.previousInstance());
  }
}

// Another user's process: serves or asks on the sockets a copy of the bar
// would use, then waits to be killed. Runs only as root, which can become
// another user (nobody).
class OtherUser {
public:
  static bool possible() { return ::geteuid() == 0; }

  // Listens where a copy of the bar run by this user would: at the
  // predictable name under the temporary folder, in a folder of that user's
  // name made first, and at the name in the abstract namespace.
  static OtherUser squatting(const std::string& temp, const QString& file) {
    const std::string folder = temp + "/quillbay-" + std::to_string(::geteuid());
    const std::string bare = file.toStdString();
    const std::string paths[] = {temp + "/" + bare, folder + "/" + bare};
    return OtherUser([=] {
      ::mkdir(folder.c_str(), 0777);
      int sockets[3];
      for (int i = 0; i < 3; ++i) {
        sockets[i] = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        socklen_t length = 0;
        if (i < 2) {
          std::strncpy(address.sun_path, paths[i].c_str(), sizeof address.sun_path - 1);
          length = sizeof address;
        } else {
          std::memcpy(address.sun_path + 1, bare.data(), bare.size());
          length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + bare.size());
        }
        ::bind(sockets[i], reinterpret_cast<sockaddr*>(&address), length);
        ::listen(sockets[i], 8);
      }
      ::pause();
    });
  }

  // Asks the copy listening on `file` in the abstract namespace to activate.
  static OtherUser asking(const QString& file) {
    const std::string bare = file.toStdString();
    return OtherUser([=] {
      const int socket = ::socket(AF_UNIX, SOCK_STREAM, 0);
      sockaddr_un address{};
      address.sun_family = AF_UNIX;
      std::memcpy(address.sun_path + 1, bare.data(), bare.size());
      if (::connect(socket, reinterpret_cast<sockaddr*>(&address),
                    static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + bare.size())) == 0) {
        const char request[] = "activate\nNot yours\n";
        if (::write(socket, request, sizeof request - 1) < 0) ::_exit(1);
      }
      ::pause();
    });
  }

  ~OtherUser() {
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

  // The user's folder is another user's: the name goes to the abstract
  // namespace, where the other user listens too.
  EXPECT_EQ(QtInstance::socketName(program.path()), file);
  QtInstance first(program.path(), [](const std::string&) { ADD_FAILURE() << "activated"; });
  EXPECT_FALSE(first.previousInstance());
  EXPECT_FALSE(first.activate("Ostra Quillbay")) << "a title went to another user";
}

TEST(QtInstance, AnotherUserCannotActivateTheBar) {
  if (!OtherUser::possible()) GTEST_SKIP() << "only root can run a process as another user";
  TempFolder temp;
  TempFolder program;
  const ScopedEnvironment runtimeVariable("XDG_RUNTIME_DIR", std::nullopt);
  const ScopedEnvironment tempVariable("TMPDIR", temp.path());
  // A link in the user's folder's place: the bar answers in the abstract
  // namespace, which anyone can reach.
  std::filesystem::create_symlink(temp.path(), temp.file("quillbay-0"));
  std::vector<std::string> activated;
  QtInstance bar(program.path(), [&](const std::string& title) { activated.push_back(title); });
  ASSERT_FALSE(bar.previousInstance());
  const OtherUser asker = OtherUser::asking(QtInstance::socketFileName(program.path()));
  waitFor([] { return false; });
  EXPECT_TRUE(activated.empty());

  QtInstance mine(program.path(), {});
  EXPECT_TRUE(mine.activate("Ostra Quillbay"));
  EXPECT_TRUE(waitFor([&] { return !activated.empty(); }));
}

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
    bool runtimeFolder; // else the abstract namespace
  };
  for (const Case& c : {Case{"a socket file", true}, Case{"the abstract namespace", false}}) {
    SCOPED_TRACE(c.name);
    TempFolder runtime;
    TempFolder temp;
    TempFolder program;
    TempFolder outputs;
    ::chmod(runtime.path().c_str(), 0700);
    const ScopedEnvironment runtimeVariable("XDG_RUNTIME_DIR",
                                            c.runtimeFolder ? std::optional(runtime.path()) : std::nullopt);
    // Without a runtime folder, a link in the place of the user's own folder
    // under the temporary folder sends the name to the abstract namespace.
    const ScopedEnvironment tempVariable("TMPDIR", temp.path());
    std::filesystem::create_symlink(outputs.path(), temp.file("quillbay-" + std::to_string(::geteuid())));
    ASSERT_EQ(QtInstance::socketName(program.path()).contains(QLatin1Char('/')), c.runtimeFolder);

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
