// One running copy per user and program folder; a later copy hands over.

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

#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include "fixtures.h"
#include "instance_support.h"
#include "platform/qt/instance.h"

// Declared here so that CopyRun can hand the test's own environment, including any XDG_RUNTIME_DIR
// set by a ScopedEnvironment, to the copy it spawns.
extern char** environ;

namespace qb {
namespace {

using testing::FullListener;
using testing::ScopedEnvironment;
using testing::TempFolder;
using testing::waitFor;

TEST(QtInstance, ASecondCopyFindsTheFirstAndActivatesIt) {
  TempFolder folder;
  std::vector<std::string> activated;
  QtInstance first(folder.path(), [&](const std::string& title) { activated.push_back(title); });
  // The first copy finds no running copy, so it becomes the running one for this folder.
  EXPECT_FALSE(first.previousInstance());
  // Asking again does not find itself.
  EXPECT_FALSE(first.previousInstance());

  // This callback must never run; ADD_FAILURE records the failure without ending the test, so the
  // remaining checks still run.
  QtInstance second(folder.path(),
                    [](const std::string&) { ADD_FAILURE() << "the second copy was activated"; });
  EXPECT_TRUE(second.previousInstance());
  EXPECT_TRUE(second.activate("Ostra Quillbay"));
  // The title reaches the first copy only as its events are processed, so events must run here
  // before the callback can fill `activated`.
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
  // Different program folders give different socket names, which is why neither copy above saw the
  // other.
  EXPECT_NE(QtInstance::socketName(one.path()), QtInstance::socketName(two.path()));
}

TEST(QtInstance, TheFirstCopyEndingLetsTheNextOneRun) {
  TempFolder folder;
  {
    // Ending this scope destroys the first copy and gives up its place, so `next` below finds
    // nothing and takes over, and `after` then finds `next`.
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
  // The request kind is kept on the object and decides what each later activate() sends.
  later.setRequest(QtInstance::Request::Toggle);
  EXPECT_TRUE(later.activate("Ostra Quillbay"));
  // Waiting for each answer before sending the next keeps the order checked below equal to the
  // sending order.
  EXPECT_TRUE(waitFor([&] { return asked.size() == 1; }));
  later.setRequest(QtInstance::Request::Activate);
  EXPECT_TRUE(later.activate("Ostra Quillbay"));
  EXPECT_TRUE(waitFor([&] { return asked.size() == 2; }));
  EXPECT_EQ(asked, (std::vector<std::string>{"toggle Ostra Quillbay", "activate Ostra Quillbay"}));

  // A running copy without a toggle of its own brings its window back.
  TempFolder other;
  std::vector<std::string> activated;
  // Given no toggle handler, this copy receives a toggle through its activate callback.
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
  // No copy is running for this folder, so there is nothing to deliver the title to and activate()
  // reports failure.
  EXPECT_FALSE(lone.activate("Ostra Quillbay"));
}

// lstat reports a link itself rather than what it points to; masking with 07777 keeps the
// permission, setuid, setgid and sticky bits and drops the file type. EXPECT rather than ASSERT is
// used because gtest's ASSERT macros only work in functions that return void.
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
  // The inode is recorded so that a later copy deleting and re-creating the socket would be caught
  // even though a file of that name still exists.
  ASSERT_EQ(::lstat(socket.c_str(), &before), 0);
  {
    QtInstance later(program.path(), {});
    EXPECT_TRUE(later.previousInstance());
  }
  struct stat after {};
  ASSERT_EQ(::lstat(socket.c_str(), &after), 0) << "a later copy removed the running copy's socket";
  EXPECT_EQ(after.st_ino, before.st_ino);
  QtInstance third(program.path(), {});
  // A fresh copy reaching the first proves its socket still serves, not merely that the file
  // remains.
  EXPECT_TRUE(third.activate("Ostra Quillbay"));
  EXPECT_TRUE(waitFor([&] { return !activated.empty(); }));
}

TEST(QtInstance, TheSocketLivesWhereOnlyTheUserCanMakeOne) {
  namespace fs = std::filesystem;
  // The name of the user's own folder under TMPDIR, made from the effective user id, e.g.
  // "quillbay-1000".
  const std::string own = "quillbay-" + std::to_string(::geteuid());
  struct Case {
    const char* name;
    bool runtimeSet;
    mode_t runtimeMode;
    // Sets up the user's folder under the temporary folder, if at all.
    void (*prepare)(const TempFolder& temp, const std::string& own);
    const char* expectedFolder; // "runtime", "own" or "" (none: no check at all)
  };
  const Case cases[] = {
      {"a private runtime folder", true, 0700, nullptr, "runtime"},
      {"no runtime folder", false, 0, nullptr, "own"},
      {"a runtime folder open to others", true, 0755, nullptr, "own"},
      {"the user's folder left open", false, 0,
       [](const TempFolder& temp, const std::string& name) {
         // A world-writable folder of the user's name; the case still expects the socket there,
         // and the check below requires the folder to be at mode 0700 after socketName has run.
         fs::create_directory(temp.file(name));
         ::chmod(temp.file(name).c_str(), 0777);
       },
       "own"},
      {"a link in the user's folder's place", false, 0,
       [](const TempFolder& temp, const std::string& name) {
         // A private folder that the user's folder name only links to; the expected place is none,
         // so socketName must give an empty name.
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
    // Maps the case's word to a path: "runtime" to the runtime folder, "own" to the user's folder
    // under TMPDIR, anything else to an empty string.
    const std::string folder = c.expectedFolder == std::string("runtime") ? runtime.path()
                               : c.expectedFolder == std::string("own")   ? temp.file(own)
                                                                          : std::string();
    // The socket's full name is the chosen folder joined with socketFileName, or an empty QString
    // where no folder is fit.
    EXPECT_EQ(name, folder.empty() ? QString() : QDir(QString::fromStdString(folder)).filePath(file));
    if (c.expectedFolder == std::string("own")) {
      EXPECT_EQ(modeOf(temp.file(own)), 0700u);
    }

    // Wherever it lives, a second copy finds the first; where it cannot
    // live, every copy runs.
    QtInstance first(program.path(), {});
    EXPECT_FALSE(first.previousInstance());
    QtInstance second(program.path(), {});
    // A second copy finds the first only where the socket has a place; with no place, both copies
    // run.
    EXPECT_EQ(second.previousInstance(), !folder.empty());
  }
}

// The copy of instance-copy that the test starts, its output kept.
class CopyRun {
public:
  CopyRun(const std::string& programFolder, const std::string& output) {
    std::string program = QUILLBAY_INSTANCE_COPY;
    std::string folder = programFolder;
    // posix_spawn takes mutable char pointers, so the program path and folder are copied into
    // local strings whose data() may be passed.
    char* arguments[] = {program.data(), folder.data(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    // Standard input is /dev/null and standard output goes to `output`, truncated and readable
    // only by the user, for contentsOf to read later.
    posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // A failed spawn leaves pid_ at -1, so the destructor kills and reaps nothing.
    if (posix_spawn(&pid_, arguments[0], &actions, nullptr, arguments, environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
  }
  // Killing and then reaping the child leaves no process or zombie behind when a test ends early.
  ~CopyRun() {
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
  }
  CopyRun(const CopyRun&) = delete;
  CopyRun& operator=(const CopyRun&) = delete;

  void signal(int number) const { ::kill(pid_, number); }
  // True once the copy ended within `limit` (else it is killed).
  bool ended(std::chrono::milliseconds limit) {
    const auto until = std::chrono::steady_clock::now() + limit;
    // waitpid with WNOHANG returns 0 while the child still runs; polling every 5 ms gives up once
    // `limit` has passed.
    while (::waitpid(pid_, nullptr, WNOHANG) == 0) {
      if (std::chrono::steady_clock::now() > until) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // The child has been reaped, so the destructor must not kill or wait for it again.
    pid_ = -1;
    return true;
  }

private:
  pid_t pid_ = -1;
};

std::string contentsOf(const std::string& path) {
  std::ostringstream text;
  // Streaming the file's buffer copies the whole file in one go.
  text << std::ifstream(path).rdbuf();
  return text.str();
}

// A running copy that hangs: it holds the place (the lock beside the
// socket) and its socket takes no connections, its queue full.
TEST(QtInstance, AHungRunningCopyHoldsALaterCopyUpOnlyBrieflyAndNotPastAStop) {
  TempFolder runtime;
  TempFolder program;
  TempFolder outputs;
  ::chmod(runtime.path().c_str(), 0700);
  const ScopedEnvironment runtimeVariable("XDG_RUNTIME_DIR", runtime.path());
  const std::string socket = QtInstance::socketName(program.path()).toStdString();
  // Taking this lock stands in for a running copy holding the place; LOCK_NB makes the assertion
  // fail at once if something else already holds it.
  const int lock = ::open((socket + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  ASSERT_EQ(::flock(lock, LOCK_EX | LOCK_NB), 0);
  const FullListener hung(testing::fileAddress(socket), sizeof(sockaddr_un));
  // Unless the queue filled, connects would still succeed and the hung copy would not be
  // simulated.
  ASSERT_TRUE(hung.full());

  {
    // It finds the place held and ends without starting.
    CopyRun later(program.path(), outputs.file("later"));
    EXPECT_TRUE(later.ended(std::chrono::seconds(5))) << "a later copy waited on a hung one";
    // The test expects exactly this one line on the copy's output, with nothing printed before or
    // after it.
    EXPECT_EQ(contentsOf(outputs.file("later")), "later unsent\n");
  }
  {
    // Asked to end while it waits, it ends at once.
    CopyRun stopped(program.path(), outputs.file("stopped"));
    // The pause gives the copy time to reach its wait before SIGTERM arrives.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const auto asked = std::chrono::steady_clock::now();
    stopped.signal(SIGTERM);
    EXPECT_TRUE(stopped.ended(std::chrono::seconds(5)));
    // Ending within 600 ms of the signal shows the copy does not sit out its wait once asked to
    // stop.
    EXPECT_LT(std::chrono::steady_clock::now() - asked, std::chrono::milliseconds(600));
  }
  ::close(lock);
}

} // namespace
} // namespace qb
