#pragma once
// Profile (INI) files: read one key, write one key, byte-exact, with the
// rules of the platform's private-profile functions.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace qb {

namespace ini {
class ProfileEdits;
struct FileStatus;
enum class FileEncoding;
} // namespace ini

// Reads and writes keys of profile files. Keeps a parsed copy of each file it
// read, keyed on the file's identity, size and modification time, so that
// reading many keys of an unchanged file parses it once; every read still sees
// every earlier write, whoever made it.
class ProfileStore {
public:
  ProfileStore();
  ~ProfileStore();
  ProfileStore(const ProfileStore&) = delete;
  ProfileStore& operator=(const ProfileStore&) = delete;

  // The value of `key` in `section` of the file at `path`, at most
  // bufferSize - 1 bytes; `defaultValue` (less its trailing spaces, cut the
  // same way) when the file, the section or the key is missing.
  std::string read(const std::string& path, std::string_view section, std::string_view key,
                   std::string_view defaultValue, std::size_t bufferSize);

  // Sets `key` in `section` to `value`, editing the file in place and writing
  // it atomically (a temporary file beside it, then a rename). Returns false
  // and leaves the file as it was when it cannot be written (a missing or
  // read-only folder, a full disk, a file the user may not write, anything
  // but a regular file in its place), and when the names or the value hold a
  // line break or would otherwise change the file's shape. A symbolic link
  // stays a link: the file it names is replaced.
  bool write(const std::string& path, std::string_view section, std::string_view key, std::string_view value);

  // Writes to `path` made between beginBatch and the matching endBatch reach
  // the file together, in one atomic replacement at endBatch; reads in
  // between see them. Batches nest; only the outermost one writes. endBatch
  // returns false, and the file stays as it was, when the file cannot be
  // written.
  //
  // For a path the caller has settled on, the outermost endBatch writes only
  // over the version settled on: when the file is another one as the batch
  // is built, or by the time the new file would take its place, nothing is
  // written, lastError() is ini::kChangedUnderWrite and the batch stays open
  // with its writes. The caller takes the file in, settles on it, and ends
  // the batch again, or abandons it.
  //
  // A `commit` given to endBatch, at any depth, holds for that write: once
  // the new file is complete on disk beside the old one, every commit runs
  // in order, and the new file takes the old one's place only when all
  // return true; else it is removed and the file stays as it was. No commit
  // runs when the new file could not be written.
  void beginBatch(const std::string& path);
  bool endBatch(std::function<bool()> commit = {});
  // Ends one level like endBatch, and the outermost end then writes nothing
  // and runs no commit: the work that made the writes was given up.
  void abandonBatch();

  // Reads of `path` between beginReads and the matching endReads look at the
  // file on disk once: what the first read found serves the others, until a
  // write of this store or the outermost endReads. For a run of reads with
  // nothing of the user's between them (no event loop runs inside), such as
  // a start-up's: a change made by hand is seen by the next run. Runs nest.
  void beginReads(const std::string& path);
  void endReads();

  // Removes the temporary files that writes to `path` left when the program
  // died in the middle of one: exactly their names, owned by this user, and
  // older than this store. Returns how many went.
  std::size_t removeStaleTemporaries(const std::string& path);

  // Why the last write or batch that failed could not be written, as an
  // errno value (ENOSPC for a full disk, EISDIR for a folder in the file's
  // place...).
  int lastError() const { return lastError_; }

  // False when the file at `path` is there but cannot be read (no right to,
  // or anything but a regular file in its place).
  bool canRead(const std::string& path);

  // The largest file read: a settings file holds a few kilobytes; one far
  // larger is no settings file, and reading it whole would hold it whole.
  static constexpr std::int64_t kLargestFile = 8 * 1024 * 1024;

  // Why the file at `path` cannot be read, as an errno value: 0 when it can,
  // ENOENT when it is missing, EFBIG when larger than kLargestFile, EISDIR
  // for a folder, EINVAL for anything else but a regular file, ELOOP for a
  // loop of links, else the read's own failure.
  int readFailure(const std::string& path);

  // True when `text`, written as a name or value into the file at `path`,
  // reads back as it is. A file in UTF-16 keeps only what its UTF-16 holds,
  // one in Windows' code page what that holds; a write of anything else
  // fails with EILSEQ, changing nothing.
  bool keeps(const std::string& path, std::string_view text);

  // True when the file at `path` itself, whatever a batch holds, has `key`
  // in `section`.
  bool fileHasKey(const std::string& path, std::string_view section, std::string_view key);

  // The caller now holds what the file at `path` is (read, or judged and
  // kept out): changedSince measures from this version, and batches write
  // only over it. With `replaceOther`, anything but a folder in the file's
  // place (a FIFO, a device, a loop of links) is replaced whole by a regular
  // file, never written through; where a link named it, the link itself
  // goes. Without, such a file fails the write.
  void settle(const std::string& path, bool replaceOther = false);

  // True when the file at `path` is not the version this store last read or
  // wrote, or the one settled on: someone else changed, replaced or removed
  // it since.
  bool changedSince(const std::string& path) const;

  // How many times a file has been parsed; for tests and benchmarks.
  std::uint64_t parseCount() const { return parses_; }
  // How many times a file's stamp has been looked at on disk; for tests and
  // benchmarks.
  std::uint64_t lookCount() const { return looks_; }

  // Parses `bytes` and reads one key, without any cache; the reference the
  // cached path is measured against.
  static std::string readFromBytes(std::string_view bytes, std::string_view section, std::string_view key,
                                   std::string_view defaultValue, std::size_t bufferSize);

private:
  struct CachedFile;
  // What a load found: `file` points into cache_, which only loads and
  // writes change.
  struct Loaded {
    bool readable = true;
    const CachedFile* file = nullptr;
    int error = 0;
  };
  // The file at `path` as it is now, parsed once per version; null when it is
  // missing or cannot be read. False when it is there but cannot be read.
  // Within a run of reads of `path`, as the run's first load found it.
  bool load(const std::string& path, const CachedFile*& file);
  bool loadFromDisk(const std::string& path, const CachedFile*& file);
  // What `path` names now; each call is one look at the disk.
  ini::FileStatus look(const std::string& path) const;
  // The file at `path` as a write builds on it: `base` receives the version
  // found; a non-regular file settled on counts as an empty one.
  bool loadBase(const std::string& path, const CachedFile*& file, ini::FileStatus& base);
  // True when `path` is settled on and the file is no longer that version.
  bool movedFromSettled(const std::string& path) const;
  // Applies `edits` to the file at `path` in one pass and replaces it; with
  // `commit`, only when it returns true once the new file is complete.
  bool apply(const std::string& path, const ini::ProfileEdits& edits,
             const std::function<bool()>& commit = {});
  // Writes `edited` over the file at `path` in `encoding` and caches it
  // (`edited` being UTF-8 for a file in UTF-16); `unchanged` and `commit` as
  // for replaceFile and apply.
  bool store(const std::string& path, std::string edited, ini::FileEncoding encoding,
             const std::function<bool()>& unchanged, const std::function<bool()>& commit);

  std::map<std::string, std::unique_ptr<CachedFile>> cache_;
  std::map<std::string, std::unique_ptr<ini::FileStatus>> settled_;
  std::set<std::string> replaceable_; // settled paths whose non-regular file may be replaced
  std::uint64_t parses_ = 0;
  mutable std::uint64_t looks_ = 0;
  int lastError_ = 0;
  std::int64_t created_ = 0; // nanoseconds, as file times count

  std::string batchPath_;
  int batchDepth_ = 0;
  bool batchFailed_ = false;
  std::unique_ptr<ini::ProfileEdits> batch_;
  std::vector<std::function<bool()>> batchConditions_;
  bool batchAbandoned_ = false;

  std::string readsPath_;
  int readsDepth_ = 0;
  std::optional<Loaded> readsLoaded_; // the run's first load, until a write
};

// A run of reads of one file for the life of the object.
class ProfileReads {
public:
  ProfileReads(ProfileStore& store, const std::string& path) : store_(store) { store_.beginReads(path); }
  ~ProfileReads() { store_.endReads(); }
  ProfileReads(const ProfileReads&) = delete;
  ProfileReads& operator=(const ProfileReads&) = delete;

private:
  ProfileStore& store_;
};

// A batch of writes to one file for the life of the object.
class ProfileBatch {
public:
  ProfileBatch(ProfileStore& store, const std::string& path) : store_(store) { store_.beginBatch(path); }
  ~ProfileBatch() { store_.endBatch(); }
  ProfileBatch(const ProfileBatch&) = delete;
  ProfileBatch& operator=(const ProfileBatch&) = delete;

private:
  ProfileStore& store_;
};

} // namespace qb
