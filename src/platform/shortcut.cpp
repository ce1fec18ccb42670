#include "platform/shortcut.h"

#include <array>
#include <cstdint>
#include <filesystem>

#include "platform/paths.h"

namespace qb {

namespace {

constexpr std::uint32_t kHeaderSize = 0x4C;
constexpr std::array<unsigned char, 16> kLinkClsid = {0x01, 0x14, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00,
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

constexpr std::uint32_t kLinkInfoMinHeader = 0x1C;
constexpr std::uint32_t kLinkInfoUnicodeHeader = 0x24;
constexpr std::uint32_t kVolumeIdAndLocalBasePath = 0x1;
constexpr std::uint32_t kCommonNetworkRelativeLink = 0x2;
constexpr std::uint32_t kNetworkLinkMinSize = 0x14;
constexpr std::uint32_t kEnvironmentSignature = 0xA0000001;
constexpr std::uint32_t kEnvironmentBlockSize = 0x314;
constexpr std::size_t kEnvironmentAnsiOffset = 8, kEnvironmentAnsiSize = 260;
constexpr std::size_t kEnvironmentUnicodeOffset = 0x10C, kEnvironmentUnicodeSize = 520;
constexpr std::size_t kMaxStringUnits = 0xFFFF;

// The code points of bytes 0x80..0x9F; the five bytes Windows leaves
// undefined keep their own value, as Windows itself converts them.
constexpr std::array<char16_t, 32> kWindows1252High = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

constexpr char32_t kReplacement = 0xFFFD;

void appendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// Decodes one character of UTF-8 at `i` and moves past it; a malformed
// sequence gives U+FFFD and moves one byte on.
char32_t nextUtf8(std::string_view text, std::size_t& i) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
  const unsigned char lead = byte(i);
  if (lead < 0x80) {
    ++i;
    return lead;
  }
  std::size_t length = 0;
  char32_t c = 0, minimum = 0;
  if ((lead & 0xE0) == 0xC0) {
    length = 2, c = lead & 0x1Fu, minimum = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3, c = lead & 0x0Fu, minimum = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4, c = lead & 0x07u, minimum = 0x10000;
  } else {
    ++i;
    return kReplacement;
  }
  if (text.size() - i < length) {
    ++i;
    return kReplacement;
  }
  for (std::size_t k = 1; k < length; ++k) {
    if ((byte(i + k) & 0xC0) != 0x80) {
      ++i;
      return kReplacement;
    }
    c = (c << 6) | (byte(i + k) & 0x3Fu);
  }
  if (c < minimum || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
    ++i;
    return kReplacement;
  }
  i += length;
  return c;
}

std::u16string utf8ToUtf16(std::string_view text) {
  std::u16string out;
  for (std::size_t i = 0; i < text.size();) {
    const char32_t c = nextUtf8(text, i);
    if (c >= 0x10000) {
      out += static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
      out += static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
    } else {
      out += static_cast<char16_t>(c);
    }
  }
  return out;
}

// Characters outside Windows-1252 become '?'; only Windows programs that
// ignore the Unicode copy of a path ever see this form.
std::string utf8ToWindows1252(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size();) {
    const char32_t c = nextUtf8(text, i);
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) {
      out += static_cast<char>(c);
      continue;
    }
    char mapped = '?';
    for (std::size_t k = 0; k < kWindows1252High.size(); ++k) {
      if (kWindows1252High[k] == c) mapped = static_cast<char>(0x80 + k);
    }
    out += mapped;
  }
  return out;
}

// Embedded NULs would silently shorten a path in every C interface later on.
std::string cutAtNul(std::string text) {
  const std::size_t nul = text.find('\0');
  if (nul != std::string::npos) text.resize(nul);
  return text;
}

// All reads are checked against the view they come from, so no offset taken
// from the file can reach outside it.
class Reader {
public:
  explicit Reader(std::string_view data) : data_(data) {}
  std::size_t size() const { return data_.size(); }
  bool has(std::size_t offset, std::size_t count) const {
    return offset <= data_.size() && count <= data_.size() - offset;
  }
  std::optional<std::uint16_t> u16(std::size_t offset) const {
    if (!has(offset, 2)) return std::nullopt;
    return static_cast<std::uint16_t>(byte(offset) | (byte(offset + 1) << 8));
  }
  std::optional<std::uint32_t> u32(std::size_t offset) const {
    if (!has(offset, 4)) return std::nullopt;
    return static_cast<std::uint32_t>(byte(offset)) | (static_cast<std::uint32_t>(byte(offset + 1)) << 8) |
           (static_cast<std::uint32_t>(byte(offset + 2)) << 16) |
           (static_cast<std::uint32_t>(byte(offset + 3)) << 24);
  }
  std::optional<std::string_view> bytes(std::size_t offset, std::size_t count) const {
    if (!has(offset, count)) return std::nullopt;
    return data_.substr(offset, count);
  }
  // A NUL-terminated string from `offset`; a missing NUL ends it at the end
  // of the view.
  std::optional<std::string> ansiz(std::size_t offset) const {
    if (offset >= data_.size()) return std::nullopt;
    const std::string_view rest = data_.substr(offset);
    return windows1252ToUtf8(rest.substr(0, rest.find('\0')));
  }
  std::optional<std::string> utf16z(std::size_t offset) const {
    if (offset >= data_.size()) return std::nullopt;
    const std::string_view rest = data_.substr(offset);
    std::size_t units = 0;
    while (units * 2 + 1 < rest.size() && (rest[units * 2] != '\0' || rest[units * 2 + 1] != '\0')) ++units;
    return utf16leToUtf8(rest.substr(0, units * 2));
  }

private:
  unsigned byte(std::size_t offset) const { return static_cast<unsigned char>(data_[offset]); }
  std::string_view data_;
};

// A string of the LinkInfo (or of its network block): it must start after
// the block's header and inside the block.
std::optional<std::string> blockString(const Reader& block, std::uint32_t headerSize, std::uint32_t offset,
                                       bool unicode) {
  if (offset < headerSize || offset >= block.size()) return std::nullopt;
  return unicode ? block.utf16z(offset) : block.ansiz(offset);
}

std::optional<std::string> networkName(const Reader& info, std::uint32_t headerSize, std::uint32_t offset) {
  if (offset < headerSize) return std::nullopt;
  const auto size = info.u32(offset);
  if (!size || *size < kNetworkLinkMinSize) return std::nullopt;
  const auto bytes = info.bytes(offset, *size);
  if (!bytes) return std::nullopt;
  const Reader net(*bytes);
  const std::uint32_t nameOffset = *net.u32(8);
  // A name offset past the fixed part announces a Unicode copy of the name.
  if (nameOffset > kNetworkLinkMinSize) {
    const auto unicodeOffset = net.u32(kNetworkLinkMinSize);
    if (unicodeOffset && *unicodeOffset != 0)
      return blockString(net, kNetworkLinkMinSize, *unicodeOffset, true);
  }
  return blockString(net, kNetworkLinkMinSize, nameOffset, false);
}

// The target LinkInfo names; empty when its flags name none or its parts do
// not fit inside it.
std::string linkInfoTarget(std::string_view block) {
  const Reader info(block);
  const std::uint32_t headerSize = *info.u32(4);
  if (headerSize < kLinkInfoMinHeader || headerSize > block.size()) return {};
  const std::uint32_t flags = *info.u32(8);
  const bool hasUnicode = headerSize >= kLinkInfoUnicodeHeader;

  std::optional<std::string> suffix;
  if (hasUnicode && *info.u32(0x20) != 0) {
    suffix = blockString(info, headerSize, *info.u32(0x20), true);
  } else {
    suffix = blockString(info, headerSize, *info.u32(0x18), false);
  }
  if (!suffix) return {};

  if (flags & kVolumeIdAndLocalBasePath) {
    std::optional<std::string> base;
    if (hasUnicode && *info.u32(0x1C) != 0) {
      base = blockString(info, headerSize, *info.u32(0x1C), true);
    } else {
      base = blockString(info, headerSize, *info.u32(0x10), false);
    }
    if (!base) return {};
    if (!base->empty()) return *base + *suffix;
  }
  if (flags & kCommonNetworkRelativeLink) {
    const auto name = networkName(info, headerSize, *info.u32(0x14));
    if (!name || name->empty()) return {};
    std::string target = *name;
    if (target.back() != '\\') target += '\\';
    return target + *suffix;
  }
  return {};
}

// The target the environment-variable block holds, empty when it holds none.
std::string environmentTarget(std::string_view block) {
  const Reader unicode(block.substr(kEnvironmentUnicodeOffset, kEnvironmentUnicodeSize));
  std::string target = *unicode.utf16z(0);
  if (target.empty()) target = *Reader(block.substr(kEnvironmentAnsiOffset, kEnvironmentAnsiSize)).ansiz(0);
  return target;
}

bool isWindowsAbsolute(std::string_view path) {
  const bool driveLetter = path.size() >= 2 && path[1] == ':' &&
                           ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z'));
  return driveLetter || (!path.empty() && path[0] == '\\');
}

// A relative path written on Windows separates with '\'; here it names a
// file beside the link.
std::string resolveRelative(std::string_view linkFolder, std::string_view relative) {
  if (isAbsolutePath(relative) || isWindowsAbsolute(relative)) return std::string(relative);
  std::string path(relative);
  for (char& c : path) {
    if (c == '\\') c = '/';
  }
  if (!linkFolder.empty()) path = joinPath(linkFolder, path);
  return std::filesystem::path(path).lexically_normal().string();
}

void putU16(std::string& out, std::uint16_t value) {
  out += static_cast<char>(value & 0xFF);
  out += static_cast<char>(value >> 8);
}

void putU32(std::string& out, std::uint32_t value) {
  for (int shift = 0; shift < 32; shift += 8) out += static_cast<char>((value >> shift) & 0xFF);
}

void setU32(std::string& out, std::size_t offset, std::uint32_t value) {
  for (int k = 0; k < 4; ++k) out[offset + k] = static_cast<char>((value >> (8 * k)) & 0xFF);
}

void putUtf16(std::string& out, std::u16string_view text) {
  for (char16_t unit : text) putU16(out, unit);
}

// A StringData entry: its count, then its UTF-16 units.
void putCountedString(std::string& out, std::string_view text) {
  std::u16string units = utf8ToUtf16(text);
  if (units.size() > kMaxStringUnits) {
    std::size_t keep = kMaxStringUnits;
    if (units[keep - 1] >= 0xD800 && units[keep - 1] <= 0xDBFF) --keep; // never half a pair
    units.resize(keep);
  }
  putU16(out, static_cast<std::uint16_t>(units.size()));
  putUtf16(out, units);
}

std::string makeLinkInfo(std::string_view target) {
  const std::string ansi = utf8ToWindows1252(target);
  const std::u16string unicode = utf8ToUtf16(target);
  constexpr std::uint32_t kVolumeIdSize = 0x11; // fixed part and an empty label
  constexpr std::uint32_t kDriveFixed = 3;

  std::string info(kLinkInfoUnicodeHeader, '\0');
  putU32(info, kVolumeIdSize);
  putU32(info, kDriveFixed);
  putU32(info, 0); // serial number
  putU32(info, 0x10);
  info += '\0';
  const std::size_t localBase = info.size();
  info.append(ansi).push_back('\0');
  const std::size_t suffix = info.size();
  info += '\0';
  const std::size_t localBaseUnicode = info.size();
  putUtf16(info, unicode);
  putU16(info, 0);
  const std::size_t suffixUnicode = info.size();
  putU16(info, 0);

  setU32(info, 0, static_cast<std::uint32_t>(info.size()));
  setU32(info, 4, kLinkInfoUnicodeHeader);
  setU32(info, 8, kVolumeIdAndLocalBasePath);
  setU32(info, 0x0C, kLinkInfoUnicodeHeader);
  setU32(info, 0x10, static_cast<std::uint32_t>(localBase));
  setU32(info, 0x14, 0);
  setU32(info, 0x18, static_cast<std::uint32_t>(suffix));
  setU32(info, 0x1C, static_cast<std::uint32_t>(localBaseUnicode));
  setU32(info, 0x20, static_cast<std::uint32_t>(suffixUnicode));
  return info;
}

} // namespace

std::string windows1252ToUtf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (char byte : bytes) {
    const auto b = static_cast<unsigned char>(byte);
    appendUtf8(out, b >= 0x80 && b <= 0x9F ? kWindows1252High[b - 0x80] : b);
  }
  return out;
}

std::string utf16leToUtf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  const std::size_t units = bytes.size() / 2;
  const auto unit = [&](std::size_t k) {
    return static_cast<char32_t>(static_cast<unsigned char>(bytes[2 * k]) |
                                 (static_cast<unsigned char>(bytes[2 * k + 1]) << 8));
  };
  for (std::size_t k = 0; k < units; ++k) {
    const char32_t c = unit(k);
    if (c >= 0xD800 && c <= 0xDBFF && k + 1 < units && unit(k + 1) >= 0xDC00 && unit(k + 1) <= 0xDFFF) {
      appendUtf8(out, 0x10000 + ((c - 0xD800) << 10) + (unit(k + 1) - 0xDC00));
      ++k;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      appendUtf8(out, kReplacement);
    } else {
      appendUtf8(out, c);
    }
  }
  return out;
}

std::optional<ShellLink> readShellLink(std::string_view bytes, std::string_view linkFolder) {
  if (bytes.size() > kMaxShellLinkSize || bytes.size() < kHeaderSize) return std::nullopt;
  const Reader file(bytes);
  if (*file.u32(0) != kHeaderSize) return std::nullopt;
  for (std::size_t k = 0; k < kLinkClsid.size(); ++k) {
    if (static_cast<unsigned char>(bytes[4 + k]) != kLinkClsid[k]) return std::nullopt;
  }
  const std::uint32_t flags = *file.u32(0x14);
  ShellLink link;
  link.iconIndex = static_cast<std::int32_t>(*file.u32(0x38));
  std::size_t pos = kHeaderSize;

  if (flags & HasLinkTargetIdList) {
    const auto size = file.u16(pos);
    if (!size || !file.has(pos + 2, *size)) return std::nullopt;
    pos += 2 + *size;
  }

  std::string infoTarget;
  if ((flags & HasLinkInfo) && !(flags & ForceNoLinkInfo)) {
    const auto size = file.u32(pos);
    if (!size || *size < kLinkInfoMinHeader) return std::nullopt;
    const auto block = file.bytes(pos, *size);
    if (!block) return std::nullopt;
    infoTarget = linkInfoTarget(*block);
    pos += *size;
  }

  const bool unicode = flags & IsUnicode;
  const auto countedString = [&](std::string& into) {
    const auto count = file.u16(pos);
    if (!count) return false;
    const std::size_t length = std::size_t{*count} * (unicode ? 2 : 1);
    const auto text = file.bytes(pos + 2, length);
    if (!text) return false;
    into = cutAtNul(unicode ? utf16leToUtf8(*text) : windows1252ToUtf8(*text));
    pos += 2 + length;
    return true;
  };
  std::string relativePath;
  for (auto [flag, into] :
       {std::pair{HasName, &link.name}, std::pair{HasRelativePath, &relativePath},
        std::pair{HasWorkingDir, &link.workingFolder}, std::pair{HasArguments, &link.arguments},
        std::pair{HasIconLocation, &link.iconLocation}}) {
    if ((flags & flag) && !countedString(*into)) return std::nullopt;
  }

  // ExtraData is optional: a damaged block only ends it, and the target then
  // comes from LinkInfo.
  std::string envTarget;
  while (file.has(pos, 4)) {
    const std::uint32_t size = *file.u32(pos);
    if (size < 8 || !file.has(pos, size)) break;
    const auto block = *file.bytes(pos, size);
    if (*file.u32(pos + 4) == kEnvironmentSignature && size >= kEnvironmentBlockSize) {
      envTarget = environmentTarget(block);
    }
    pos += size;
  }

  if ((flags & HasExpString) && !(flags & DisableLinkPathTracking) && !envTarget.empty()) {
    link.target = envTarget;
  } else if (!infoTarget.empty()) {
    link.target = infoTarget;
  } else if (!relativePath.empty()) {
    link.target = resolveRelative(linkFolder, relativePath);
  }
  return link;
}

std::string makeShellLink(std::string_view target, std::string_view workingFolder, std::string_view arguments,
                          std::string_view name, std::string_view iconLocation, int iconIndex) {
  std::uint32_t flags = HasLinkInfo | IsUnicode;
  if (!name.empty()) flags |= HasName;
  if (!workingFolder.empty()) flags |= HasWorkingDir;
  if (!arguments.empty()) flags |= HasArguments;
  if (!iconLocation.empty()) flags |= HasIconLocation;
  constexpr std::uint32_t kShowNormal = 1;

  std::string out;
  putU32(out, kHeaderSize);
  for (unsigned char b : kLinkClsid) out += static_cast<char>(b);
  putU32(out, flags);
  out.append(0x38 - out.size(), '\0'); // attributes, times and file size stay 0
  putU32(out, static_cast<std::uint32_t>(iconIndex));
  putU32(out, kShowNormal);
  out.append(kHeaderSize - out.size(), '\0'); // no hot key, reserved

  out += makeLinkInfo(target);
  for (std::string_view text : {name, workingFolder, arguments, iconLocation}) {
    if (!text.empty()) putCountedString(out, text);
  }
  putU32(out, 0); // the terminal ExtraData block
  return out;
}

std::string makeShellLink(const ShellLink& link) {
  return makeShellLink(link.target, link.workingFolder, link.arguments, link.name, link.iconLocation,
                       link.iconIndex);
}

} // namespace qb
