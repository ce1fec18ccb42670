#pragma once
// Reading, writing and looking at the files a test works on.

#include <gtest/gtest.h>

#include <ctime>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

#include <fcntl.h>
#include <sys/stat.h>

namespace qb::test {

inline std::string fileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void putFileBytes(const std::string& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline struct stat statOf(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) ADD_FAILURE() << "cannot stat " << path;
  return info;
}

// Sets the modification time of `path` itself, not of what a link names.
inline void setModified(const std::string& path, const timespec& modified) {
  const timespec times[2] = {{0, UTIME_OMIT}, modified};
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << path;
}

inline void setModifiedSecondsFromNow(const std::string& path, long seconds) {
  timespec now{};
  ::clock_gettime(CLOCK_REALTIME, &now);
  setModified(path, {now.tv_sec + seconds, 0});
}

} // namespace qb::test
