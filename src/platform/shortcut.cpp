// Reading shell links (.lnk) from untrusted files.

#include "platform/shortcut.h"

#include <cstdint>
#include <filesystem>

#include "platform/paths.h"
#include "platform/shortcut_format.h"

namespace qb {

using namespace shell_link;

namespace {

// Unicode's replacement character, written in place of a UTF-16 surrogate that has no partner.
constexpr char32_t kReplacement = 0xFFFD;

// Encodes one code point as one to four UTF-8 bytes, chosen by its size; for example U+00E9 gives
// 0xC0|(0xE9>>6) = 0xC3, then 0x80|(0xE9&0x3F) = 0xA9.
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

// Embedded NULs would silently shorten a path in every C interface later on.
std::string cutAtNul(std::string text) {
  // Everything from the first NUL on is dropped, so "a\0b" becomes "a".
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
  // Written as a subtraction so that no offset read from the file can overflow the sum offset +
  // count: with size 10, offset 8 and count 4, the test is 4 <= 2, which fails.
  bool has(std::size_t offset, std::size_t count) const {
    return offset <= data_.size() && count <= data_.size() - offset;
  }
  std::optional<std::uint16_t> u16(std::size_t offset) const {
    if (!has(offset, 2)) return std::nullopt;
    // Little-endian: the lower byte comes first in the file.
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
    // An offset at or past the end gives nothing, where an empty string would be a real answer.
    if (offset >= data_.size()) return std::nullopt;
    const std::string_view rest = data_.substr(offset);
    return windows1252ToUtf8(rest.substr(0, rest.find('\0')));
  }
  std::optional<std::string> utf16z(std::size_t offset) const {
    if (offset >= data_.size()) return std::nullopt;
    const std::string_view rest = data_.substr(offset);
    // Counts whole two-byte units up to a 0x0000 unit; a trailing odd byte, or a missing
    // terminator, ends the string at the last whole unit.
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
  // An offset inside the header would read the header's own fields as text, so only the block's
  // data area is accepted.
  if (offset < headerSize || offset >= block.size()) return std::nullopt;
  return unicode ? block.utf16z(offset) : block.ansiz(offset);
}

std::optional<std::string> networkName(const Reader& info, std::uint32_t headerSize, std::uint32_t offset) {
  if (offset < headerSize) return std::nullopt;
  // The network block begins with its own size, which must cover at least the fixed part and fit
  // in LinkInfo.
  const auto size = info.u32(offset);
  if (!size || *size < kNetworkLinkMinSize) return std::nullopt;
  const auto bytes = info.bytes(offset, *size);
  if (!bytes) return std::nullopt;
  const Reader net(*bytes);
  // The offset of the ANSI name, relative to the network block.
  const std::uint32_t nameOffset = *net.u32(8);
  // A name offset past the fixed part announces a Unicode copy of the name.
  if (nameOffset > kNetworkLinkMinSize) {
    // This field exists only when the fixed part is longer than its minimum; a zero there means no
    // Unicode name, so the ANSI name is used.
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
  // Offsets are read from fixed positions in the block; readShellLink has already made sure the
  // block is at least kLinkInfoMinHeader bytes long.
  const std::uint32_t headerSize = *info.u32(4);
  if (headerSize < kLinkInfoMinHeader || headerSize > block.size()) return {};
  const std::uint32_t flags = *info.u32(8);
  // Only a header this large carries the Unicode offsets at 0x1C and 0x20.
  const bool hasUnicode = headerSize >= kLinkInfoUnicodeHeader;

  std::optional<std::string> suffix;
  // When a Unicode suffix offset is present and non-zero it wins over the ANSI one; a target
  // without a usable suffix gives nothing.
  if (hasUnicode && *info.u32(0x20) != 0) {
    suffix = blockString(info, headerSize, *info.u32(0x20), true);
  } else {
    suffix = blockString(info, headerSize, *info.u32(0x18), false);
  }
  if (!suffix) return {};

  // A local base path followed by the suffix is the first choice; an empty base falls through to
  // the network name.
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
  // For example, a name \\srv\share and a suffix x.exe join as \\srv\share\x.exe.
  if (flags & kCommonNetworkRelativeLink) {
    const auto name = networkName(info, headerSize, *info.u32(0x14));
    if (!name || name->empty()) return {};
    std::string target = *name;
    // A backslash is added only when the name does not already end in one, so the separator is
    // never doubled.
    if (target.back() != '\\') target += '\\';
    return target + *suffix;
  }
  return {};
}

// The target the environment-variable block holds, empty when it holds none.
std::string environmentTarget(std::string_view block) {
  // Each copy is read only from its own fixed slice of the block; the Unicode copy is preferred,
  // and the ANSI one is used when the Unicode one is empty.
  const Reader unicode(block.substr(kEnvironmentUnicodeOffset, kEnvironmentUnicodeSize));
  std::string target = *unicode.utf16z(0);
  if (target.empty()) target = *Reader(block.substr(kEnvironmentAnsiOffset, kEnvironmentAnsiSize)).ansiz(0);
  return target;
}

bool isWindowsAbsolute(std::string_view path) {
  // "C:\x", "c:x" and "\\srv\s" all count as Windows paths and are returned as they stand.
  const bool driveLetter = path.size() >= 2 && path[1] == ':' &&
                           ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z'));
  return driveLetter || (!path.empty() && path[0] == '\\');
}

// A relative path written on Windows separates with '\'; here it names a
// file beside the link.
std::string resolveRelative(std::string_view linkFolder, std::string_view relative) {
  // Absolute paths of either system are returned unchanged, as the header describes.
  if (isAbsolutePath(relative) || isWindowsAbsolute(relative)) return std::string(relative);
  std::string path(relative);
  for (char& c : path) {
    if (c == '\\') c = '/';
  }
  // With no folder the relative path stays relative; otherwise, for example, ..\bin\x beside
  // /home/u/links normalises to /home/u/bin/x.
  if (!linkFolder.empty()) path = joinPath(linkFolder, path);
  return std::filesystem::path(path).lexically_normal().string();
}

} // namespace

std::string windows1252ToUtf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (char byte : bytes) {
    const auto b = static_cast<unsigned char>(byte);
    // Only bytes 0x80 to 0x9F are taken from the table; every other byte is the code point of the
    // same value.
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
    // A high surrogate followed by a low one makes a single code point: D83D DE00 gives 0x10000 +
    // (0x3D << 10) + 0x200 = 0x1F600.
    if (c >= 0xD800 && c <= 0xDBFF && k + 1 < units && unit(k + 1) >= 0xDC00 && unit(k + 1) <= 0xDFFF) {
      appendUtf8(out, 0x10000 + ((c - 0xD800) << 10) + (unit(k + 1) - 0xDC00));
      ++k;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      // A lone high surrogate, or a low surrogate with no high one before it, becomes U+FFFD.
      appendUtf8(out, kReplacement);
    } else {
      appendUtf8(out, c);
    }
  }
  return out;
}

std::string
expandEnvironmentStrings(std::string_view text,
                         const std::function<std::optional<std::string>(const std::string&)>& lookup) {
  std::string expanded;
  std::size_t from = 0;
  for (std::size_t open; (open = text.find('%', from)) != std::string_view::npos;) {
    const std::size_t close = text.find('%', open + 1);
    // A "%" without a partner and everything after it are copied as written.
    if (close == std::string_view::npos) break;
    expanded += text.substr(from, open - from);
    const std::string name(text.substr(open + 1, close - open - 1));
    // An unknown name is copied with both its "%", and the search goes on after it.
    const auto value = name.empty() ? std::nullopt : lookup(name);
    expanded += value ? *value : std::string(text.substr(open, close - open + 1));
    // The search resumes after the closing "%", so it never opens a new name: "%X%y%" with X
    // unknown stays "%X%y%".
    from = close + 1;
  }
  expanded += text.substr(from);
  return expanded;
}

std::optional<ShellLink> readShellLink(std::string_view bytes, std::string_view linkFolder) {
  // The size cap is checked before anything is parsed.
  if (bytes.size() > kMaxShellLinkSize || bytes.size() < kHeaderSize) return std::nullopt;
  const Reader file(bytes);
  if (*file.u32(0) != kHeaderSize) return std::nullopt;
  // The class identifier that follows the header size must match byte for byte.
  for (std::size_t k = 0; k < kLinkClsid.size(); ++k) {
    if (static_cast<unsigned char>(bytes[4 + k]) != kLinkClsid[k]) return std::nullopt;
  }
  const std::uint32_t flags = *file.u32(0x14);
  ShellLink link;
  // The stored unsigned field is reinterpreted as a signed index, so negative indexes survive.
  link.iconIndex = static_cast<std::int32_t>(*file.u32(0x38));
  std::size_t pos = kHeaderSize;

  // The ID list is only skipped; this code keeps just the fact that it is non-empty.
  if (flags & HasLinkTargetIdList) {
    const auto size = file.u16(pos);
    if (!size || !file.has(pos + 2, *size)) return std::nullopt;
    link.hasIdList = *size > 0;
    pos += 2 + *size;
  }

  std::string infoTarget;
  // ForceNoLinkInfo overrides HasLinkInfo, and the block is then not even measured.
  if ((flags & HasLinkInfo) && !(flags & ForceNoLinkInfo)) {
    const auto size = file.u32(pos);
    if (!size || *size < kLinkInfoMinHeader) return std::nullopt;
    const auto block = file.bytes(pos, *size);
    if (!block) return std::nullopt;
    infoTarget = linkInfoTarget(*block);
    pos += *size;
  }

  const bool unicode = flags & IsUnicode;
  // Each string is a 16-bit character count followed by that many characters, two bytes each in a
  // Unicode link; a count that runs past the file rejects the whole link.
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
  // The strings sit one after another in the file and share pos, so they must be read in exactly
  // this order.
  for (auto [flag, into] :
       {std::pair{HasName, &link.name}, std::pair{HasRelativePath, &relativePath},
        std::pair{HasWorkingDir, &link.workingFolder}, std::pair{HasArguments, &link.arguments},
        std::pair{HasIconLocation, &link.iconLocation}}) {
    if ((flags & flag) && !countedString(*into)) return std::nullopt;
  }

  // ExtraData is optional: a damaged block only ends it, and the target then
  // comes from LinkInfo.
  std::string envTarget;
  // Blocks are walked by their own sizes; a size under 8, which includes the zero terminal block,
  // or a block that runs past the file ends the walk.
  while (file.has(pos, 4)) {
    const std::uint32_t size = *file.u32(pos);
    if (size < 8 || !file.has(pos, size)) break;
    const auto block = *file.bytes(pos, size);
    // When several environment blocks are present, the last one counts.
    if (*file.u32(pos + 4) == kEnvironmentSignature && size >= kEnvironmentBlockSize) {
      envTarget = environmentTarget(block);
    }
    pos += size;
  }

  // The environment target is used only when the link announces one and path tracking is not
  // disabled; otherwise LinkInfo comes next, then the relative path, and when all three are empty
  // the target stays empty.
  if ((flags & HasExpString) && !(flags & DisableLinkPathTracking) && !envTarget.empty()) {
    link.target = envTarget;
  } else if (!infoTarget.empty()) {
    link.target = infoTarget;
  } else if (!relativePath.empty()) {
    link.target = resolveRelative(linkFolder, relativePath);
  }
  return link;
}

} // namespace qb
