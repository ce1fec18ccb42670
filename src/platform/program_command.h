#pragma once
// A path the user gave with arguments ("/usr/bin/editor --new-window"),
// which names no file as a whole.

#include <optional>
#include <string>
#include <utility>

namespace qb {

// The longest part before a blank that names a program, and the rest. Only
// an absolute program path counts, so no word of the text is looked up as a
// command.
std::optional<std::pair<std::string, std::string>> programAndArguments(const std::string& path);

} // namespace qb
