/*
 * Host-independent helpers of the file layer. They build the names of the temporary copies a
 * replacement writes beside the file, draw the random suffix those names end in, and map the 0xFF
 * separator between the program's text and the UTF-8 that a UTF-16 file is edited in.
 */
#include "platform/profile_files.h"

#include <chrono>
#include <random>

namespace qb::ini {

namespace {

constexpr std::string_view suffixLetters = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
constexpr std::size_t suffixLength = 6;

} // namespace

std::string temporaryName(std::string_view name, std::string_view suffix) {
  return std::string(".").append(name).append(".").append(suffix);
}

bool isTemporaryName(std::string_view entry, std::string_view name) {
  const std::string prefix = temporaryName(name, "");
  if (entry.size() != prefix.size() + suffixLength || !entry.starts_with(prefix)) return false;
  return entry.substr(prefix.size()).find_first_not_of(suffixLetters) == std::string_view::npos;
}

std::string temporarySuffix(std::uint64_t processId) {
  // Unpredictable enough for a name that an exclusive create guards anyway; a
  // clock seed cannot fail the way a random device can.
  thread_local std::mt19937_64 random{
      static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()) ^
      (processId << 32)};
  std::uniform_int_distribution<std::size_t> pick(0, suffixLetters.size() - 1);
  std::string suffix(suffixLength, ' ');
  for (char& c : suffix) c = suffixLetters[pick(random)];
  return suffix;
}

std::string hostTextFromUtf8(std::string_view utf8) {
  std::string text;
  for (std::size_t at = 0; at < utf8.size(); ++at) {
    // Each two-byte pair C3 BF collapses to the single byte 0xFF and skips its second byte; every
    // other byte is copied unchanged.
    if (utf8.substr(at, 2) == "\xC3\xBF") {
      text += '\xFF';
      ++at;
    } else {
      text += utf8[at];
    }
  }
  return text;
}

std::string utf8FromHostText(std::string_view text) {
  std::string utf8;
  for (const char c : text) utf8 += c == '\xFF' ? std::string_view("\xC3\xBF") : std::string_view(&c, 1);
  return utf8;
}

} // namespace qb::ini
