#include "platform/posix/sound.h"

#include <canberra.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <memory>

namespace qb {
namespace {

// The desktop's default event sounds, most specific first.
constexpr const char* kDefaultEvents[] = {"bell-window-system", "message"};
// Cues last well under a second; a sound server that never reports the end
// must not hang the bar.
constexpr std::chrono::seconds kLongestWait{30};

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

CanberraSound::~CanberraSound() {
  // Destroying the context ends its sounds and calls back while this object
  // is still whole.
  if (context_) ca_context_destroy(context_);
}

bool CanberraSound::open() {
  if (context_) return true;
  if (openFailed_) return false;
  // Opened on the first cue, and tried once: a missing sound server would
  // otherwise cost a connection attempt on every click.
  openFailed_ = true;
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
  openFailed_ = false;
  return true;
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

void CanberraSound::play(const std::string& file, int flags) {
  const SoundRequest request = soundRequest(file, flags, cueFolders_);
  if (!open()) return;
  // A new cue cuts the one still playing, as the bar expects.
  if (lastId_ != 0) ca_context_cancel(context_, lastId_);
  const std::uint32_t id = ++lastId_;

  const ca_finish_callback_t callback = request.wait ? &CanberraSound::finished : nullptr;
  int result = CA_ERROR_NOTFOUND;
  if (!request.file.empty()) {
    Proplist props = makeProplist(CA_PROP_MEDIA_FILENAME, request.file);
    if (props) result = ca_context_play_full(context_, id, props.get(), callback, this);
  } else {
    for (const char* event : kDefaultEvents) {
      Proplist props = makeProplist(CA_PROP_EVENT_ID, event);
      if (props) result = ca_context_play_full(context_, id, props.get(), callback, this);
      if (result != CA_ERROR_NOTFOUND) break;
    }
  }
  if (result != CA_SUCCESS || !request.wait) return;

  std::unique_lock lock(mutex_);
  if (!ended_.wait_for(lock, kLongestWait, [&] { return endedId_ >= id; })) {
    lock.unlock();
    ca_context_cancel(context_, id);
  }
}

} // namespace qb
