// Writing shell links (.lnk): new links made by the program and its tests.

#include <string>

#include "platform/shortcut.h"
#include "platform/shortcut_format.h"

namespace qb {

using namespace shell_link;

namespace {

// U+FFFD is what each malformed UTF-8 sequence decodes to; utf8ToUtf16 writes it as is, and
// utf8ToWindows1252 turns it into '?' because it is not in the table.
constexpr char32_t kReplacement = 0xFFFD;

// Decodes one character of UTF-8 at `i` and moves past it; a malformed
// sequence gives U+FFFD and moves one byte on.
char32_t nextUtf8(std::string_view text, std::size_t& i) {
  // Bytes are read as unsigned so that the lead tests against 0x80, 0xE0 and the rest work whether
  // char is signed or not.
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
  // A sequence that would run past the end is cut short. For example, "\xE2\x82" at the end leaves
  // 2 bytes where 3 are needed, so it gives U+FFFD and steps one byte; the lone 0x82 then fails
  // every lead pattern and gives a second U+FFFD.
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
  // Overlong forms are rejected (C0 80 decodes to 0, below the minimum 0x80), as are values past
  // U+10FFFF and surrogate halves. Each of these steps only one byte, so the bytes after the lead
  // are decoded again on their own.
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
    // Code points above the BMP become a surrogate pair. For example, U+1F600 minus 0x10000 is
    // 0xF600; 0xF600 >> 10 is 0x3D, giving 0xD83D, and 0xF600 & 0x3FF is 0x200, giving 0xDE00.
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
    // Code points below 0x80, and those from 0xA0 to 0xFF, equal their Windows-1252 byte; only the
    // bytes 0x80..0x9F need the table.
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) {
      out += static_cast<char>(c);
      continue;
    }
    char mapped = '?';
    // A match at index k gives byte 0x80 + k. For example, U+20AC at index 0 becomes 0x80. U+0080
    // is not in the table and becomes '?'.
    for (std::size_t k = 0; k < kWindows1252High.size(); ++k) {
      if (kWindows1252High[k] == c) mapped = static_cast<char>(0x80 + k);
    }
    out += mapped;
  }
  return out;
}

// Little-endian, low byte first, as are putU32 and setU32.
void putU16(std::string& out, std::uint16_t value) {
  out += static_cast<char>(value & 0xFF);
  out += static_cast<char>(value >> 8);
}

void putU32(std::string& out, std::uint32_t value) {
  for (int shift = 0; shift < 32; shift += 8) out += static_cast<char>((value >> shift) & 0xFF);
}

// Overwrites four bytes that already exist, so offset + 4 must not pass the string's size; it
// fills in header fields once the sizes they hold are known.
void setU32(std::string& out, std::size_t offset, std::uint32_t value) {
  for (int k = 0; k < 4; ++k) out[offset + k] = static_cast<char>((value >> (8 * k)) & 0xFF);
}

void putUtf16(std::string& out, std::u16string_view text) {
  for (char16_t unit : text) putU16(out, unit);
}

// A StringData entry: its count, then its UTF-16 units.
void putCountedString(std::string& out, std::string_view text) {
  std::u16string units = utf8ToUtf16(text);
  // The count is 16 bits, so longer texts keep 65535 units. If the last unit kept is a high
  // surrogate, its low half would be lost, so the cut moves one unit earlier, leaving 65534.
  if (units.size() > kMaxStringUnits) {
    std::size_t keep = kMaxStringUnits;
    if (units[keep - 1] >= 0xD800 && units[keep - 1] <= 0xDBFF) --keep; // never half a pair
    units.resize(keep);
  }
  putU16(out, static_cast<std::uint16_t>(units.size()));
  putUtf16(out, units);
}

// The LinkInfo block starts as 0x24 zero bytes of header. It is followed by the VolumeID, the path
// in Windows-1252 with an empty suffix, and then the path in UTF-16 with an empty suffix. Each
// offset is taken from the block's start as its part is appended, and the header is filled in
// last.
std::string makeLinkInfo(std::string_view target) {
  const std::string ansi = utf8ToWindows1252(target);
  const std::u16string unicode = utf8ToUtf16(target);
  constexpr std::uint32_t kVolumeIdSize = 0x11; // fixed part and an empty label
  constexpr std::uint32_t kDriveFixed = 3;

  std::string info(kLinkInfoUnicodeHeader, '\0');
  // VolumeID: size, drive type, serial and a label offset of 0x10. The four fields take 16 bytes,
  // so the label is the single zero byte appended next, and the whole block is 0x11 bytes.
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

  // The total size is known only after every part has been appended, which is why the header is
  // written after them.
  setU32(info, 0, static_cast<std::uint32_t>(info.size()));
  setU32(info, 4, kLinkInfoUnicodeHeader);
  setU32(info, 8, kVolumeIdAndLocalBasePath);
  setU32(info, 0x0C, kLinkInfoUnicodeHeader);
  setU32(info, 0x10, static_cast<std::uint32_t>(localBase));
  // No network part, which matches the flags field naming only kVolumeIdAndLocalBasePath.
  setU32(info, 0x14, 0);
  setU32(info, 0x18, static_cast<std::uint32_t>(suffix));
  setU32(info, 0x1C, static_cast<std::uint32_t>(localBaseUnicode));
  setU32(info, 0x20, static_cast<std::uint32_t>(suffixUnicode));
  return info;
}

} // namespace

// The UTF-16 bytes low byte first, with no terminator and no byte-order mark.
std::string utf8ToUtf16le(std::string_view text) {
  std::string out;
  putUtf16(out, utf8ToUtf16(text));
  return out;
}

std::string makeShellLink(std::string_view target, std::string_view workingFolder, std::string_view arguments,
                          std::string_view name, std::string_view iconLocation, int iconIndex) {
  // A flag for each optional string is set only when that string is non-empty, the same test the
  // loop below uses to write it, so the flags and the StringData entries always agree.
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
  // After size (4), class id (16) and flags (4), 24 bytes have been written; 32 zero bytes then
  // reach 0x38, where the icon index goes.
  out.append(0x38 - out.size(), '\0'); // attributes, times and file size stay 0
  // A negative index is stored in two's complement: -1 is written as FF FF FF FF.
  putU32(out, static_cast<std::uint32_t>(iconIndex));
  putU32(out, kShowNormal);
  // 0x38 plus 8 is 0x40, so 12 zero bytes follow: the hot key and the reserved fields.
  out.append(kHeaderSize - out.size(), '\0'); // no hot key, reserved

  out += makeLinkInfo(target);
  // The strings are written in the order their flags run: name, working folder, arguments, icon
  // location.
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
