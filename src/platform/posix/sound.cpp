#include "platform/posix/sound.h"

#include <alsa/asoundlib.h>
#include <canberra.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>
#include <optional>

#include "platform/posix/wave_length.h"

namespace qb {
namespace {

// The desktop's default event sounds, most specific first.
constexpr const char* kDefaultEvents[] = {"bell-window-system", "message"};
// Past its own length a cue is over: what is left is the server's delay in
// saying so. Small against the time it takes to start a program.
constexpr std::chrono::milliseconds kEndMargin{2};
// A default event sound has no header of ours to read; event sounds last
// well under this.
constexpr std::chrono::seconds kUnknownLengthWait{2};

struct ProplistDestroy {
  void operator()(ca_proplist* list) const { ca_proplist_destroy(list); }
};
using Proplist = std::unique_ptr<ca_proplist, ProplistDestroy>;

Proplist makeProplist(const char* key, const std::string& value) {
  ca_proplist* list = nullptr;
  if (ca_proplist_create(&list) != CA_SUCCESS) return nullptr;
  Proplist owned(list);
  if (ca_proplist_sets(list, key, value.c_str()) != CA_SUCCESS) return nullptr;
  return owned;
}

bool isReadableFile(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && access(path.c_str(), R_OK) == 0;
}

// Without a sound card ALSA writes several lines on every attempt to play.
void quietAlsa(const char*, int, const char*, int, const char*, ...) {}

// The server or device is gone, or was never there; a sound that cannot be
// found or read is not such a failure. ALSA says "not found" of a missing
// device, which for a file we could read is what it means.
bool outputLost(int error, bool ofFile) {
  switch (error) {
  case CA_ERROR_STATE:
  case CA_ERROR_NODRIVER:
  case CA_ERROR_SYSTEM:
  case CA_ERROR_NOTAVAILABLE:
  case CA_ERROR_IO:
  case CA_ERROR_FORKED:
  case CA_ERROR_DISCONNECTED:
    return true;
  case CA_ERROR_NOTFOUND:
    return ofFile;
  default:
    return false;
  }
}

} // namespace

SoundRequest soundRequest(const std::string& file, int flags, const std::vector<std::string>& cueFolders) {
  SoundRequest request;
  request.wait = flags == 0;
  if (isReadableFile(file)) {
    request.file = file;
    return request;
  }
  const std::string name = file.substr(file.find_last_of('/') + 1);
  if (name.empty()) return request;
  for (const std::string& folder : cueFolders) {
    const std::string there = folder + "/" + name;
    if (isReadableFile(there)) {
      request.file = there;
      break;
    }
  }
  return request;
}

CanberraSound::CanberraSound(std::vector<std::string> cueFolders, std::chrono::milliseconds reconnectAfter)
    : cueFolders_(std::move(cueFolders)), reconnectAfter_(reconnectAfter) {
  snd_lib_error_set_handler(&quietAlsa);
}

CanberraSound::~CanberraSound() {
  close();
}

bool CanberraSound::open() {
  if (context_) return true;
  // Opened on the first cue. Without a server every cue would otherwise cost
  // a connection attempt; a server that starts later is found on the first
  // cue after the pause.
  const Clock::time_point now = Clock::now();
  if (now < nextConnect_) return false;
  nextConnect_ = now + reconnectAfter_;
  ca_context* context = nullptr;
  if (ca_context_create(&context) != CA_SUCCESS) return false;
  Proplist names = makeProplist(CA_PROP_APPLICATION_NAME, "Ostra Quillbay");
  if (names) ca_proplist_sets(names.get(), CA_PROP_APPLICATION_ID, "org.ostra.Quillbay");
  if (names) ca_context_change_props_full(context, names.get());
  if (ca_context_open(context) != CA_SUCCESS) {
    ca_context_destroy(context);
    return false;
  }
  context_ = context;
  return true;
}

void CanberraSound::close() {
  // Destroying the context ends its sounds and calls back while this object
  // is still whole.
  if (context_) ca_context_destroy(context_);
  context_ = nullptr;
}

void CanberraSound::finished(ca_context*, std::uint32_t id, int, void* self) {
  auto* sound = static_cast<CanberraSound*>(self);
  {
    std::lock_guard lock(sound->mutex_);
    // Ids only grow, so a late call for an older sound never ends a newer wait.
    if (id > sound->endedId_) sound->endedId_ = id;
  }
  sound->ended_.notify_all();
}

int CanberraSound::start(const SoundRequest& request, std::uint32_t id) {
  const ca_finish_callback_t callback = request.wait ? &CanberraSound::finished : nullptr;
  if (!request.file.empty()) {
    Proplist props = makeProplist(CA_PROP_MEDIA_FILENAME, request.file);
    return props ? ca_context_play_full(context_, id, props.get(), callback, this) : CA_ERROR_OOM;
  }
  int result = CA_ERROR_NOTFOUND;
  for (const char* event : kDefaultEvents) {
    Proplist props = makeProplist(CA_PROP_EVENT_ID, event);
    if (props) result = ca_context_play_full(context_, id, props.get(), callback, this);
    if (result != CA_ERROR_NOTFOUND) break;
  }
  return result;
}

void CanberraSound::play(const std::string& file, int flags) {
  const Clock::time_point asked = Clock::now();
  const SoundRequest request = soundRequest(file, flags, cueFolders_);
  if (!open()) return;
  // A new cue cuts the one still playing, as the bar expects.
  if (lastId_ != 0) ca_context_cancel(context_, lastId_);
  const std::uint32_t id = ++lastId_;

  const int result = start(request, id);
  if (result != CA_SUCCESS) {
    // Connect again on a later cue: to the server that comes back, or to one
    // that has started since this one was chosen.
    if (outputLost(result, !request.file.empty())) {
      close();
      nextConnect_ = Clock::now() + reconnectAfter_;
    }
    return;
  }
  if (!request.wait) return;

  std::optional<std::chrono::microseconds> length;
  if (!request.file.empty()) length = waveFileLength(request.file);
  const Clock::duration longest =
      length ? Clock::duration(*length + kEndMargin) : Clock::duration(kUnknownLengthWait);
  std::unique_lock lock(mutex_);
  ended_.wait_until(lock, asked + longest, [&] { return endedId_ >= id; });
}

} // namespace qb
