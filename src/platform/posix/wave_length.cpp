/*
 * Finds how long a WAVE file plays without reading its sound data. waveFileLength reads up to 64
 * KiB from the front of the file and takes the file's size, and waveLength walks the RIFF chunks
 * in that head. The byte rate of "fmt " divides the size of "data", which is clipped to the bytes
 * the file really holds.
 */
#include "platform/posix/wave_length.h"

#include <algorithm>
#include <fstream>

namespace qb {
namespace {

// Little-endian; the caller makes sure four bytes lie at `at`.
std::uint32_t little32(std::string_view bytes, std::size_t at) {
  std::uint32_t value = 0;
  for (std::size_t i = 0; i < 4; ++i)
    value |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + i])) << (8 * i);
  return value;
}

// Enough for the chunks that come before the sound data in any cue.
constexpr std::streamoff kHeadBytes = 64 * 1024;

} // namespace

std::optional<std::chrono::microseconds> waveLength(std::string_view head, std::uint64_t fileSize) {
  if (head.size() < 12 || head.substr(0, 4) != "RIFF" || head.substr(8, 4) != "WAVE") return std::nullopt;
  std::uint32_t byteRate = 0;
  std::uint64_t at = 12;
  while (at + 8 <= head.size()) {
    const auto start = static_cast<std::size_t>(at);
    const std::string_view id = head.substr(start, 4);
    const std::uint64_t size = little32(head, start + 4);
    const std::uint64_t body = at + 8;
    if (id == "fmt " && size >= 16 && body + 16 <= head.size()) {
      // The byte rate sits 8 bytes into the fmt body, after format, channels and sample rate.
      byteRate = little32(head, static_cast<std::size_t>(body) + 8);
    } else if (id == "data") {
      if (byteRate == 0) return std::nullopt;
      const std::uint64_t present = fileSize > body ? fileSize - body : 0;
      const std::uint64_t data = std::min(size, present);
      // 176400 data bytes at a byte rate of 176400 give 1000000 microseconds.
      return std::chrono::microseconds(static_cast<std::int64_t>(data * 1'000'000 / byteRate));
    }
    // Chunks are padded to an even size.
    at = body + size + (size & 1);
  }
  return std::nullopt;
}

std::optional<std::chrono::microseconds> waveFileLength(const std::string& path) {
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  if (!in) return std::nullopt;
  const std::streamoff size = in.tellg();
  if (size <= 0) return std::nullopt;
  in.seekg(0);
  // A file shorter than the limit is read whole.
  std::string head(static_cast<std::size_t>(std::min(size, kHeadBytes)), '\0');
  if (!in.read(head.data(), static_cast<std::streamsize>(head.size()))) return std::nullopt;
  return waveLength(head, static_cast<std::uint64_t>(size));
}

} // namespace qb
