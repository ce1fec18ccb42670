/*
 * Tests the reading and writing of shell link files by building them byte by byte. Small helpers
 * encode little-endian integers, UTF-16 text, the fixed header, counted strings, LinkInfo
 * structures and an environment ExtraData block, and patch32 overwrites single fields to damage
 * them. Links from makeShellLink are read back with readShellLink and compared field by field.
 * Hand-built links check which damage rejects a file, which only empties the target, and which
 * source supplies the target: the environment block when flagged, then LinkInfo, then the relative
 * path resolved against the link's folder. Further tests cover expandEnvironmentStrings and the
 * Windows-1252 and UTF-16 conversions, and one optionally writes seed files to disk.
 */
#include "platform/shortcut.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/paths.h"

namespace qb {
namespace {

// Hand-made pieces of links, so that every field can be set to what a
// damaged or hostile file might hold.

std::string le16(std::uint16_t value) {
  // Low byte first: le16(0x0102) gives the bytes 02 01.
  return {static_cast<char>(value & 0xFF), static_cast<char>(value >> 8)};
}

std::string le32(std::uint32_t value) {
  std::string out;
  // Low byte first, so le32(0x4C) gives 4C 00 00 00.
  for (int shift = 0; shift < 32; shift += 8) out += static_cast<char>((value >> shift) & 0xFF);
  return out;
}

// Overwrites the four bytes at `at` and keeps the length; bytes is taken by value, so the caller's
// string is unchanged.
std::string patch32(std::string bytes, std::size_t at, std::uint32_t value) {
  bytes.replace(at, 4, le32(value));
  return bytes;
}

std::string utf16(std::u16string_view text) {
  std::string out;
  // Each char16_t becomes one little-endian unit, so a surrogate pair yields four bytes; no
  // terminator is added.
  for (char16_t unit : text) out += le16(unit);
  return out;
}

// These are header flag bits at offset 0x14. Tests place the announced structures in this order:
// ID list, LinkInfo, then the counted strings name, relative path, working folder, arguments and
// icon.
enum : std::uint32_t {
  kIdList = 0x1,
  kLinkInfo = 0x2,
  kName = 0x4,
  kRelative = 0x8,
  kWorkDir = 0x10,
  kArgs = 0x20,
  kIcon = 0x40,
  kUnicode = 0x80,
  kForceNoLinkInfo = 0x100,
  kExpString = 0x200,
  kNoTracking = 0x100000,
};

// The reader accepts the header only when its first field holds exactly this size, as the
// header-size cases show.
constexpr std::size_t kHeader = 0x4C;

// The header is the size, a fixed 16-byte class id, then the flags at 0x14. The rest is zero, so
// the show-command field at 0x3C is 0, unlike makeShellLink's 1.
std::string header(std::uint32_t flags) {
  std::string out = le32(0x4C);
  out += std::string("\x01\x14\x02\x00\x00\x00\x00\x00\xC0\x00\x00\x00\x00\x00\x00\x46", 16);
  out += le32(flags);
  out.resize(kHeader, '\0');
  return out;
}

std::string ansiCounted(std::string_view text) {
  // A 16-bit count of bytes, then the raw bytes with no NUL; this form is read when kUnicode is
  // clear.
  return le16(static_cast<std::uint16_t>(text.size())) + std::string(text);
}

std::string unicodeCounted(std::u16string_view text) {
  // The count is in UTF-16 units, not bytes: u"Run" gives 03 00 followed by six bytes.
  return le16(static_cast<std::uint16_t>(text.size())) + utf16(text);
}

std::string idList(std::size_t size) {
  // A 16-bit size and that many filler bytes, which the reader can skip by the size alone.
  return le16(static_cast<std::uint16_t>(size)) + std::string(size, 'I');
}

// LinkInfo offsets, from its start.
constexpr std::size_t kInfoHeaderSize = 4, kInfoFlags = 8, kInfoBase = 0x10, kInfoNet = 0x14,
                      kInfoSuffix = 0x18, kInfoBaseUnicode = 0x1C;

// A 17-byte volume id whose first field, 0x11, is its own length; both LinkInfo builders place it
// right after their headers.
const std::string kVolumeId = le32(0x11) + le32(3) + le32(0) + le32(0x10) + std::string(1, '\0');

// A LinkInfo with the short header and ANSI strings.
std::string ansiLinkInfo(std::string_view base, std::string_view suffix) {
  // Offsets count from the LinkInfo's start. For ("C:\\", "x.exe"), the volume id sits at 0x1C,
  // the base path at 28 + 17 = 45, the suffix at 45 + 3 + 1 = 49, and the size is 49 + 5 + 1 = 55.
  const std::size_t volume = 0x1C, basePath = volume + kVolumeId.size(),
                    suffixAt = basePath + base.size() + 1;
  const std::size_t size = suffixAt + suffix.size() + 1;
  // There are seven fields: size, header size 0x1C, flags 1, volume, base path, network offset 0
  // and suffix. The data they point at follows.
  return le32(static_cast<std::uint32_t>(size)) + le32(0x1C) + le32(1) + le32(volume) +
         le32(static_cast<std::uint32_t>(basePath)) + le32(0) + le32(static_cast<std::uint32_t>(suffixAt)) +
         kVolumeId + std::string(base) + '\0' + std::string(suffix) + '\0';
}

// A LinkInfo whose long header points at UTF-16 copies besides the ANSI ones.
std::string unicodeLinkInfo(std::string_view ansiBase, std::u16string_view base, std::u16string_view suffix) {
  // The long header adds offsets for the UTF-16 base path at 0x1C and suffix at 0x20, so data
  // starts at 0x24. The ANSI suffix is a lone NUL. For ("C:\\", u"C:\\", u"x.exe"), the UTF-16
  // base is at 58, the suffix at 58 + 8 = 66, and the size is 66 + 12 = 78.
  const std::size_t volume = 0x24, ansiBaseAt = volume + kVolumeId.size();
  const std::size_t ansiSuffixAt = ansiBaseAt + ansiBase.size() + 1, baseAt = ansiSuffixAt + 1;
  const std::size_t suffixAt = baseAt + 2 * (base.size() + 1), size = suffixAt + 2 * (suffix.size() + 1);
  return le32(static_cast<std::uint32_t>(size)) + le32(0x24) + le32(1) + le32(volume) +
         le32(static_cast<std::uint32_t>(ansiBaseAt)) + le32(0) +
         le32(static_cast<std::uint32_t>(ansiSuffixAt)) + le32(static_cast<std::uint32_t>(baseAt)) +
         le32(static_cast<std::uint32_t>(suffixAt)) + kVolumeId + std::string(ansiBase) + '\0' + '\0' +
         utf16(base) + le16(0) + utf16(suffix) + le16(0);
}

// A LinkInfo naming only a network share; with `unicodeName` the network
// block carries the name as UTF-16 too, and its ANSI copy reads "WRONG".
std::string networkLinkInfo(std::string_view netName, std::string_view suffix, bool unicodeName = false) {
  std::string net;
  if (unicodeName) {
    // This network block has seven fields, 0x1C bytes. The ANSI name "WRONG" plus NUL takes six
    // bytes, so the UTF-16 name starts at 0x22; its offset is the field at 0x14 in the block.
    const std::size_t ansiAt = 0x1C, unicodeAt = ansiAt + 6;
    // Each byte widens to one unit, which leaves ASCII names unchanged.
    std::u16string wide(netName.begin(), netName.end());
    net = le32(0) + le32(0) + le32(ansiAt) + le32(0) + le32(0x20000) + le32(unicodeAt) + le32(0) +
          std::string("WRONG") + '\0' + utf16(wide) + le16(0);
  } else {
    // Five fields, 0x14 bytes, with the name right after them; the size field starts at 0 and is
    // filled in below.
    net = le32(0) + le32(0) + le32(0x14) + le32(0) + le32(0x20000) + std::string(netName) + '\0';
  }
  // Writes the block's real length into its first field once its contents are known.
  net = patch32(net, 0, static_cast<std::uint32_t>(net.size()));
  // The block follows the short header directly. The flags are 2, and the volume and base path
  // offsets are 0, so only the share and suffix name a target.
  const std::size_t netAt = 0x1C, suffixAt = netAt + net.size();
  const std::size_t size = suffixAt + suffix.size() + 1;
  return le32(static_cast<std::uint32_t>(size)) + le32(0x1C) + le32(2) + le32(0) + le32(0) +
         le32(static_cast<std::uint32_t>(netAt)) + le32(static_cast<std::uint32_t>(suffixAt)) + net +
         std::string(suffix) + '\0';
}

std::string environmentBlock(std::string_view ansi, std::u16string_view unicode) {
  // The size is 8 bytes of size and signature plus the two fields: 8 + 260 + 520 = 788 = 0x314.
  std::string block = le32(0x314) + le32(0xA0000001);
  std::string ansiField(ansi);
  // resize pads with NULs, or cuts longer text and leaves no NUL; the 260-character reader test
  // relies on that.
  ansiField.resize(260, '\0');
  std::string unicodeField = utf16(unicode);
  unicodeField.resize(520, '\0');
  return block + ansiField + unicodeField;
}

// A size of zero, the terminal block that ends ExtraData.
const std::string kEnd = le32(0);

// Reports a mismatch in any of the six fields without stopping; hasIdList is not compared.
void expectSameLink(const ShellLink& actual, const ShellLink& expected, const std::string& context) {
  EXPECT_EQ(actual.target, expected.target) << context;
  EXPECT_EQ(actual.workingFolder, expected.workingFolder) << context;
  EXPECT_EQ(actual.arguments, expected.arguments) << context;
  EXPECT_EQ(actual.name, expected.name) << context;
  EXPECT_EQ(actual.iconLocation, expected.iconLocation) << context;
  EXPECT_EQ(actual.iconIndex, expected.iconIndex) << context;
}

std::string targetOf(std::string_view bytes, std::string_view folder = "/links") {
  const auto link = readShellLink(bytes, folder);
  return link ? link->target : "<none>";
}

// Links are read from a folder other than their own, so absolute and empty targets come back
// unresolved; the empty-target case still keeps its other fields.
TEST(ShellLinkWriter, WritesLinksThatReadBackUnchanged) {
  const ShellLink cases[] = {
      {"/usr/bin/xterm", "", "", "", "", 0},
      {"/usr/bin/xterm", "/home/ann", "-e top", "Terminal", "/usr/share/icons/xterm.png", 3},
      {"/opt/My Tools/run tool.sh", "/opt/My Tools", "--name \"a b\" 'c'", "Run it", "", -1},
      {"/home/jörg/Bücher/ändern.sh", "/home/jörg", "–x €5 ÿ", "Größe", "/home/jörg/ü.ico", 0},
      {"/tmp/\xF0\x9F\x98\x80/smile", "", "\xF0\x9F\x98\x80", "\xE4\xB8\xAD\xE6\x96\x87", "", 0},
      {"C:\\Windows\\notepad.exe", "C:\\Windows", "", "", "", 0},
      {"", "/home/ann", "-v", "nothing", "", 0},
  };
  for (const ShellLink& c : cases) {
    const std::string bytes =
        makeShellLink(c.target, c.workingFolder, c.arguments, c.name, c.iconLocation, c.iconIndex);
    const auto link = readShellLink(bytes, "/elsewhere");
    ASSERT_TRUE(link.has_value()) << c.target;
    expectSameLink(*link, c, c.target);
  }
}

TEST(ShellLinkWriter, WritesTheLayoutOfARealLink) {
  // Without a name or icon, only LinkInfo, working folder, arguments and Unicode are flagged, and
  // no ID list is written.
  const std::string bytes = makeShellLink("/usr/bin/xterm", "/home/ann", "-e top");
  ASSERT_GE(bytes.size(), kHeader + 0x24u);
  EXPECT_EQ(bytes.substr(0, 20), header(0).substr(0, 20));
  EXPECT_EQ(bytes.substr(0x14, 4), le32(kLinkInfo | kWorkDir | kArgs | kUnicode));
  EXPECT_EQ(bytes.substr(0x3C, 4), le32(1)) << "shown normally";
  // 0x24 is the long LinkInfo header, the one carrying UTF-16 offsets.
  EXPECT_EQ(bytes.substr(kHeader + kInfoHeaderSize, 4), le32(0x24));
  EXPECT_EQ(bytes.substr(kHeader + kInfoFlags, 4), le32(1)) << "volume and local base path";
  EXPECT_NE(bytes.find(std::string("/usr/bin/xterm") + '\0'), std::string::npos) << "ANSI copy of the path";
  EXPECT_NE(bytes.find(utf16(u"/usr/bin/xterm") + le16(0)), std::string::npos) << "UTF-16 copy of the path";
  // The UTF-16 counted strings sit back to back in header order, with the working folder before
  // the arguments.
  EXPECT_NE(bytes.find(unicodeCounted(u"/home/ann") + unicodeCounted(u"-e top")), std::string::npos);
  EXPECT_EQ(bytes.substr(bytes.size() - 4), kEnd);
}

TEST(ShellLinkWriter, CutsOverlongStringsAtACharacterBoundary) {
  std::string smiles;
  for (int i = 0; i < 40000; ++i) smiles += "\xF0\x9F\x98\x80"; // two UTF-16 units each
  // 40000 smileys are 80000 units, more than a 16-bit count holds. 32767 smileys are 65534 units,
  // and one more would need 65536, so the cut falls between pairs, not inside one.
  const auto link = readShellLink(makeShellLink("/bin/true", "", smiles), "/");
  ASSERT_TRUE(link.has_value());
  EXPECT_EQ(link->arguments, smiles.substr(0, 32767 * 4));
  EXPECT_EQ(link->target, "/bin/true");
}

// Every prefix of a link is either rejected or, once the cut falls in
// ExtraData, read with whatever the damaged ExtraData leaves: never a part
// of a string.
TEST(ShellLinkReader, RejectsALinkCutShortAtAnyOffset) {
  // Every structure the flags announce is present, so each cut below beforeExtra.size() lands
  // inside one of them. The relative path is never used, because LinkInfo names a target.
  const std::string beforeExtra =
      header(kIdList | kLinkInfo | kName | kRelative | kWorkDir | kArgs | kIcon | kUnicode | kExpString) +
      idList(20) + ansiLinkInfo("C:\\Tools\\", "run.exe") + unicodeCounted(u"Run") +
      unicodeCounted(u".\\run.exe") + unicodeCounted(u"C:\\Work") + unicodeCounted(u"/fast") +
      unicodeCounted(u"C:\\Tools\\run.ico");
  const std::string env = environmentBlock("%TOOLS%\\run.exe", u"%TOOLS%\\run.exe");
  const std::string whole = beforeExtra + env + kEnd;

  const ShellLink full{"%TOOLS%\\run.exe", "C:\\Work", "/fast", "Run", "C:\\Tools\\run.ico", 0};
  ShellLink withoutEnvironment = full;
  // A cut inside the environment block leaves it unread, so the target falls back to LinkInfo's
  // base path plus suffix.
  withoutEnvironment.target = "C:\\Tools\\run.exe";
  expectSameLink(readShellLink(whole, "/links").value(), full, "whole");

  for (std::size_t cut = 0; cut < whole.size(); ++cut) {
    const auto link = readShellLink(std::string_view(whole).substr(0, cut), "/links");
    const std::string context = "cut at " + std::to_string(cut);
    if (cut < beforeExtra.size()) {
      EXPECT_FALSE(link.has_value()) << context;
    } else {
      ASSERT_TRUE(link.has_value()) << context;
      // A cut exactly at the end of the environment block loses only the terminal block, so the
      // flagged environment target is kept.
      expectSameLink(*link, cut < beforeExtra.size() + env.size() ? withoutEnvironment : full, context);
    }
  }
}

TEST(ShellLinkReader, RejectsAWrittenLinkCutShort) {
  const std::string whole = makeShellLink("/usr/bin/xterm", "/home/ann", "-e top", "Terminal", "xterm.png");
  // The loop stops before the prefix that drops only the terminal block; every shorter prefix
  // loses part of a string or structure and is rejected.
  for (std::size_t cut = 0; cut + 4 < whole.size(); ++cut) {
    EXPECT_FALSE(readShellLink(std::string_view(whole).substr(0, cut), "/").has_value()) << "cut at " << cut;
  }
  // Only the terminal block is missing: nothing the link needs is lost.
  EXPECT_EQ(targetOf(std::string_view(whole).substr(0, whole.size() - 4)), "/usr/bin/xterm");
}

TEST(ShellLinkReader, RejectsOrEmptiesHostileLinks) {
  const std::string info = ansiLinkInfo("C:\\", "x.exe");
  const std::string good = header(kLinkInfo) + info + kEnd;
  ASSERT_EQ(targetOf(good), "C:\\x.exe");
  const std::size_t at = kHeader; // the LinkInfo's start
  const std::uint32_t infoSize = static_cast<std::uint32_t>(info.size());
  std::string wrongClsid = good;
  // Byte 19 is the last byte of the 16-byte class id, which spans offsets 4 to 19.
  wrongClsid[19] = 0x47;
  std::string oversized = good;
  // The contents are valid but padded past kMaxShellLinkSize, so the size alone rejects the file.
  oversized.resize(kMaxShellLinkSize + 1, '\0');
  const std::string network = header(kLinkInfo) + networkLinkInfo("\\\\srv\\share", "x.exe") + kEnd;
  const std::string unicodeNetwork =
      header(kLinkInfo) + networkLinkInfo("\\\\srv\\share", "x.exe", true) + kEnd;

  // Rejected: the file is no link, or a structure its flags announce does not
  // fit. Empty target: the link is whole but its LinkInfo names no path.
  enum Outcome { Rejected, EmptyTarget };
  struct Case {
    const char* what;
    std::string bytes;
    Outcome outcome;
  };
  // Damage to the outer LinkInfo size rejects the file, while damage inside LinkInfo only empties
  // the target. The network cases patch the block at LinkInfo offset 0x1C: its size at +0, name
  // offset at +8 and UTF-16 name offset at +0x14. A bad UTF-16 base offset empties the target even
  // though the ANSI copy is intact.
  const Case cases[] = {
      {"empty file", "", Rejected},
      {"header alone, cut", header(0).substr(0, kHeader - 1), Rejected},
      {"header size too small", patch32(good, 0, 0x4B), Rejected},
      {"header size too large", patch32(good, 0, 0x4D), Rejected},
      {"header size huge", patch32(good, 0, 0xFFFFFFFF), Rejected},
      {"class id differs", wrongClsid, Rejected},
      {"ID list past the end", header(kIdList) + le16(0xFFFF) + "abc", Rejected},
      {"ID list past the end, LinkInfo after it", header(kIdList | kLinkInfo) + le16(0xFFFF) + info + kEnd,
       Rejected},
      {"ID list size alone, cut", header(kIdList) + "\x05", Rejected},
      {"LinkInfo size past the end", patch32(good, at, infoSize + 5), Rejected},
      {"LinkInfo size huge", patch32(good, at, 0xFFFFFFF0), Rejected},
      {"LinkInfo size below its header", patch32(good, at, 8), Rejected},
      {"string count past the end", header(kName) + le16(0xFFFF) + "abc", Rejected},
      {"Unicode string count past the end", header(kName | kUnicode) + le16(3) + utf16(u"ab"), Rejected},
      {"string count alone, cut", header(kRelative) + "\x01", Rejected},
      {"later string missing", header(kName | kRelative) + ansiCounted("n"), Rejected},
      {"file larger than the cap", oversized, Rejected},
      {"LinkInfo header larger than LinkInfo", patch32(good, at + kInfoHeaderSize, infoSize + 1),
       EmptyTarget},
      {"LinkInfo header size below the minimum", patch32(good, at + kInfoHeaderSize, 0x10), EmptyTarget},
      {"base path offset past the LinkInfo", patch32(good, at + kInfoBase, infoSize), EmptyTarget},
      {"base path offset huge", patch32(good, at + kInfoBase, 0xFFFFFFFF), EmptyTarget},
      {"base path offset inside the header", patch32(good, at + kInfoBase, 4), EmptyTarget},
      {"suffix offset past the LinkInfo", patch32(good, at + kInfoSuffix, infoSize + 100), EmptyTarget},
      {"suffix offset zero", patch32(good, at + kInfoSuffix, 0), EmptyTarget},
      {"flags name no path", patch32(good, at + kInfoFlags, 0), EmptyTarget},
      {"network flag, offset past the LinkInfo",
       patch32(patch32(good, at + kInfoFlags, 2), at + kInfoNet, 999), EmptyTarget},
      {"network flag, offset zero", patch32(good, at + kInfoFlags, 2), EmptyTarget},
      {"network block past the LinkInfo", patch32(network, at + 0x1C, 0x400), EmptyTarget},
      {"network block below its minimum size", patch32(network, at + 0x1C, 0x10), EmptyTarget},
      {"network name offset past its block", patch32(network, at + 0x1C + 8, 0x300), EmptyTarget},
      {"network name offset inside its header", patch32(network, at + 0x1C + 8, 0x10), EmptyTarget},
      {"Unicode name offset past its block", patch32(unicodeNetwork, at + 0x1C + 0x14, 0x300), EmptyTarget},
      {"empty network name", header(kLinkInfo) + networkLinkInfo("", "x.exe") + kEnd, EmptyTarget},
      {"Unicode base path offset past the LinkInfo",
       patch32(header(kLinkInfo) + unicodeLinkInfo("C:\\", u"C:\\", u"x.exe") + kEnd, at + kInfoBaseUnicode,
               0x1000),
       EmptyTarget},
      {"no structure names a target", header(kName) + ansiCounted("only a name") + kEnd, EmptyTarget},
  };
  for (const Case& c : cases) {
    const auto link = readShellLink(c.bytes, "/links");
    if (c.outcome == Rejected) {
      EXPECT_FALSE(link.has_value()) << c.what;
    } else {
      ASSERT_TRUE(link.has_value()) << c.what;
      EXPECT_EQ(link->target, "") << c.what;
    }
  }
}

TEST(ShellLinkReader, EndsStringsWithoutTheirNulAtTheirBlock) {
  struct Case {
    const char* what;
    std::string bytes;
    std::string target;
  };
  std::string noNul = ansiLinkInfo("C:\\", "tool.exe");
  // ansiLinkInfo ends in the suffix's NUL. Dropping it and shrinking the size makes the suffix run
  // to the block's end.
  noNul.pop_back(); // the suffix's NUL is the LinkInfo's last byte
  noNul = patch32(noNul, 0, static_cast<std::uint32_t>(noNul.size()));
  std::string unicodeNoNul = unicodeLinkInfo("C:\\", u"C:\\", u"tool.exe");
  // Cutting three bytes removes the two-byte NUL and the high byte of the final 'e'. The odd byte
  // left is no unit, so the target ends in "tool.ex".
  unicodeNoNul.resize(unicodeNoNul.size() - 3); // the NUL and half of the last unit
  unicodeNoNul = patch32(unicodeNoNul, 0, static_cast<std::uint32_t>(unicodeNoNul.size()));
  // Both fields are full with no NUL. The UTF-16 copy wins, giving 260 'W's.
  std::string environment = environmentBlock(std::string(260, 'A'), std::u16string(260, u'W'));
  const Case cases[] = {
      // "junk" after the block is never read as part of the string.
      {"ANSI suffix", header(kLinkInfo) + noNul + "junk", "C:\\tool.exe"},
      {"UTF-16 suffix", header(kLinkInfo) + unicodeNoNul + "junk", "C:\\tool.ex"},
      {"environment target", header(kExpString) + environment + kEnd, std::string(260, 'W')},
  };
  for (const Case& c : cases) EXPECT_EQ(targetOf(c.bytes), c.target) << c.what;
}

TEST(ShellLinkReader, StopsExtraDataAtADamagedBlock) {
  // The LinkInfo target "C:\info.exe" is the fallback whenever the environment block is not taken.
  const std::string start = header(kLinkInfo | kExpString) + ansiLinkInfo("C:\\", "info.exe");
  const std::string env = environmentBlock("%A%\\env.exe", u"");
  // A well-formed 12-byte block with another signature, skipped by its size.
  const std::string other = le32(12) + le32(0xA0000003) + le32(0);
  // Carries the environment signature but is only 0x20 bytes, too small for the 788-byte layout.
  std::string shortEnvironment = le32(0x20) + le32(0xA0000001) + "%B%\\short.exe";
  shortEnvironment.resize(0x20, '\0');
  struct Case {
    const char* what;
    std::string extra;
    std::string target;
  };
  // Blocks are walked by their sizes. A terminal block, a size of 3 to 6 that is too small for a
  // size and signature, or a size past the end stops the walk and leaves the LinkInfo target. The
  // last two cases show that a block already read is kept when damage follows it.
  const Case cases[] = {
      {"environment block first", env + kEnd, "%A%\\env.exe"},
      {"after another block", other + env + kEnd, "%A%\\env.exe"},
      {"no terminal block", env, "%A%\\env.exe"},
      {"after a terminal block", kEnd + env, "C:\\info.exe"},
      {"after a size of 3", le32(3) + env, "C:\\info.exe"},
      {"after a size of 5", le32(5) + le32(0) + env, "C:\\info.exe"},
      {"after a size of 4", le32(4) + env, "C:\\info.exe"},
      {"after a size of 6", le32(6) + "xy" + env, "C:\\info.exe"},
      {"after a size past the end", le32(0x10000) + le32(0) + env, "C:\\info.exe"},
      {"environment block size past the end", patch32(env, 0, 0x315), "C:\\info.exe"},
      {"environment block too small for its fields", env + shortEnvironment + kEnd, "%A%\\env.exe"},
      {"three stray bytes", env + "\x01\x02\x03", "%A%\\env.exe"},
  };
  for (const Case& c : cases) EXPECT_EQ(targetOf(start + c.extra), c.target) << c.what;
}

TEST(ShellLinkReader, TakesTheTargetFromTheEnvironmentBlockOnlyWhenFlagged) {
  const std::string info = ansiLinkInfo("C:\\Program Files\\", "App\\app.exe");
  struct Case {
    const char* what;
    std::uint32_t flags;
    std::string extra;
    std::string target;
  };
  // The ANSI copy is read as Windows-1252, so 0xE9 becomes C3 A9, and it is used when the UTF-16
  // copy is empty. With kNoTracking set, the block is ignored even under kExpString.
  const Case cases[] = {
      {"UTF-16 copy first", kExpString, environmentBlock("%P%\\ansi.exe", u"%P%\\wide.exe"), "%P%\\wide.exe"},
      {"ANSI copy when UTF-16 is empty", kExpString, environmentBlock("%P%\\ansi\xE9.exe", u""),
       "%P%\\ansi\xC3\xA9.exe"},
      {"flag clear", 0, environmentBlock("%P%\\ansi.exe", u"%P%\\wide.exe"),
       "C:\\Program Files\\App\\app.exe"},
      {"path tracking disabled", kExpString | kNoTracking, environmentBlock("%P%\\a.exe", u"%P%\\w.exe"),
       "C:\\Program Files\\App\\app.exe"},
      {"both copies empty", kExpString, environmentBlock("", u""), "C:\\Program Files\\App\\app.exe"},
      {"no block at all", kExpString, "", "C:\\Program Files\\App\\app.exe"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(targetOf(header(kLinkInfo | c.flags) + info + c.extra + kEnd), c.target) << c.what;
  }
}

TEST(ShellLinkReader, NotesALinkThatNamesItsTargetByAnIdList) {
  // The ID list names no path, so the target is empty while hasIdList is set.
  const auto onlyIdList = readShellLink(header(kIdList) + idList(20) + kEnd, "/links");
  ASSERT_TRUE(onlyIdList);
  EXPECT_EQ(onlyIdList->target, "");
  EXPECT_TRUE(onlyIdList->hasIdList);
  // makeShellLink writes no ID list.
  const auto withPath = readShellLink(makeShellLink("C:\\Tools\\a.exe"), "/links");
  ASSERT_TRUE(withPath);
  EXPECT_FALSE(withPath->hasIdList);
}

TEST(EnvironmentStrings, ExpandKnownNamesAndKeepUnknownOnesAsWritten) {
  // An unset name returns nullopt, unlike EMPTY's empty value, and only nullopt keeps the name as
  // written.
  const auto lookup = [](const std::string& name) -> std::optional<std::string> {
    if (name == "windir") return "C:\\Windows";
    if (name == "EMPTY") return "";
    return std::nullopt;
  };
  // An unknown name keeps its percent signs, and its closing sign opens no new name, so
  // "%UNSET%windir%" stays whole. Nothing expands in "%%windir%" either, and a lone "%" stays.
  const std::pair<std::string, std::string> cases[] = {
      {"%windir%\\notepad.exe", "C:\\Windows\\notepad.exe"},
      {"%windir%%windir%", "C:\\WindowsC:\\Windows"},
      {"%UNSET%\\a.exe", "%UNSET%\\a.exe"},
      {"%UNSET%windir%", "%UNSET%windir%"},
      {"a%EMPTY%b", "ab"},
      {"50%", "50%"},
      {"%%windir%", "%%windir%"},
      {"no names", "no names"},
      {"", ""},
  };
  for (const auto& [text, expanded] : cases)
    EXPECT_EQ(expandEnvironmentStrings(text, lookup), expanded) << text;
}

TEST(ShellLinkReader, BuildsTheTargetFromLinkInfo) {
  struct Case {
    const char* what;
    std::string info;
    std::string target;
  };
  // ANSI bytes map through Windows-1252: 0xE9 to é, 0x80 to €, 0x9F to Ÿ. A share and suffix are
  // joined with one backslash, or none if the share already ends in one, and the UTF-16 name
  // replaces the ANSI "WRONG".
  const Case cases[] = {
      {"base path and suffix", ansiLinkInfo("C:\\Program Files\\", "App\\app.exe"),
       "C:\\Program Files\\App\\app.exe"},
      {"Linux path", ansiLinkInfo("/usr/bin/xterm", ""), "/usr/bin/xterm"},
      {"ANSI bytes read as Windows-1252", ansiLinkInfo("C:\\Caf\xE9\\", "\x80\x9F.exe"),
       "C:\\Caf\xC3\xA9\\\xE2\x82\xAC\xC5\xB8.exe"},
      {"UTF-16 copies preferred", unicodeLinkInfo("C:\\Stra?e\\", u"C:\\Straße\\", u"\u4E2D.exe"),
       "C:\\Straße\\\xE4\xB8\xAD.exe"},
      {"network share", networkLinkInfo("\\\\srv\\share", "dir\\x.exe"), "\\\\srv\\share\\dir\\x.exe"},
      {"network share ending in a separator", networkLinkInfo("\\\\srv\\share\\", "x.exe"),
       "\\\\srv\\share\\x.exe"},
      {"network share's UTF-16 name", networkLinkInfo("\\\\srv\\share", "x.exe", true),
       "\\\\srv\\share\\x.exe"},
  };
  for (const Case& c : cases) EXPECT_EQ(targetOf(header(kLinkInfo) + c.info + kEnd), c.target) << c.what;
}

TEST(ShellLinkReader, PrefersTheLocalPathOverTheNetworkOne) {
  // Both flags set, and the base path empty: the share is used.
  std::string both = networkLinkInfo("\\\\srv\\share", "x.exe");
  // Flags 3 announce both a local base path and a network share.
  both = patch32(both, kInfoFlags, 3);
  both = patch32(both, 0xC, 0x1C); // the volume id is not read
  // The base path now points at the LinkInfo's last byte, the suffix's NUL, so it is empty and the
  // share is used instead.
  both = patch32(both, kInfoBase, static_cast<std::uint32_t>(both.size() - 1));
  EXPECT_EQ(targetOf(header(kLinkInfo) + both + kEnd), "\\\\srv\\share\\x.exe");
  both = patch32(both, kInfoBase, 0x1C + 0x14); // now "\\srv\share"
  // Once the local base path is non-empty it wins. It is joined to the suffix with no separator,
  // hence "sharex.exe".
  EXPECT_EQ(targetOf(header(kLinkInfo) + both + kEnd), "\\\\srv\\sharex.exe");
}

TEST(ShellLinkReader, ReadsStringsAsAnsiOrUnicode) {
  // Without kUnicode, the strings are Windows-1252: 0x80 becomes €, while 0x81 and 0x8D, which
  // have no entry in that table, pass through as U+0081 and U+008D.
  const ShellLink ansi = readShellLink(header(kName | kWorkDir | kArgs | kIcon) + ansiCounted("Caf\xE9") +
                                           ansiCounted("C:\\\x80") + ansiCounted("-x \x81\x8D") +
                                           ansiCounted("i\xFF.ico") + kEnd,
                                       "/")
                             .value();
  EXPECT_EQ(ansi.name, "Caf\xC3\xA9");
  EXPECT_EQ(ansi.workingFolder, "C:\\\xE2\x82\xAC");
  EXPECT_EQ(ansi.arguments, "-x \xC2\x81\xC2\x8D");
  EXPECT_EQ(ansi.iconLocation, "i\xC3\xBF.ico");

  // A surrogate pair becomes one 4-byte UTF-8 character, and each unpaired surrogate becomes
  // U+FFFD.
  const ShellLink unicode =
      readShellLink(header(kName | kWorkDir | kArgs | kUnicode) + unicodeCounted(u"Caf\u00E9") +
                        unicodeCounted(u"\U0001F600") + unicodeCounted(u"\xD800x\xDC00") + kEnd,
                    "/")
          .value();
  EXPECT_EQ(unicode.name, "Caf\xC3\xA9");
  EXPECT_EQ(unicode.workingFolder, "\xF0\x9F\x98\x80");
  EXPECT_EQ(unicode.arguments, "\xEF\xBF\xBDx\xEF\xBF\xBD") << "unpaired surrogates";
}

// A path written in Linux' form ("/links/x.sh") as the same place in the
// host's: on Windows on drive C:, separated by "\\".
std::string onHost(std::string path) {
  // Only Windows hosts change the path.
  if (kHostPathRules != PathRules::Windows) return path;
  for (char& c : path) {
    if (c == '/') c = '\\';
  }
  // A path from the root gains drive C:, so "/links" becomes "C:\links".
  return !path.empty() && path.front() == '\\' ? "C:" + path : path;
}

TEST(ShellLinkReader, CutsStringsAtAnEmbeddedNul) {
  // The part of the relative path after the NUL, "/../../etc", is dropped before resolving, so the
  // target stays in the link's folder.
  const auto link =
      readShellLink(header(kName | kRelative | kUnicode) + unicodeCounted(std::u16string(u"ab\0cd", 5)) +
                        unicodeCounted(std::u16string(u"x.sh\0/../../etc", 15)) + kEnd,
                    onHost("/links"));
  ASSERT_TRUE(link.has_value());
  EXPECT_EQ(link->name, "ab");
  EXPECT_EQ(link->target, onHost("/links/x.sh"));
}

TEST(ShellLinkReader, ResolvesARelativePathAgainstTheLinksFolder) {
  struct Case {
    std::string_view folder;
    std::string_view relative;
    std::string target;
    bool linuxOnly = false; // a path from "/" is absolute only on Linux
  };
  // Backslashes become the host separator, and "." and ".." are folded, with ".." at the root
  // staying there. Paths with a drive, a UNC prefix or a leading backslash stay as written, and
  // with an empty folder the path stays relative.
  const Case cases[] = {
      {"/home/ann/links", ".\\tool.sh", "/home/ann/links/tool.sh"},
      {"/home/ann/links", "..\\bin\\run.sh", "/home/ann/bin/run.sh"},
      {"/home/ann/links/", "sub/x", "/home/ann/links/sub/x"},
      {"/links", "a\\.\\b\\..\\c", "/links/a/c"},
      {"/", "..\\up", "/up"},
      {"/links", "/opt/abs/run", "/opt/abs/run", true},
      {"/links", "\\opt\\abs\\run", "\\opt\\abs\\run"},
      {"/links", "C:\\Tools\\x.exe", "C:\\Tools\\x.exe"},
      {"/links", "\\\\srv\\share\\x.exe", "\\\\srv\\share\\x.exe"},
      {"", "a\\b", "a/b"},
  };
  for (const Case& c : cases) {
    if (c.linuxOnly && kHostPathRules != PathRules::Posix) continue;
    const std::string bytes = header(kRelative) + ansiCounted(c.relative) + kEnd;
    const std::string folder = onHost(std::string(c.folder));
    // Targets a Windows link names outright stay as they are.
    const std::string target = c.target.find('\\') == std::string::npos ? onHost(c.target) : c.target;
    EXPECT_EQ(targetOf(bytes, folder), target) << folder << " + " << c.relative;
  }
}

TEST(ShellLinkReader, UsesTheRelativePathOnlyWithoutALinkInfoTarget) {
  struct Case {
    const char* what;
    std::string bytes;
    std::string target;
  };
  // A LinkInfo target beats the relative path. When LinkInfo names no path, is forced off, or an
  // ID list comes first, "y" resolves under the link's folder.
  const Case cases[] = {
      {"LinkInfo first", header(kLinkInfo | kRelative) + ansiLinkInfo("/opt/", "x") + ansiCounted("y") + kEnd,
       "/opt/x"},
      {"LinkInfo without a path",
       header(kLinkInfo | kRelative) + patch32(ansiLinkInfo("/opt/", "x"), kInfoFlags, 0) + ansiCounted("y") +
           kEnd,
       "/links/y"},
      // With ForceNoLinkInfo the LinkInfo flag names nothing in the file.
      {"LinkInfo forced off", header(kLinkInfo | kForceNoLinkInfo | kRelative) + ansiCounted("y") + kEnd,
       "/links/y"},
      {"after an ID list", header(kIdList | kRelative) + idList(7) + ansiCounted("y") + kEnd, "/links/y"},
  };
  for (const Case& c : cases) {
    // Only targets resolved under /links take the host's form; "/opt/x" comes verbatim from
    // LinkInfo.
    const bool resolved = c.target.rfind("/links/", 0) == 0;
    EXPECT_EQ(targetOf(c.bytes, onHost("/links")), resolved ? onHost(c.target) : c.target) << c.what;
  }
}

TEST(TextConversion, ConvertsWindows1252AndUtf16ToUtf8) {
  struct Case {
    std::string input;
    bool wide;
    std::string expected;
  };
  // Windows-1252 maps 0x80 to 0x9F through its table, passes the unassigned 0x81 through, and
  // keeps 0xA0 to 0xFF as the same code points. NULs survive conversion; the reader cuts at them.
  // UTF-16 gives U+FFFD for reversed or trailing surrogates and drops a trailing odd byte.
  const Case cases[] = {
      {"plain", false, "plain"},
      {"\x80", false, "\xE2\x82\xAC"},
      {"\x81", false, "\xC2\x81"},
      {"\x8C\x9C", false, "\xC5\x92\xC5\x93"},
      {"\x9F", false, "\xC5\xB8"},
      {"\xA0\xFF", false, "\xC2\xA0\xC3\xBF"},
      {std::string("a\0b", 3), false, std::string("a\0b", 3)},
      {utf16(u"\u00E9\u20AC"), true, "\xC3\xA9\xE2\x82\xAC"},
      {utf16(u"\U0010FFFF"), true, "\xF4\x8F\xBF\xBF"},
      {utf16(u"\xDC00\xD800"), true, "\xEF\xBF\xBD\xEF\xBF\xBD"},
      {utf16(u"a\xD800"), true, "a\xEF\xBF\xBD"},
      {std::string("a\0z", 3), true, "a"}, // an odd byte is no unit
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.wide ? utf16leToUtf8(c.input) : windows1252ToUtf8(c.input), c.expected);
  }
}

// Seeds for the fuzzer: written only when QUILLBAY_FUZZ_CORPUS names a folder.
TEST(SeedCorpus, WritesShellLinks) {
  const char* corpus = std::getenv("QUILLBAY_FUZZ_CORPUS");
  // An unset or empty variable skips the test instead of failing it.
  if (!corpus || !*corpus) GTEST_SKIP() << "QUILLBAY_FUZZ_CORPUS is not set";
  const std::filesystem::path folder = std::filesystem::path(corpus) / "shell_link";
  // Seeds go to a shell_link folder under the corpus, created together with any missing parents.
  std::filesystem::create_directories(folder);
  // Besides written and hand-built links, the last two seeds carry a wrong header size and a base
  // path offset past the LinkInfo.
  const std::vector<std::pair<std::string, std::string>> seeds = {
      {"written.lnk", makeShellLink("/usr/bin/xterm", "/home/ann", "-e top", "Terminal", "xterm.png", 2)},
      {"unicode.lnk", makeShellLink("/home/jörg/\xF0\x9F\x98\x80", "", "", "Größe")},
      {"ansi.lnk", header(kLinkInfo | kName | kWorkDir | kArgs) + ansiLinkInfo("C:\\Caf\xE9\\", "x.exe") +
                       ansiCounted("n") + ansiCounted("C:\\") + ansiCounted("-a") + kEnd},
      {"unicode-info.lnk", header(kLinkInfo | kUnicode) + unicodeLinkInfo("C:\\", u"C:\\", u"x.exe") + kEnd},
      {"network.lnk", header(kLinkInfo) + networkLinkInfo("\\\\srv\\share", "x.exe", true) + kEnd},
      {"environment.lnk", header(kIdList | kLinkInfo | kExpString) + idList(12) +
                              ansiLinkInfo("C:\\", "a.exe") + environmentBlock("%A%\\b.exe", u"%A%\\b.exe") +
                              kEnd},
      {"relative.lnk", header(kRelative | kUnicode) + unicodeCounted(u"..\\bin\\run.sh") + kEnd},
      {"bad-header.lnk", patch32(makeShellLink("/bin/sh"), 0, 0x4D)},
      {"bad-offset.lnk",
       patch32(header(kLinkInfo) + ansiLinkInfo("C:\\", "x") + kEnd, kHeader + kInfoBase, 999)},
  };
  for (const auto& [name, bytes] : seeds) {
    std::ofstream out(folder / name, std::ios::binary);
    out << bytes;
    // Closing before the check lets a failed flush show in good().
    out.close();
    EXPECT_TRUE(out.good()) << (folder / name);
  }
}

} // namespace
} // namespace qb
