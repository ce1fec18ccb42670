#include "platform/posix/sound.h"

#include <canberra.h>
#include <dlfcn.h>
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

bool isReadableFile(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && access(path.c_str(), R_OK) == 0;
}

// Without a sound card ALSA writes several lines on every attempt to play.
void quietAlsa(const char*, int, const char*, int, const char*, ...) {}
using AlsaErrorHandler = void (*)(const char*, int, const char*, int, const char*, ...);

// Finds a function of a loaded library by name, as the type it has there.
template <class Function> bool lookUp(void* library, const char* name, Function& function) {
  function = reinterpret_cast<Function>(::dlsym(library, name));
  return function != nullptr;
}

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

// The functions of libcanberra the cues use. The library (and the sound
// server's libraries it brings) is loaded on the first cue, not with the
// program: most starts play none before the bar is on the screen. Once
// loaded it stays, as its threads may.
struct CanberraSound::Library {
  decltype(&ca_context_create) contextCreate = nullptr;
  decltype(&ca_context_destroy) contextDestroy = nullptr;
  decltype(&ca_context_open) contextOpen = nullptr;
  decltype(&ca_context_change_props_full) changeProps = nullptr;
  decltype(&ca_context_play_full) playFull = nullptr;
  decltype(&ca_context_cancel) cancel = nullptr;
  decltype(&ca_proplist_create) proplistCreate = nullptr;
  decltype(&ca_proplist_destroy) proplistDestroy = nullptr;
  decltype(&ca_proplist_sets) proplistSets = nullptr;

  // Null when libcanberra is not installed or lacks a function.
  static std::unique_ptr<Library> load() {
    void* handle = ::dlopen("libcanberra.so.0", RTLD_NOW | RTLD_LOCAL);
    if (!handle) return nullptr;
    auto library = std::make_unique<Library>();
    const bool whole = lookUp(handle, "ca_context_create", library->contextCreate) &&
                       lookUp(handle, "ca_context_destroy", library->contextDestroy) &&
                       lookUp(handle, "ca_context_open", library->contextOpen) &&
                       lookUp(handle, "ca_context_change_props_full", library->changeProps) &&
                       lookUp(handle, "ca_context_play_full", library->playFull) &&
                       lookUp(handle, "ca_context_cancel", library->cancel) &&
                       lookUp(handle, "ca_proplist_create", library->proplistCreate) &&
                       lookUp(handle, "ca_proplist_destroy", library->proplistDestroy) &&
                       lookUp(handle, "ca_proplist_sets", library->proplistSets);
    if (!whole) return nullptr;
    // ALSA is loaded by libcanberra's output; quieted before it first speaks.
    if (void* alsa = ::dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL)) {
      int (*setErrorHandler)(AlsaErrorHandler) = nullptr;
      if (lookUp(alsa, "snd_lib_error_set_handler", setErrorHandler)) setErrorHandler(&quietAlsa);
    }
    return library;
  }

  struct ProplistDestroy {
    const Library* library;
    void operator()(ca_proplist* list) const { library->proplistDestroy(list); }
  };
  using Proplist = std::unique_ptr<ca_proplist, ProplistDestroy>;

  Proplist makeProplist(const char* key, const std::string& value) const {
    ca_proplist* list = nullptr;
    if (proplistCreate(&list) != CA_SUCCESS) return Proplist(nullptr, ProplistDestroy{this});
    Proplist owned(list, ProplistDestroy{this});
    if (proplistSets(list, key, value.c_str()) != CA_SUCCESS) return Proplist(nullptr, ProplistDestroy{this});
    return owned;
  }
};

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
    : cueFolders_(std::move(cueFolders)), reconnectAfter_(reconnectAfter) {}

CanberraSound::~CanberraSound() {
  {
    // Cues not started yet would be cut at once by the close below.
    std::lock_guard lock(queueMutex_);
    stopping_ = true;
    queue_.clear();
  }
  queueChanged_.notify_all();
  if (player_.joinable()) player_.join();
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
  if (!library_) library_ = Library::load();
  if (!library_) return false;
  const Library& ca = *library_;
  ca_context* context = nullptr;
  if (ca.contextCreate(&context) != CA_SUCCESS) return false;
  Library::Proplist names = ca.makeProplist(CA_PROP_APPLICATION_NAME, "Ostra Quillbay");
  if (names) ca.proplistSets(names.get(), CA_PROP_APPLICATION_ID, "org.ostra.Quillbay");
  if (names) ca.changeProps(context, names.get());
  if (ca.contextOpen(context) != CA_SUCCESS) {
    ca.contextDestroy(context);
    return false;
  }
  context_ = context;
  return true;
}

void CanberraSound::close() {
  // Destroying the context ends its sounds and calls back while this object
  // is still whole.
  if (context_) library_->contextDestroy(context_);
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
  const Library& ca = *library_;
  const ca_finish_callback_t callback = request.wait ? &CanberraSound::finished : nullptr;
  if (!request.file.empty()) {
    Library::Proplist props = ca.makeProplist(CA_PROP_MEDIA_FILENAME, request.file);
    return props ? ca.playFull(context_, id, props.get(), callback, this) : CA_ERROR_OOM;
  }
  int result = CA_ERROR_NOTFOUND;
  for (const char* event : kDefaultEvents) {
    Library::Proplist props = ca.makeProplist(CA_PROP_EVENT_ID, event);
    if (props) result = ca.playFull(context_, id, props.get(), callback, this);
    if (result != CA_ERROR_NOTFOUND) break;
  }
  return result;
}

void CanberraSound::play(const std::string& file, int flags) {
  const Clock::time_point asked = Clock::now();
  SoundRequest request = soundRequest(file, flags, cueFolders_);
  const bool wait = request.wait;
  std::unique_lock lock(queueMutex_);
  if (!player_.joinable()) player_ = std::thread([this] { playInTurn(); });
  const std::uint64_t ticket = ++lastTicket_;
  queue_.push_back({std::move(request), asked, ticket});
  queueChanged_.notify_all();
  if (wait) queueChanged_.wait(lock, [&] { return doneTicket_ >= ticket; });
}

void CanberraSound::playInTurn() {
  std::unique_lock lock(queueMutex_);
  for (;;) {
    queueChanged_.wait(lock, [&] { return stopping_ || !queue_.empty(); });
    if (queue_.empty()) return;
    const Queued next = std::move(queue_.front());
    queue_.pop_front();
    lock.unlock();
    playNow(next.request, next.asked);
    lock.lock();
    doneTicket_ = next.ticket;
    queueChanged_.notify_all();
  }
}

void CanberraSound::playNow(const SoundRequest& request, Clock::time_point asked) {
  if (!open()) return;
  // A new cue cuts the one still playing, as the bar expects.
  if (lastId_ != 0) library_->cancel(context_, lastId_);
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
