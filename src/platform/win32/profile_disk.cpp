// Profile files on Windows: the same safe replace as on Linux, through a
// temporary copy that is flushed and then put in place with write-through.

#include <windows.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>

#include "platform/paths.h"
#include "platform/profile_files.h"
#include "platform/win32/handle.h"
#include "platform/win32/text.h"

namespace qb::ini {

namespace {

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

std::int64_t fileTime(const FILETIME& time) {
  const std::uint64_t ticks = (static_cast<std::uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
  return static_cast<std::int64_t>(ticks) * 100;
}

bool stampOf(HANDLE file, FileStamp& stamp, DWORD& attributes) {
  BY_HANDLE_FILE_INFORMATION info{};
  if (!::GetFileInformationByHandle(file, &info)) return false;
  stamp.device = info.dwVolumeSerialNumber;
  stamp.identity = (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
  stamp.size =
      static_cast<std::int64_t>((static_cast<std::uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow);
  stamp.modified = fileTime(info.ftLastWriteTime);
  FILE_BASIC_INFO basic{};
  stamp.changed = ::GetFileInformationByHandleEx(file, FileBasicInfo, &basic, sizeof basic)
                      ? static_cast<std::int64_t>(basic.ChangeTime.QuadPart) * 100
                      : stamp.modified;
  attributes = info.dwFileAttributes;
  return true;
}

bool isMissingError(DWORD error) {
  return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND || error == ERROR_INVALID_NAME;
}

// The system's error as the errno value the store reports failures with.
int errnoOf(DWORD error) {
  switch (error) {
  case ERROR_FILE_NOT_FOUND:
  case ERROR_PATH_NOT_FOUND:
  case ERROR_INVALID_NAME:
    return ENOENT;
  case ERROR_ACCESS_DENIED:
  case ERROR_SHARING_VIOLATION:
  case ERROR_LOCK_VIOLATION:
    return EACCES;
  case ERROR_WRITE_PROTECT:
    return EROFS;
  case ERROR_DISK_FULL:
  case ERROR_HANDLE_DISK_FULL:
    return ENOSPC;
  default:
    return EIO;
  }
}

// Keeps the system's last error in errno, where the store looks for it.
ReadResult failedRead() {
  errno = errnoOf(::GetLastError());
  return ReadResult::failed;
}

bool writeAll(HANDLE file, std::string_view bytes) {
  while (!bytes.empty()) {
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1u << 20));
    DWORD put = 0;
    if (!::WriteFile(file, bytes.data(), chunk, &put, nullptr) || put == 0) return false;
    bytes.remove_prefix(put);
  }
  return true;
}

// The folder of `path` with its separator ("" for a bare name).
std::wstring folderOf(const std::string& path) {
  return widen(folderPart(path));
}

} // namespace

FileStatus fileStatus(const std::string& path) {
  // Opened for no access at all: only the attributes and identity are read.
  Handle file(::CreateFileW(widen(path).c_str(), 0, kShareAll, nullptr, OPEN_EXISTING,
                            FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  if (!file.valid()) {
    const DWORD error = ::GetLastError();
    return {isMissingError(error) ? FileKind::missing : FileKind::failed, {}, 0, 0, 0, errnoOf(error)};
  }
  FileStatus status;
  DWORD attributes = 0;
  if (!stampOf(file.get(), status.stamp, attributes))
    return {FileKind::failed, {}, 0, 0, 0, errnoOf(::GetLastError())};
  const bool folder = (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  const bool regular = !folder && ::GetFileType(file.get()) == FILE_TYPE_DISK;
  status.kind = regular ? FileKind::regular : FileKind::other;
  status.mode = attributes;
  if (!regular) status.error = folder ? EISDIR : EINVAL;
  return status;
}

std::int64_t currentFileTime() {
  FILETIME now{};
  ::GetSystemTimeAsFileTime(&now);
  return fileTime(now);
}

ReadResult readRegularFile(const std::string& path, std::string& bytes, FileStamp& stamp) {
  Handle file(::CreateFileW(widen(path).c_str(), GENERIC_READ, kShareAll, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.valid()) {
    if (isMissingError(::GetLastError())) return ReadResult::missing;
    return failedRead();
  }
  DWORD attributes = 0;
  if (::GetFileType(file.get()) != FILE_TYPE_DISK) {
    errno = EINVAL;
    return ReadResult::failed;
  }
  if (!stampOf(file.get(), stamp, attributes)) return failedRead();
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    errno = EISDIR;
    return ReadResult::failed;
  }
  bytes.clear();
  bytes.reserve(static_cast<std::size_t>(stamp.size));
  char chunk[65536];
  for (;;) {
    DWORD got = 0;
    if (!::ReadFile(file.get(), chunk, sizeof chunk, &got, nullptr)) return failedRead();
    if (got == 0) return ReadResult::ok;
    bytes.append(chunk, got);
  }
}

bool replaceFile(const std::string& path, std::string_view bytes, const std::optional<FileStatus>& original,
                 FileStamp& written, const std::function<bool()>& unchanged,
                 const std::function<bool()>& commit) {
  const std::wstring target = widen(path);
  const std::wstring folder = folderOf(path);
  std::wstring temporary;
  Handle file;
  for (int attempt = 0; attempt < 100 && !file.valid(); ++attempt) {
    temporary = folder + widen(temporaryName(fileNamePart(path), temporarySuffix(::GetCurrentProcessId())));
    file.reset(::CreateFileW(temporary.c_str(), GENERIC_WRITE | GENERIC_READ, 0, nullptr, CREATE_NEW,
                             FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.valid() && ::GetLastError() != ERROR_FILE_EXISTS) break;
  }
  if (!file.valid()) {
    errno = errnoOf(::GetLastError());
    return false; // missing or read-only folder: nothing was created
  }
  // The caller learns from errno why the write failed; the clean-up keeps it.
  const auto fail = [&temporary](int error) {
    ::DeleteFileW(temporary.c_str());
    errno = error;
    return false;
  };
  DWORD attributes = 0;
  if (!writeAll(file.get(), bytes) || !::FlushFileBuffers(file.get()) ||
      !stampOf(file.get(), written, attributes) || !file.close()) {
    const int error = errnoOf(::GetLastError());
    file.close();
    return fail(error);
  }
  // The new file takes the old one's attributes (hidden, system) itself:
  // not every ReplaceFileW carries them over.
  constexpr DWORD kKept = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;
  if (original && (original->mode & kKept) != 0)
    ::SetFileAttributesW(temporary.c_str(), (original->mode & kKept) | FILE_ATTRIBUTE_ARCHIVE);
  if (unchanged && !unchanged()) return fail(kChangedUnderWrite);
  if (commit && !commit()) return fail(ECANCELED);
  bool placed = false;
  if (original) {
    // Keeps the old file's attributes and security; a read-only file refuses.
    placed = ::ReplaceFileW(target.c_str(), temporary.c_str(), nullptr, REPLACEFILE_WRITE_THROUGH, nullptr,
                            nullptr) != 0;
  }
  if (!placed && !(original && (original->mode & FILE_ATTRIBUTE_READONLY) != 0)) {
    placed = ::MoveFileExW(temporary.c_str(), target.c_str(),
                           MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
  }
  if (!placed) {
    const int error = errnoOf(::GetLastError());
    // Once `commit` has run, the new file may be the only copy of what it
    // holds (the caller may have removed another file): keep it.
    if (commit) {
      errno = error;
      return false;
    }
    return fail(error);
  }
  return true;
}

std::optional<std::string> writeTarget(const std::string& path) {
  // Windows follows a link when the file is opened; the replacement goes
  // where the path points.
  return path;
}

bool userMayWrite(const std::string& path, const FileStatus& status) {
  if ((status.mode & FILE_ATTRIBUTE_READONLY) != 0) {
    errno = EACCES;
    return false;
  }
  // Opening for writing changes nothing and asks the file's own security.
  Handle file(::CreateFileW(widen(path).c_str(), GENERIC_WRITE, kShareAll, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.valid()) errno = errnoOf(::GetLastError());
  return file.valid();
}

std::size_t removeStaleTemporaries(const std::string& target, std::int64_t before) {
  const std::wstring folder = folderOf(target);
  const std::string fileName = fileNamePart(target);
  const std::wstring pattern = folder + widen(temporaryName(fileName, "*"));
  WIN32_FIND_DATAW found{};
  const HANDLE search = ::FindFirstFileW(pattern.c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return 0;
  std::size_t removed = 0;
  do {
    if ((found.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) != 0) continue;
    // The folder belongs to the program's user; Windows has no owner check
    // as cheap as Linux's, and only exactly these names are ever touched.
    const std::wstring entry = found.cFileName;
    if (fileTime(found.ftLastWriteTime) < before && isTemporaryName(narrow(entry), fileName) &&
        ::DeleteFileW((folder + entry).c_str()))
      ++removed;
  } while (::FindNextFileW(search, &found));
  ::FindClose(search);
  return removed;
}

std::string textOfCodePageFile(std::string bytes) {
  return utf8FromAnsi(bytes);
}

std::optional<std::string> codePageFileOfText(std::string text) {
  return ansiFromUtf8(text);
}

std::string firstCodePageBytes(std::string_view text, std::size_t maxBytes) {
  return firstAnsiBytes(text, maxBytes);
}

} // namespace qb::ini
