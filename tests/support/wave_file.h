#pragma once
// Silent .wav files of a given length, for the sound tests.

#include <chrono>
#include <cstdint>
#include <fstream>
#include <string>

namespace qb::test {

// `length` of silence as 16-bit mono PCM at 22050 Hz.
inline void writeSilentWave(const std::string& path, std::chrono::milliseconds length) {
  const std::uint32_t rate = 22050;
  const auto samples = static_cast<std::uint32_t>(rate * length.count() / 1000);
  const std::uint32_t dataBytes = samples * 2;
  std::ofstream out(path, std::ios::binary);
  auto u32 = [&](std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out.put(static_cast<char>((v >> (8 * i)) & 0xFF));
  };
  auto u16 = [&](std::uint16_t v) {
    out.put(static_cast<char>(v & 0xFF));
    out.put(static_cast<char>(v >> 8));
  };
  out << "RIFF";
  u32(36 + dataBytes);
  out << "WAVEfmt ";
  u32(16);
  u16(1);
  u16(1);
  u32(rate);
  u32(rate * 2);
  u16(2);
  u16(16);
  out << "data";
  u32(dataBytes);
  out << std::string(dataBytes, '\0');
}

} // namespace qb::test
