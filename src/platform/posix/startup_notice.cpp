// The text of startup notices and the pieces the window system carries.

#include "platform/posix/startup_notice.h"

#include <algorithm>
#include <cstring>

namespace qb {
namespace {

bool needsQuotes(const std::string& value) {
  return value.empty() || value.find_first_of(" \"\\") != std::string::npos;
}

void appendField(std::string& message, const std::string& key, const std::string& value) {
  message += ' ' + key + '=';
  if (!needsQuotes(value)) {
    message += value;
    return;
  }
  message += '"';
  for (const char c : value) {
    if (c == '"' || c == '\\') message += '\\';
    message += c;
  }
  message += '"';
}

} // namespace

std::string startupMessage(std::string_view kind, const std::string& id, const StartupFields& fields) {
  std::string message(kind);
  message += ':';
  appendField(message, "ID", id);
  for (const auto& [key, value] : fields) appendField(message, key, value);
  return message;
}

std::vector<std::array<char, 20>> startupMessagePieces(const std::string& message) {
  std::vector<std::array<char, 20>> pieces;
  // The closing NUL belongs to the message and may start a piece of its own.
  for (std::size_t start = 0; start <= message.size(); start += 20) {
    std::array<char, 20> piece{};
    const std::size_t length = std::min<std::size_t>(20, message.size() - start);
    std::memcpy(piece.data(), message.data() + start, length);
    pieces.push_back(piece);
  }
  return pieces;
}

} // namespace qb
