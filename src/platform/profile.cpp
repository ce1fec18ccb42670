#include "platform/profile.h"

#include <optional>
#include <sys/stat.h>

#include "platform/profile_files.h"
#include "platform/profile_text.h"

namespace qb {

// The store joins the file on disk and its parsed bytes.
using namespace ini;

struct ProfileStore::CachedFile {
  CachedFile(std::string fileBytes, const FileStamp& fileStamp)
      : bytes(std::move(fileBytes)), stamp(fileStamp), parsed(parseProfile(bytes)) {}
  CachedFile(const CachedFile&) = delete;
  CachedFile& operator=(const CachedFile&) = delete;

  const std::string bytes; // `parsed` views into it: never moved or changed
  const FileStamp stamp;
  const ParsedProfile parsed;
};

ProfileStore::ProfileStore() = default;
ProfileStore::~ProfileStore() = default;

std::string ProfileStore::read(const std::string& path, std::string_view section, std::string_view key,
                               std::string_view defaultValue, std::size_t bufferSize) {
  if (pending_ && path == batchPath_) return lookup(pending_->parsed, section, key, defaultValue, bufferSize);
  // A stat on every read: a change by any writer shows in the stamp.
  struct stat info {};
  const bool fresh = ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
  auto it = cache_.find(path);
  if (fresh && it != cache_.end() && it->second->stamp == FileStamp::of(info)) {
    return lookup(it->second->parsed, section, key, defaultValue, bufferSize);
  }
  std::string bytes;
  if (!fresh || readRegularFile(path, bytes, info) != ReadResult::ok) {
    cache_.erase(path);
    return lookup(ParsedProfile{}, section, key, defaultValue, bufferSize);
  }
  ++parses_;
  auto entry = std::make_unique<CachedFile>(std::move(bytes), FileStamp::of(info));
  it = cache_.insert_or_assign(path, std::move(entry)).first;
  return lookup(it->second->parsed, section, key, defaultValue, bufferSize);
}

bool ProfileStore::write(const std::string& path, std::string_view section, std::string_view key,
                         std::string_view value) {
  const bool batched = batchDepth_ > 0 && path == batchPath_;
  if (batched && pending_) {
    ++parses_;
    pending_ = std::make_unique<CachedFile>(
        editedBytes(pending_->bytes, pending_->parsed, section, key, value), FileStamp{});
    return !batchFailed_;
  }

  const std::string target = writeTarget(path);
  std::string bytes;
  struct stat info {};
  bool exists = false;
  switch (readRegularFile(target, bytes, info)) {
  case ReadResult::ok:
    exists = true;
    break;
  case ReadResult::missing:
    bytes.clear();
    break;
  case ReadResult::failed:
    // A folder or an unreadable file cannot be edited in place.
    if (!batched) return false;
    batchFailed_ = true;
    bytes.clear();
    break;
  }

  // The cached parse serves when the file is the one last seen.
  const auto it = cache_.find(path);
  std::string edited;
  if (exists && it != cache_.end() && it->second->stamp == FileStamp::of(info)) {
    edited = editedBytes(it->second->bytes, it->second->parsed, section, key, value);
  } else {
    ++parses_;
    edited = editedBytes(bytes, parseProfile(bytes), section, key, value);
  }
  if (batched) {
    ++parses_;
    pending_ = std::make_unique<CachedFile>(std::move(edited), FileStamp{});
    return !batchFailed_;
  }
  return store(path, std::move(edited));
}

bool ProfileStore::store(const std::string& path, std::string edited) {
  const std::string target = writeTarget(path);
  struct stat info {};
  std::optional<struct stat> original;
  if (::stat(target.c_str(), &info) == 0) {
    if (!S_ISREG(info.st_mode)) return false;
    original = info;
  }
  struct stat written {};
  if (!replaceFile(target, edited, original, written)) {
    return false;
  }
  // Cache what was written, so the next read needs no parse. The rename moved
  // the change time, so the stamp is taken again from the path.
  struct stat now {};
  if (::stat(path.c_str(), &now) == 0 && now.st_dev == written.st_dev && now.st_ino == written.st_ino) {
    ++parses_;
    cache_.insert_or_assign(path, std::make_unique<CachedFile>(std::move(edited), FileStamp::of(now)));
  } else {
    cache_.erase(path);
  }
  return true;
}

void ProfileStore::beginBatch(const std::string& path) {
  if (batchDepth_++ > 0) return;
  batchPath_ = path;
  batchFailed_ = false;
  pending_.reset();
}

bool ProfileStore::endBatch() {
  if (batchDepth_ == 0 || --batchDepth_ > 0) return true;
  std::unique_ptr<CachedFile> pending = std::move(pending_);
  if (!pending) return true;
  if (batchFailed_) return false;
  return store(batchPath_, pending->bytes);
}

std::string ProfileStore::readFromBytes(std::string_view bytes, std::string_view section,
                                        std::string_view key, std::string_view defaultValue,
                                        std::size_t bufferSize) {
  return lookup(parseProfile(bytes), section, key, defaultValue, bufferSize);
}

} // namespace qb
