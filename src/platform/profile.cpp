#include "platform/profile.h"

#include <cerrno>
#include <limits>
#include <optional>
#include <utility>

#include "platform/profile_files.h"
#include "platform/profile_text.h"
#include "platform/shortcut.h"
#include "platform/values.h"

namespace qb {

// The store joins the file on disk and its parsed bytes.
using namespace ini;

struct ProfileStore::CachedFile {
  CachedFile(std::string fileText, const FileStamp& fileStamp, FileEncoding fileEncoding)
      : bytes(std::move(fileText)), stamp(fileStamp), encoding(fileEncoding), parsed(parseProfile(bytes)) {}
  CachedFile(const CachedFile&) = delete;
  CachedFile& operator=(const CachedFile&) = delete;

  // The file's bytes, or its text in UTF-8 when the file is in UTF-16.
  // `parsed` views into it: never moved or changed.
  const std::string bytes;
  const FileStamp stamp;
  const FileEncoding encoding;
  const ParsedProfile parsed;
};

namespace {

// Two looks at a path found the same file, or the same absence of one.
bool sameVersion(const FileStatus& a, const FileStatus& b) {
  return a.kind == b.kind && a.stamp == b.stamp;
}

// True when `text`, one of the host's texts, comes back as it is from a file
// in UTF-16: not so for bytes that are no UTF-8 on Linux (a Latin-1 file
// name), nor for U+00FF there, which reads back as the record separator.
bool keptByUtf16(std::string_view text) {
  return hostTextFromUtf8(utf16leToUtf8(utf8ToUtf16le(utf8FromHostText(text)))) == text;
}

// A value as a buffer of `bufferSize` bytes takes it from a file in the
// host's code page: the buffer counts the file's bytes, not UTF-8's.
std::string cutToCodePageBuffer(const std::string& value, std::size_t bufferSize) {
  return bufferSize == 0 ? std::string() : firstCodePageBytes(value, bufferSize - 1);
}

// True when `text` can be written to a file in the host's code page.
bool keptByCodePage(std::string_view text) {
  return codePageFileOfText(std::string(text)).has_value();
}

} // namespace

ProfileStore::ProfileStore() : created_(currentFileTime()), batch_(std::make_unique<ProfileEdits>()) {}

ProfileStore::~ProfileStore() = default;

FileStatus ProfileStore::look(const std::string& path) const {
  ++looks_;
  return fileStatus(path);
}

bool ProfileStore::load(const std::string& path, const CachedFile*& file) {
  const bool inRun = readsDepth_ > 0 && path == readsPath_;
  if (inRun && readsLoaded_) {
    file = readsLoaded_->file;
    lastError_ = readsLoaded_->error;
    return readsLoaded_->readable;
  }
  const bool readable = loadFromDisk(path, file);
  if (inRun) readsLoaded_ = Loaded{readable, file, lastError_};
  return readable;
}

bool ProfileStore::loadFromDisk(const std::string& path, const CachedFile*& file) {
  file = nullptr;
  // A look on every read outside a run: a change by any writer shows in the
  // stamp. Only a regular file is ever opened; a FIFO or a device reads as
  // missing.
  const FileStatus status = look(path);
  if (status.kind != FileKind::regular) {
    cache_.erase(path);
    lastError_ = status.error;
    return status.kind == FileKind::missing;
  }
  if (status.stamp.size > kLargestFile) {
    cache_.erase(path);
    lastError_ = EFBIG;
    return false;
  }
  auto it = cache_.find(path);
  if (it != cache_.end() && it->second->stamp == status.stamp) {
    file = it->second.get();
    return true;
  }
  std::string bytes;
  FileStamp stamp;
  const ReadResult result = readRegularFile(path, bytes, stamp);
  if (result != ReadResult::ok) {
    cache_.erase(path);
    lastError_ = errno;
    return result == ReadResult::missing;
  }
  // Grown past the limit since the look: refused as a large file is.
  if (static_cast<std::int64_t>(bytes.size()) > kLargestFile) {
    cache_.erase(path);
    lastError_ = EFBIG;
    return false;
  }
  ++parses_;
  const FileEncoding encoding = encodingOf(bytes);
  bytes = encoding == FileEncoding::bytes ? textOfCodePageFile(std::move(bytes))
                                          : utf8OfUtf16File(bytes, encoding);
  auto entry = std::make_unique<CachedFile>(std::move(bytes), stamp, encoding);
  file = entry.get();
  cache_.insert_or_assign(path, std::move(entry));
  return true;
}

std::string ProfileStore::read(const std::string& path, std::string_view section, std::string_view key,
                               std::string_view defaultValue, std::size_t bufferSize) {
  constexpr std::size_t kWhole = std::numeric_limits<std::size_t>::max();
  if (batchDepth_ > 0 && path == batchPath_) {
    if (const std::string* written = batch_->find(section, key))
      return cutToCodePageBuffer(valueAsRead(*written, kWhole), bufferSize);
  }
  const CachedFile* file = nullptr;
  load(path, file);
  // Two calls, not one with `file ? file->parsed : ParsedProfile{}`: that
  // would copy the whole parsed file on every read.
  if (file == nullptr)
    return cutToCodePageBuffer(lookup(ParsedProfile{}, section, key, defaultValue, kWhole), bufferSize);
  if (file->encoding != FileEncoding::bytes) {
    // Looked up in UTF-8, then cut to the buffer in the host's own texts.
    const std::string value = lookup(file->parsed, utf8FromHostText(section), utf8FromHostText(key),
                                     utf8FromHostText(defaultValue), std::numeric_limits<std::size_t>::max());
    return bufferSize == 0 ? std::string() : firstBytes(hostTextFromUtf8(value), bufferSize - 1);
  }
  return cutToCodePageBuffer(lookup(file->parsed, section, key, defaultValue, kWhole), bufferSize);
}

bool ProfileStore::write(const std::string& path, std::string_view section, std::string_view key,
                         std::string_view value) {
  if (!writableKey(section, key, value)) {
    lastError_ = EINVAL;
    return false;
  }
  if (batchDepth_ > 0 && path == batchPath_) {
    if (batch_->empty()) {
      // A file that cannot be written fails every write of the batch at once;
      // one that moved from the version settled on is for endBatch to report.
      const CachedFile* file = nullptr;
      FileStatus base;
      batchFailed_ = !movedFromSettled(path) && !loadBase(path, file, base);
    }
    batch_->set(section, key, value);
    return !batchFailed_;
  }
  ProfileEdits edits;
  edits.set(section, key, value);
  return apply(path, edits);
}

bool ProfileStore::loadBase(const std::string& path, const CachedFile*& file, FileStatus& base) {
  file = nullptr;
  // A write builds on the file as it is now, never on a run's earlier look.
  readsLoaded_.reset();
  base = look(path);
  if (base.kind == FileKind::regular || base.kind == FileKind::missing) {
    if (!load(path, file)) return false; // an unreadable file cannot be edited in place
    if (file != nullptr) base.stamp = file->stamp;
    return true;
  }
  // Anything else in the file's place is written over only once the caller
  // has settled on replacing it; a folder never is.
  const auto settled = settled_.find(path);
  if (base.error != EISDIR && settled != settled_.end() && replaceable_.contains(path) &&
      sameVersion(*settled->second, base))
    return true;
  cache_.erase(path);
  lastError_ = base.error;
  return false;
}

bool ProfileStore::movedFromSettled(const std::string& path) const {
  const auto settled = settled_.find(path);
  return settled != settled_.end() && !sameVersion(*settled->second, look(path));
}

bool ProfileStore::apply(const std::string& path, const ProfileEdits& edits,
                         const std::function<bool()>& commit) {
  const bool guarded = settled_.contains(path);
  if (guarded && movedFromSettled(path)) {
    lastError_ = kChangedUnderWrite;
    return false;
  }
  const CachedFile* file = nullptr;
  FileStatus base;
  if (!loadBase(path, file, base)) return false;
  if (guarded && !sameVersion(*settled_.at(path), base)) {
    lastError_ = kChangedUnderWrite;
    return false;
  }
  // An edit that lands between this read and the rename must not be lost:
  // the new file takes the old one's place only while it is the one read.
  std::function<bool()> unchanged;
  if (guarded) unchanged = [this, &path, &base] { return sameVersion(look(path), base); };
  // A file in the code page takes only what the code page holds: nothing is
  // changed on its way in.
  if ((file == nullptr || file->encoding == FileEncoding::bytes) && !edits.all(keptByCodePage)) {
    lastError_ = EILSEQ;
    return false;
  }
  if (file == nullptr)
    return store(path, edits.applyTo(std::string_view(), ParsedProfile{}), FileEncoding::bytes, unchanged,
                 commit);
  if (file->encoding == FileEncoding::bytes)
    return store(path, edits.applyTo(file->bytes, file->parsed), FileEncoding::bytes, unchanged, commit);
  // A file in UTF-16 stays in its UTF-16, edited as UTF-8 text. What it
  // would not give back as written is refused, never changed on its way in.
  if (!edits.all(keptByUtf16)) {
    lastError_ = EILSEQ;
    return false;
  }
  return store(path, edits.recoded(utf8FromHostText).applyTo(file->bytes, file->parsed), file->encoding,
               unchanged, commit);
}

bool ProfileStore::store(const std::string& path, std::string edited, FileEncoding encoding,
                         const std::function<bool()>& unchanged, const std::function<bool()>& commit) {
  std::optional<std::string> target = writeTarget(path);
  FileStatus status = target ? look(*target) : FileStatus{FileKind::failed, {}, 0, 0, 0, ELOOP};
  if (status.kind != FileKind::regular && status.kind != FileKind::missing) {
    // Only a non-regular file settled on gets here (loadBase): it is never
    // written through; the path itself, a link or the file, is replaced.
    if (!replaceable_.contains(path) || status.error == EISDIR) {
      lastError_ = status.error;
      return false;
    }
    target = path;
    status = FileStatus{};
  }
  std::optional<FileStatus> original;
  if (status.kind == FileKind::regular) {
    // The file's own write protection holds as a read-only folder's does.
    if (!userMayWrite(*target, status)) {
      lastError_ = errno;
      return false;
    }
    original = status;
  }
  FileStamp written;
  const std::optional<std::string> encoded =
      encoding == FileEncoding::bytes ? codePageFileOfText(edited) : utf16FileOfUtf8(edited, encoding);
  if (!encoded) {
    lastError_ = EILSEQ;
    return false;
  }
  if (!replaceFile(*target, *encoded, original, written, unchanged, commit)) {
    lastError_ = errno;
    return false;
  }
  // Cache what was written, so the next read needs no parse. The rename moved
  // the change time, so the stamp is taken again from the path.
  const FileStatus now = look(path);
  // The next read of a run takes the file as written.
  readsLoaded_.reset();
  if (now.kind == FileKind::regular && now.stamp.sameFile(written)) {
    ++parses_;
    cache_.insert_or_assign(path, std::make_unique<CachedFile>(std::move(edited), now.stamp, encoding));
  } else {
    cache_.erase(path);
  }
  // What this store wrote is what its caller holds.
  if (const auto settled = settled_.find(path); settled != settled_.end()) *settled->second = now;
  return true;
}

void ProfileStore::beginReads(const std::string& path) {
  if (readsDepth_++ > 0) return;
  readsPath_ = path;
  readsLoaded_.reset();
}

void ProfileStore::endReads() {
  if (readsDepth_ == 0 || --readsDepth_ > 0) return;
  readsLoaded_.reset();
}

bool ProfileStore::canRead(const std::string& path) {
  const CachedFile* file = nullptr;
  return load(path, file);
}

int ProfileStore::readFailure(const std::string& path) {
  const FileStatus status = look(path);
  if (status.kind == FileKind::missing) return ENOENT;
  const CachedFile* file = nullptr;
  if (!load(path, file)) return lastError_;
  return file != nullptr ? 0 : ENOENT;
}

bool ProfileStore::keeps(const std::string& path, std::string_view text) {
  const CachedFile* file = nullptr;
  if (!load(path, file)) return true; // its write fails whatever it holds
  return file == nullptr || file->encoding == FileEncoding::bytes ? keptByCodePage(text) : keptByUtf16(text);
}

bool ProfileStore::fileHasKey(const std::string& path, std::string_view section, std::string_view key) {
  const CachedFile* file = nullptr;
  if (!load(path, file) || file == nullptr) return false;
  const Section* found = file->parsed.findSection(section);
  return found != nullptr && ParsedProfile::findKey(*found, key) != nullptr;
}

void ProfileStore::settle(const std::string& path, bool replaceOther) {
  settled_.insert_or_assign(path, std::make_unique<FileStatus>(look(path)));
  if (replaceOther)
    replaceable_.insert(path);
  else
    replaceable_.erase(path);
}

bool ProfileStore::changedSince(const std::string& path) const {
  if (settled_.contains(path)) return movedFromSettled(path);
  const auto it = cache_.find(path);
  const FileStatus status = look(path);
  if (status.kind == FileKind::missing || status.kind == FileKind::failed) return it != cache_.end();
  return it == cache_.end() || !(it->second->stamp == status.stamp);
}

std::size_t ProfileStore::removeStaleTemporaries(const std::string& path) {
  const std::optional<std::string> target = writeTarget(path);
  return target ? ini::removeStaleTemporaries(*target, created_) : 0;
}

std::string ProfileStore::readFromBytes(std::string_view bytes, std::string_view section,
                                        std::string_view key, std::string_view defaultValue,
                                        std::size_t bufferSize) {
  return lookup(parseProfile(bytes), section, key, defaultValue, bufferSize);
}

} // namespace qb
