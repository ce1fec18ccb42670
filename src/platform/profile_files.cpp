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

} // namespace qb::ini
