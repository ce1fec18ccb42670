/*
 * Runs a PulseAudio process whose socket, log, client configuration and key all live in one
 * TempFolder, and points this process's libcanberra at it. start() finds the program on PATH,
 * strips the caller's environment, sets every home and state folder to the temporary folder, and
 * spawns the server with stdout discarded and stderr kept in server.log. It then polls the socket
 * until a connection succeeds. stop() ends the child with SIGTERM and falls back to SIGKILL after
 * 5 s. SoundClientEnvironment reads the paths from a server and restores each variable it changed.
 */
#pragma once
// A PulseAudio server of the test's own, with one null sink, listening on a
// socket in a temporary folder. The user's sound server is never reached:
// the server's home, runtime and configuration folders are that folder, it
// sees no D-Bus and no display, and a test points libcanberra at this socket
// alone (SoundClientEnvironment).

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "support/temp_folder.h"

// The process environment, read by start() to build the child's filtered copy.
extern char** environ;

namespace qb::test {

class PrivateSoundServer {
public:
  // Written before any server starts; clientConfig() hands it to clients through
  // PULSE_CLIENTCONFIG.
  PrivateSoundServer() { std::ofstream(folder_.file("client.conf")) << "autospawn = no\n"; }
  // stop() runs in the destructor body, before folder_ is destroyed, so the server is gone before
  // its folder is removed.
  ~PrivateSoundServer() { stop(); }
  PrivateSoundServer(const PrivateSoundServer&) = delete;
  PrivateSoundServer& operator=(const PrivateSoundServer&) = delete;

  // The pulseaudio program, when it is installed.
  static std::optional<std::string> program() {
    const char* path = std::getenv("PATH");
    // Without PATH, only these two folders are searched.
    std::string folders = path ? path : "/usr/bin:/bin";
    // The loop runs while `at` is at most the length, so an empty entry is tried too: for "/a::/b"
    // the candidates are "/a/pulseaudio", "/pulseaudio" and "/b/pulseaudio".
    for (std::size_t at = 0; at <= folders.size();) {
      const std::size_t end = std::min(folders.find(':', at), folders.size());
      const std::string candidate = folders.substr(at, end - at) + "/pulseaudio";
      if (::access(candidate.c_str(), X_OK) == 0) return candidate;
      at = end + 1;
    }
    return std::nullopt;
  }

  std::string socket() const { return folder_.file("native"); }
  std::string clientConfig() const { return folder_.file("client.conf"); }
  // The key the server made in its own configuration folder.
  std::string cookie() const { return folder_.file("pulse/cookie"); }

  // Starts the server and waits until it takes connections; false when it
  // does not within 10 s.
  bool start() {
    // A second start() replaces a running server rather than leaving it behind.
    stop();
    const std::optional<std::string> pulseaudio = program();
    if (!pulseaudio) return false;
    // Clears a socket file left by an earlier server in this folder before the new one makes its
    // own.
    std::filesystem::remove(socket());
    const std::string& home = folder_.path();
    std::vector<std::string> environment;
    for (char** entry = environ; *entry; ++entry) {
      const std::string_view variable(*entry);
      // Drops the caller's D-Bus, display, PulseAudio, XDG and HOME variables; the next loop adds
      // HOME, the XDG folders and the PulseAudio paths back, each set to the temporary folder.
      const bool ours = variable.starts_with("DBUS_") || variable.starts_with("DISPLAY=") ||
                        variable.starts_with("WAYLAND_") || variable.starts_with("PULSE_") ||
                        variable.starts_with("XDG_") || variable.starts_with("HOME=");
      if (!ours) environment.emplace_back(*entry);
    }
    for (const char* name : {"HOME=", "XDG_RUNTIME_DIR=", "XDG_CONFIG_HOME=", "XDG_STATE_HOME=",
                             "PULSE_RUNTIME_PATH=", "PULSE_STATE_PATH="})
      environment.push_back(name + home);
    // "-n" skips the default startup script, so the server loads only the two -L modules: a null
    // sink, and the native protocol on socket() with anonymous access.
    std::vector<std::string> arguments{*pulseaudio,
                                       "-n",
                                       "--daemonize=no",
                                       "--system=false",
                                       "--use-pid-file=no",
                                       "--exit-idle-time=-1",
                                       "--realtime=no",
                                       "--high-priority=no",
                                       "--log-target=stderr",
                                       "--log-level=error",
                                       "-L",
                                       "module-null-sink",
                                       "-L",
                                       "module-native-protocol-unix auth-anonymous=1 socket=" + socket()};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Descriptor 1 goes to /dev/null and 2 to server.log in the folder, so whatever the server
    // logs can be read after a failed start.
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, folder_.file("server.log").c_str(), O_WRONLY | O_CREAT,
                                     0600);
    // Each pointers() vector is a temporary that lives until the end of this full expression, so
    // its pointers stay valid for the whole posix_spawn call.
    const int spawned = posix_spawn(&pid_, pulseaudio->c_str(), &actions, nullptr, pointers(arguments).data(),
                                    pointers(environment).data());
    posix_spawn_file_actions_destroy(&actions);
    // A failed spawn leaves no child, so pid_ is reset and a later stop() does nothing.
    if (spawned != 0) {
      pid_ = -1;
      return false;
    }
    // Polling every 20 ms within 10 s makes about 500 connection attempts; a server that never
    // listens is stopped before false is returned.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < until) {
      if (takesConnections()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    stop();
    return false;
  }

  void stop() {
    // pid_ is -1 whenever no child runs, so kill() is never sent to 0 or -1, which would signal
    // whole groups of processes.
    if (pid_ <= 0) return;
    ::kill(pid_, SIGTERM);
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // waitpid returns 0 while the child still runs; any other value ends the loop. After 5 s of 10
    // ms polls the child is killed outright and waited for without a limit.
    while (::waitpid(pid_, nullptr, WNOHANG) == 0) {
      if (std::chrono::steady_clock::now() > until) {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    pid_ = -1;
  }

private:
  // Points into each string's own buffer and ends with the null that exec's argument and
  // environment arrays need, so `words` must stay alive and unchanged while the result is used.
  static std::vector<char*> pointers(std::vector<std::string>& words) {
    std::vector<char*> result;
    for (std::string& word : words) result.push_back(word.data());
    result.push_back(nullptr);
    return result;
  }

  // A fresh socket per attempt, closed at once; success means something is listening on socket().
  // strncpy copies at most one byte less than sun_path, so the zeroed last byte stays a
  // terminator.
  bool takesConnections() const {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, socket().c_str(), sizeof(address.sun_path) - 1);
    const bool connected = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0;
    ::close(fd);
    return connected;
  }

  TempFolder folder_;
  // -1 while no server runs; the child's pid between a successful start() and stop().
  pid_t pid_ = -1;
};

// While it lives, libcanberra in this process plays through `server` alone:
// its PulseAudio driver, that server's socket and key, no autospawn.
class SoundClientEnvironment {
public:
  // Each variable's earlier value, or its absence, is saved before it is overwritten.
  explicit SoundClientEnvironment(const PrivateSoundServer& server) {
    set("CANBERRA_DRIVER", "pulse");
    set("PULSE_SERVER", "unix:" + server.socket());
    set("PULSE_CLIENTCONFIG", server.clientConfig());
    set("PULSE_COOKIE", server.cookie());
  }
  // Puts back each saved value and unsets the variables that were not set before.
  ~SoundClientEnvironment() {
    for (const auto& [name, value] : saved_) {
      if (value)
        ::setenv(name.c_str(), value->c_str(), 1);
      else
        ::unsetenv(name.c_str());
    }
  }
  SoundClientEnvironment(const SoundClientEnvironment&) = delete;
  SoundClientEnvironment& operator=(const SoundClientEnvironment&) = delete;

private:
  // A second set() of one name would replace its saved value with this object's own; the
  // constructor sets each of its four names once.
  void set(const std::string& name, const std::string& value) {
    const char* before = std::getenv(name.c_str());
    saved_[name] = before ? std::optional<std::string>(before) : std::nullopt;
    ::setenv(name.c_str(), value.c_str(), 1);
  }
  std::map<std::string, std::optional<std::string>> saved_;
};

} // namespace qb::test
