#pragma once
// The layout of shell links (.lnk), shared by their reader and writer.

#include <array>
#include <cstddef>
#include <cstdint>

namespace qb::shell_link {

inline constexpr std::uint32_t kHeaderSize = 0x4C;
inline constexpr std::array<unsigned char, 16> kLinkClsid = {0x01, 0x14, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00,
                                                             0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46};

enum LinkFlag : std::uint32_t {
  HasLinkTargetIdList = 0x1,
  HasLinkInfo = 0x2,
  HasName = 0x4,
  HasRelativePath = 0x8,
  HasWorkingDir = 0x10,
  HasArguments = 0x20,
  HasIconLocation = 0x40,
  IsUnicode = 0x80,
  ForceNoLinkInfo = 0x100,
  HasExpString = 0x200,
  DisableLinkPathTracking = 0x100000,
};

inline constexpr std::uint32_t kLinkInfoMinHeader = 0x1C;
inline constexpr std::uint32_t kLinkInfoUnicodeHeader = 0x24;
inline constexpr std::uint32_t kVolumeIdAndLocalBasePath = 0x1;
inline constexpr std::uint32_t kCommonNetworkRelativeLink = 0x2;
inline constexpr std::uint32_t kNetworkLinkMinSize = 0x14;
inline constexpr std::uint32_t kEnvironmentSignature = 0xA0000001;
inline constexpr std::uint32_t kEnvironmentBlockSize = 0x314;
inline constexpr std::size_t kEnvironmentAnsiOffset = 8, kEnvironmentAnsiSize = 260;
inline constexpr std::size_t kEnvironmentUnicodeOffset = 0x10C, kEnvironmentUnicodeSize = 520;
inline constexpr std::size_t kMaxStringUnits = 0xFFFF;

// The code points of bytes 0x80..0x9F; the five bytes Windows leaves
// undefined keep their own value, as Windows itself converts them.
inline constexpr std::array<char16_t, 32> kWindows1252High = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

} // namespace qb::shell_link
