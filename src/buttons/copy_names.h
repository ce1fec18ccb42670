#pragma once
// The names of the shortcut copies a drop makes in the program folder. A
// copy is made under a pending name and takes its own name only once the
// settings file records it, so that a program killed in between never
// leaves a copy that no record names, nor a record that names no copy.

#include <string>
#include <string_view>

namespace qb {

// True for a name the bar gives its copies: "m-d-yyyy h-nn-ss-n" and a
// copied extension (3-28-1998 14-05-09-1.lnk).
bool isDatedCopyName(std::string_view name);

// The name a copy has until the settings file records it: ".NAME.pending".
std::string pendingCopyName(std::string_view name);

// The copy name a pending name stands for; empty for any other name, a
// user's file too.
std::string copyNameOfPending(std::string_view entry);

} // namespace qb
