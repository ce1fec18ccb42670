#pragma once
// The platform's virtual-key codes and the shift states of a key event, as
// the bar's keyboard handlers receive them.

namespace qb {

inline constexpr int kBackspaceKey = 8;
inline constexpr int kTabKey = 9;
inline constexpr int kEnterKey = 13;
inline constexpr int kEscapeKey = 27;
inline constexpr int kSpaceKey = 32;
inline constexpr int kPageUpKey = 33;
inline constexpr int kPageDownKey = 34;
inline constexpr int kEndKey = 35;
inline constexpr int kHomeKey = 36;
inline constexpr int kLeftKey = 37;
inline constexpr int kUpKey = 38;
inline constexpr int kRightKey = 39;
inline constexpr int kDownKey = 40;
inline constexpr int kMenuKey = 93;
inline constexpr int kF10Key = 121;

inline constexpr int kShiftMask = 1;
inline constexpr int kControlMask = 2;
inline constexpr int kAltMask = 4;

} // namespace qb
