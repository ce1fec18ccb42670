#pragma once
// Profile files on disk: reading a regular file whole, replacing one
// atomically through a temporary file beside it, and where a write goes.
// Each host has its own implementation of these calls.

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace qb::ini {

// What identifies one version of a file: a cached parse serves while the
// file's stamp is unchanged.
struct FileStamp {
  std::uint64_t device = 0;
  std::uint64_t identity = 0; // the file's number on its device
  std::int64_t size = 0;
  std::int64_t modified = 0; // nanoseconds
  // The change time moves on every write and cannot be set back by hand, so
  // it catches a same-size edit whose modification time was restored.
  std::int64_t changed = 0;

  bool operator==(const FileStamp& other) const = default;
  bool sameFile(const FileStamp& other) const { return device == other.device && identity == other.identity; }
};

// Why a write was refused because the file changed under it, as an errno
// value; Windows' C library has no ESTALE.
#ifdef ESTALE
inline constexpr int kChangedUnderWrite = ESTALE;
#else
inline constexpr int kChangedUnderWrite = EAGAIN;
#endif

enum class FileKind { missing, regular, other, failed };

// What a path names now, links followed. `mode`, `owner` and `group` are the
// host's own attributes, which a replacement keeps. `error` says, as an errno
// value, why the path is not a regular file: EISDIR for a folder, EINVAL for
// anything else that is there, the failure of the look-up otherwise.
struct FileStatus {
  FileKind kind = FileKind::missing;
  FileStamp stamp;
  std::uint32_t mode = 0;
  std::uint32_t owner = 0;
  std::uint32_t group = 0;
  int error = 0;
};

FileStatus fileStatus(const std::string& path);

// The wall clock as file times count it, in nanoseconds.
std::int64_t currentFileTime();

enum class ReadResult { ok, missing, failed };

// Reads a regular file whole; `stamp` is taken before reading, so a change
// made while reading shows as a different stamp next time. A failure leaves
// its reason in errno, as replaceFile does.
ReadResult readRegularFile(const std::string& path, std::string& bytes, FileStamp& stamp);

// Replaces the file at `path` with `bytes` through a temporary file in the
// same folder, so that readers see the old or the new file, never a torn one.
// `written` receives the identity of the new file. Once the complete new file
// is on disk, `unchanged` (when given) checks that the old one is still the
// version the bytes were built on: when it returns false, the new file is
// removed, nothing is committed and errno is kChangedUnderWrite. With `commit`, the new
// file then replaces the old one only when `commit` returns true.
bool replaceFile(const std::string& path, std::string_view bytes, const std::optional<FileStatus>& original,
                 FileStamp& written, const std::function<bool()>& unchanged = {},
                 const std::function<bool()>& commit = {});

// Where a write goes: through symbolic links to the file they name, made or
// not, so that a link stays a link. Nothing for a loop of links.
std::optional<std::string> writeTarget(const std::string& path);

// True when the user may write the existing file at `path`; else false with
// the reason in errno (EROFS for a read-only disk, EACCES otherwise).
bool userMayWrite(const std::string& path, const FileStatus& status);

// Removes the temporary copies that replaceFile left beside `target` when the
// program died in the middle of a write: exactly their names, regular files
// of this user, last changed before `before` (currentFileTime's clock).
// Returns how many went.
std::size_t removeStaleTemporaries(const std::string& target, std::int64_t before);

// The program's texts (UTF-8 on both hosts) from and to the UTF-8 a UTF-16
// file is edited in: the record separator 0xFF, which UTF-8 never holds, is
// U+00FF ("\xC3\xBF") there, as Windows' code page 1252 reads that byte.
std::string hostTextFromUtf8(std::string_view utf8);
std::string utf8FromHostText(std::string_view text);

// A file without a byte order mark is in the host's code page: UTF-8 on
// Linux, taken as it stands; on Windows the ANSI code page the old versions
// wrote, read into UTF-8 and written back so that an unchanged text gives
// the same bytes. The way back gives nothing for a text the code page
// cannot hold.
std::string textOfCodePageFile(std::string bytes);
std::optional<std::string> codePageFileOfText(std::string text);
// At most `maxBytes` bytes of a text as the host's code page writes it, cut
// before a character that would not fit whole.
std::string firstCodePageBytes(std::string_view text, std::size_t maxBytes);

// The name of a temporary copy of the file `name`: `.NAME.XXXXXX`.
std::string temporaryName(std::string_view name, std::string_view suffix);
bool isTemporaryName(std::string_view entry, std::string_view name);
// A fresh random suffix for a temporary name; the process id keeps two
// programs that start at once apart.
std::string temporarySuffix(std::uint64_t processId);

} // namespace qb::ini
