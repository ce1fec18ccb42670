#include "platform/profile.h"

#include "platform/values.h"

#include <cerrno>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <functional>
#include <optional>
#include <random>
#include <unordered_map>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qb {

namespace {

constexpr std::string_view lineEnd = "\r\n";

char foldAscii(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Hash and equality that ignore ASCII case, so lookups need no folded copies.
struct FoldedHash {
  std::size_t operator()(std::string_view text) const noexcept {
    std::size_t hash = 14695981039346656037ULL;
    for (const char c : text) {
      hash = (hash ^ static_cast<unsigned char>(foldAscii(c))) * 1099511628211ULL;
    }
    return hash;
  }
};

struct FoldedEqual {
  bool operator()(std::string_view a, std::string_view b) const noexcept { return equalsIgnoreCase(a, b); }
};

template <typename Value>
using FoldedMap = std::unordered_map<std::string_view, Value, FoldedHash, FoldedEqual>;

bool isBlank(char c) {
  return c == ' ' || c == '\t' || c == '\v';
}
bool isSpaceOrTab(char c) {
  return c == ' ' || c == '\t';
}

template <typename Pred> std::string_view trimBoth(std::string_view text, Pred drop) {
  while (!text.empty() && drop(text.front())) {
    text.remove_prefix(1);
  }
  while (!text.empty() && drop(text.back())) {
    text.remove_suffix(1);
  }
  return text;
}

std::string_view trimCallerName(std::string_view name) {
  return trimBoth(name, [](char c) { return c == ' '; });
}

struct KeyLine {
  std::size_t begin = 0; // first byte of the line
  std::size_t next = 0;  // first byte after its line end
  bool hasLineEnd = false;
  std::string_view name;  // trimmed, as spelled in the file
  std::string_view value; // trimmed, quotes still on
};

struct Section {
  std::size_t headerNext = 0; // first byte after the header line
  bool headerHasLineEnd = false;
  std::vector<KeyLine> keys; // every key line, in file order
  FoldedMap<std::size_t> firstKey;
};

// Sections and keys of a profile file, as views into its bytes; the bytes must
// outlive it and stay where they are.
struct ParsedProfile {
  std::vector<Section> sections; // first section of each name only
  FoldedMap<std::size_t> firstSection;

  const Section* findSection(std::string_view name) const {
    const auto it = firstSection.find(trimCallerName(name));
    return it == firstSection.end() ? nullptr : &sections[it->second];
  }

  static const KeyLine* findKey(const Section& section, std::string_view name) {
    const auto it = section.firstKey.find(trimCallerName(name));
    return it == section.firstKey.end() ? nullptr : &section.keys[it->second];
  }
};

ParsedProfile parseProfile(std::string_view bytes) {
  ParsedProfile parsed;
  Section* current = nullptr; // null before the first header and in ignored copies
  std::size_t pos = 0;
  while (pos < bytes.size()) {
    const std::size_t begin = pos;
    std::size_t end = bytes.find_first_of("\r\n", begin);
    std::size_t next = 0;
    if (end == std::string_view::npos) {
      end = bytes.size();
      next = end;
    } else if (bytes[end] == '\r' && end + 1 < bytes.size() && bytes[end + 1] == '\n') {
      next = end + 2;
    } else {
      next = end + 1;
    }
    pos = next;
    const bool hasLineEnd = next != end;
    std::string_view line = bytes.substr(begin, end - begin);

    std::size_t first = 0;
    while (first < line.size() && isBlank(line[first])) {
      ++first;
    }
    if (first < line.size() && line[first] == '[') {
      std::string_view name = line.substr(first + 1);
      name = trimBoth(name.substr(0, name.find(']')), isBlank);
      const auto [it, added] = parsed.firstSection.try_emplace(name, parsed.sections.size());
      if (added) {
        current = &parsed.sections.emplace_back();
        current->headerNext = next;
        current->headerHasLineEnd = hasLineEnd;
      } else {
        current = nullptr;
      }
      continue;
    }
    if (current == nullptr || (first < line.size() && line[first] == ';')) {
      continue;
    }
    const std::size_t equals = line.find('=');
    if (equals == std::string_view::npos) {
      continue;
    }
    KeyLine key;
    key.begin = begin;
    key.next = next;
    key.hasLineEnd = hasLineEnd;
    key.name = trimBoth(line.substr(0, equals), isSpaceOrTab);
    key.value = trimBoth(line.substr(equals + 1), isBlank);
    current->firstKey.try_emplace(key.name, current->keys.size());
    current->keys.push_back(key);
  }
  return parsed;
}

// At most bufferSize - 1 bytes, as a caller's buffer with its terminator holds.
std::string cutToBuffer(std::string_view text, std::size_t bufferSize) {
  if (bufferSize == 0) {
    return {};
  }
  return std::string(text.substr(0, bufferSize - 1));
}

std::string lookup(const ParsedProfile& parsed, std::string_view section, std::string_view key,
                   std::string_view defaultValue, std::size_t bufferSize) {
  const Section* found = parsed.findSection(section);
  const KeyLine* line = found == nullptr ? nullptr : ParsedProfile::findKey(*found, key);
  if (line == nullptr) {
    return cutToBuffer(trimTrailingSpaces(defaultValue), bufferSize);
  }
  std::string_view value = line->value;
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front()) {
    value = value.substr(1, value.size() - 2);
  }
  return cutToBuffer(value, bufferSize);
}

// The file's bytes with one key set, every other byte kept.
std::string editedBytes(std::string_view bytes, const ParsedProfile& parsed, std::string_view section,
                        std::string_view key, std::string_view value) {
  const std::string_view sectionName = trimCallerName(section);
  const std::string_view keyName = trimCallerName(key);
  std::string result;
  result.reserve(bytes.size() + sectionName.size() + keyName.size() + value.size() + 8);

  const Section* found = parsed.findSection(sectionName);
  if (found == nullptr) {
    result.append(bytes);
    if (!bytes.empty() && bytes.back() != '\n' && bytes.back() != '\r') {
      result.append(lineEnd);
    }
    result.append("[").append(sectionName).append("]").append(lineEnd);
    result.append(keyName).append("=").append(value).append(lineEnd);
    return result;
  }

  if (const KeyLine* line = ParsedProfile::findKey(*found, keyName)) {
    result.append(bytes.substr(0, line->begin));
    result.append(line->name).append("=").append(value).append(lineEnd);
    result.append(bytes.substr(line->next));
    return result;
  }

  // After the section's last key line, or after its header when it has none.
  std::size_t at = found->headerNext;
  bool hasLineEnd = found->headerHasLineEnd;
  if (!found->keys.empty()) {
    at = found->keys.back().next;
    hasLineEnd = found->keys.back().hasLineEnd;
  }
  result.append(bytes.substr(0, at));
  if (!hasLineEnd) {
    result.append(lineEnd);
  }
  result.append(keyName).append("=").append(value).append(lineEnd);
  result.append(bytes.substr(at));
  return result;
}

struct FileStamp {
  dev_t device = 0;
  ino_t inode = 0;
  off_t size = 0;
  timespec modified{};
  // The change time moves on every write and cannot be set back by hand, so
  // it catches a same-size edit whose modification time was restored.
  timespec changed{};

  static FileStamp of(const struct stat& info) {
    return {info.st_dev, info.st_ino, info.st_size, info.st_mtim, info.st_ctim};
  }

  bool operator==(const FileStamp& other) const {
    return device == other.device && inode == other.inode && size == other.size &&
           modified.tv_sec == other.modified.tv_sec && modified.tv_nsec == other.modified.tv_nsec &&
           changed.tv_sec == other.changed.tv_sec && changed.tv_nsec == other.changed.tv_nsec;
  }
};

class FileDescriptor {
public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  ~FileDescriptor() {
    if (fd_ >= 0) {
      ::close(fd_);
    }
  }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  int get() const { return fd_; }
  // Closes now so that a failing close can be seen.
  bool close() {
    const int fd = fd_;
    fd_ = -1;
    return ::close(fd) == 0;
  }

private:
  int fd_;
};

enum class ReadResult { ok, missing, failed };

// Reads a regular file whole; `info` is taken before reading, so a change made
// while reading shows as a different stamp next time.
ReadResult readRegularFile(const std::string& path, std::string& bytes, struct stat& info) {
  FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (file.get() < 0) {
    return errno == ENOENT || errno == ENOTDIR ? ReadResult::missing : ReadResult::failed;
  }
  if (::fstat(file.get(), &info) != 0 || !S_ISREG(info.st_mode)) {
    return ReadResult::failed;
  }
  bytes.clear();
  bytes.reserve(static_cast<std::size_t>(info.st_size));
  char chunk[65536];
  for (;;) {
    const ssize_t got = ::read(file.get(), chunk, sizeof chunk);
    if (got < 0 && errno == EINTR) {
      continue;
    }
    if (got < 0) {
      return ReadResult::failed;
    }
    if (got == 0) {
      return ReadResult::ok;
    }
    bytes.append(chunk, static_cast<std::size_t>(got));
  }
}

bool writeAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t put = ::write(fd, bytes.data(), bytes.size());
    if (put < 0 && errno == EINTR) {
      continue;
    }
    if (put <= 0) {
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(put));
  }
  return true;
}

// Creates a new file `.NAME.XXXXXX` in `folder` with a random suffix. The
// kernel applies the umask to `mode`, as for any plain create.
int createTemporary(const std::filesystem::path& folder, const std::string& name, mode_t mode,
                    std::string& temporary) {
  static constexpr std::string_view letters =
      "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  // Unpredictable enough for a name that O_EXCL guards anyway; a clock seed
  // cannot fail the way a random device can.
  thread_local std::mt19937_64 random{
      static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()) ^
      (static_cast<std::uint64_t>(::getpid()) << 32)};
  std::uniform_int_distribution<std::size_t> pick(0, letters.size() - 1);
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string suffix(6, ' ');
    for (char& c : suffix) {
      c = letters[pick(random)];
    }
    temporary = (folder / ("." + name + "." + suffix)).string();
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd >= 0 || errno != EEXIST) {
      return fd;
    }
  }
  return -1;
}

// Replaces the file at `path` with `bytes` through a temporary file in the
// same folder, so that readers see the old or the new file, never a torn one.
// `written` receives the identity of the new file. With `commit`, the complete
// new file replaces the old one only when `commit` returns true.
bool replaceFile(const std::string& path, std::string_view bytes, const std::optional<struct stat>& original,
                 struct stat& written, const std::function<bool()>& commit) {
  const std::filesystem::path target(path);
  const std::filesystem::path folder =
      target.has_parent_path() ? target.parent_path() : std::filesystem::path(".");
  std::string temporary;
  FileDescriptor file(createTemporary(folder, target.filename().string(), 0666, temporary));
  if (file.get() < 0) {
    return false; // missing, read-only or not a folder: nothing was created
  }
  const auto fail = [&temporary] {
    ::unlink(temporary.c_str());
    return false;
  };
  if (original) {
    if (original->st_uid != ::geteuid() || original->st_gid != ::getegid()) {
      if (::fchown(file.get(), original->st_uid, original->st_gid) != 0) {
        // Only a privileged writer may hand the file back to its owner; the
        // new contents matter more than the owner, so go on.
      }
    }
    // The old file's bits exactly, whatever the umask.
    if (::fchmod(file.get(), original->st_mode & 07777) != 0) {
      return fail();
    }
  }
  if (!writeAll(file.get(), bytes) || ::fsync(file.get()) != 0 || ::fstat(file.get(), &written) != 0 ||
      !file.close()) {
    return fail();
  }
  if (commit && !commit()) {
    return fail();
  }
  if (::rename(temporary.c_str(), path.c_str()) != 0) {
    // Once `commit` has run, the new file may be the only copy of what it
    // holds (the caller may have removed another file): keep it.
    if (commit) {
      return false;
    }
    return fail();
  }
  // Make the rename itself durable; the new file is in place either way.
  FileDescriptor folderFd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (folderFd.get() >= 0) {
    ::fsync(folderFd.get());
  }
  return true;
}

// Where a write goes: through a symbolic link to its target, so the link stays.
std::string writeTarget(const std::string& path) {
  struct stat info {};
  if (::lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode)) {
    std::error_code error;
    const std::filesystem::path resolved = std::filesystem::canonical(path, error);
    if (!error) {
      return resolved.string();
    }
  }
  return path;
}

} // namespace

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

bool ProfileStore::store(const std::string& path, std::string edited, const std::function<bool()>& commit) {
  const std::string target = writeTarget(path);
  struct stat info {};
  std::optional<struct stat> original;
  if (::stat(target.c_str(), &info) == 0) {
    if (!S_ISREG(info.st_mode)) return false;
    original = info;
  }
  struct stat written {};
  if (!replaceFile(target, edited, original, written, commit)) {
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
  batchConditions_.clear();
  batchAbandoned_ = false;
}

bool ProfileStore::endBatch(std::function<bool()> commit) {
  if (batchDepth_ == 0) return true;
  if (commit) batchConditions_.push_back(std::move(commit));
  if (--batchDepth_ > 0) return true;
  std::unique_ptr<CachedFile> pending = std::move(pending_);
  std::vector<std::function<bool()>> conditions = std::move(batchConditions_);
  batchConditions_.clear();
  if (batchAbandoned_) return false;
  if (!pending) return true;
  if (batchFailed_) return false;
  std::function<bool()> all;
  if (!conditions.empty()) {
    all = [&conditions] {
      for (const auto& condition : conditions) {
        if (!condition()) return false;
      }
      return true;
    };
  }
  return store(batchPath_, pending->bytes, all);
}

void ProfileStore::abandonBatch() {
  if (batchDepth_ == 0) return;
  batchAbandoned_ = true;
  endBatch();
}

std::string ProfileStore::readFromBytes(std::string_view bytes, std::string_view section,
                                        std::string_view key, std::string_view defaultValue,
                                        std::size_t bufferSize) {
  return lookup(parseProfile(bytes), section, key, defaultValue, bufferSize);
}

} // namespace qb
