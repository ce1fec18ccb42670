#pragma once
// Sound cues through libcanberra, which reaches whatever sound server the
// desktop runs. The library is loaded on the first cue.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/services.h"

struct ca_context;

namespace qb {

// What one play asks of the sound server.
struct SoundRequest {
  std::string file;  // the .wav to play; empty when the file is missing
  bool wait = false; // play to the end before returning
};
// flags 0 waits, 1 returns at once. A file that cannot be read is looked for
// by its name in each of `cueFolders` in turn; when none has it, `file` is
// empty, which plays the desktop's default event sound.
SoundRequest soundRequest(const std::string& file, int flags,
                          const std::vector<std::string>& cueFolders = {});

class CanberraSound : public Sound {
public:
  // After a failed connection the server is asked again no sooner than this.
  static constexpr std::chrono::milliseconds kReconnectAfter{3000};

  // `cueFolders`: where a cue missing from its own folder is looked for.
  explicit CanberraSound(std::vector<std::string> cueFolders = {},
                         std::chrono::milliseconds reconnectAfter = kReconnectAfter);
  CanberraSound(const CanberraSound&) = delete;
  CanberraSound& operator=(const CanberraSound&) = delete;
  ~CanberraSound() override;

  // Never fails and prints nothing: without a sound server the cue is
  // silent. A waiting play returns when the server reports the end, or once
  // the cue's own length (from its header) and a small margin have passed
  // since the call, whichever comes first: servers report the end late. A
  // play that does not wait returns at once: the cues are played in turn on
  // a thread of their own, so that loading the library and reaching the
  // server never hold the caller (the first paint, for the welcome cue).
  void play(const std::string& file, int flags) override;

private:
  using Clock = std::chrono::steady_clock;
  struct Library;
  struct Queued {
    SoundRequest request;
    Clock::time_point asked;
    std::uint64_t ticket;
  };

  void playInTurn();
  void playNow(const SoundRequest& request, Clock::time_point asked);
  bool open();
  void close();
  int start(const SoundRequest& request, std::uint32_t id);
  static void finished(ca_context* context, std::uint32_t id, int error, void* self);

  // Written by libcanberra's thread when a waited-for sound ends.
  std::mutex mutex_;
  std::condition_variable ended_;
  std::uint32_t endedId_ = 0;

  // The cues waiting for the playing thread, and the last one it finished.
  std::mutex queueMutex_;
  std::condition_variable queueChanged_;
  std::deque<Queued> queue_;
  std::uint64_t lastTicket_ = 0;
  std::uint64_t doneTicket_ = 0;
  bool stopping_ = false;
  std::thread player_;

  std::vector<std::string> cueFolders_;
  std::chrono::milliseconds reconnectAfter_;
  std::unique_ptr<Library> library_;
  ca_context* context_ = nullptr;
  Clock::time_point nextConnect_{};
  std::uint32_t lastId_ = 0;
};

} // namespace qb
