#pragma once
// How long a .wav file plays, read from its header: the size of its sound
// data over the bytes it plays each second.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace qb {

// The playing time of a RIFF/WAVE file of `fileSize` bytes that begins with
// `head`; none when the head holds no "fmt " chunk with a byte rate above 0
// followed by a "data" chunk. A data size past the end of the file (a header
// its writer never finished) counts what is there.
std::optional<std::chrono::microseconds> waveLength(std::string_view head, std::uint64_t fileSize);

// The same for a file; none when it cannot be read.
std::optional<std::chrono::microseconds> waveFileLength(const std::string& path);

} // namespace qb
