// Settings files as users and their tools leave them: each is started and
// closed by the headless bar, in a process of its own, within a time bound,
// and what the user kept in the file is still there afterwards.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

#include <sys/stat.h>

#include "support/child_process.h"
#include "support/files.h"
#include "support/temp_folder.h"

namespace qb {
namespace {

namespace fs = std::filesystem;

using test::ChildProcess;
using test::fileBytes;
using test::TempFolder;

// A waitFor result of 0 within this bound is what the test counts as a start and close in time.
constexpr auto kTimeBound = std::chrono::seconds(5);

// The lengths of std::string are used rather than terminators, so embedded NUL and high bytes are
// matched like any other bytes.
bool holds(const std::string& bytes, const std::string& part) {
  return bytes.find(part) != std::string::npos;
}

// Each search restarts one byte past the last hit, so overlapping occurrences all count: "aa" is
// found twice in "aaa".
std::size_t countOf(const std::string& bytes, const std::string& part) {
  std::size_t count = 0;
  for (std::size_t at = bytes.find(part); at != std::string::npos; at = bytes.find(part, at + 1)) ++count;
  return count;
}

// prepare runs before the child process starts, and check runs after it has exited.
struct HandEdited {
  const char* name;
  // Puts the user's file (or whatever stands in its place) into the folder.
  std::function<void(const TempFolder&)> prepare;
  // Looks at the folder after the bar has started and closed.
  std::function<void(const TempFolder&)> check;
};

void settings(const TempFolder& folder, const std::string& bytes) {
  folder.write("Quillbay.ini", bytes);
}

std::string after(const TempFolder& folder) {
  return fileBytes(folder.file("Quillbay.ini"));
}

// kNul is built with an explicit length of 3 so its middle NUL is kept; built from the literal
// alone, it would stop at the NUL.
const std::string kMegabyte(1 << 20, 'x');
const std::string kNul("a\0b", 3);

const HandEdited kCases[] = {
    {"an empty file", [](const TempFolder& f) { settings(f, ""); },
     [](const TempFolder& f) {
       // rfind(x, 0) == 0 is a starts-with test: an empty file gets an [Options] header that
       // begins with EjectDefault, and Color12 shows the colours of all twelve sections are
       // written.
       EXPECT_EQ(after(f).rfind("[Options]\r\nEjectDefault=", 0), 0u);
       EXPECT_TRUE(holds(after(f), "\r\nColor12=8421504\r\n"));
     }},
    {"a byte-order mark",
     [](const TempFolder& f) { settings(f, "\xEF\xBB\xBF[Options]\r\nWindowTop=300\r\nCustom=kept\r\n"); },
     [](const TempFolder& f) {
       // The byte-order mark stays in front and the user's keys keep their order, with new keys
       // added after them; the counts of 1 rule out a second mark or a second [Options] header.
       EXPECT_EQ(after(f).rfind("\xEF\xBB\xBF[Options]\r\nWindowTop=300\r\nCustom=kept\r\nEjectDefault=", 0),
                 0u);
       EXPECT_EQ(countOf(after(f), "\xEF\xBB\xBF"), 1u);
       EXPECT_EQ(countOf(after(f), "[Options]"), 1u);
     }},
    {"binary bytes",
     [](const TempFolder& f) {
       settings(f, "[Options]\r\n; \x01\x02\x1B\x7F\x80\xC3\xFE\r\nJunk=\x90\x91\xFF\r\nWindowTop=300\r\n");
     },
     [](const TempFolder& f) {
       EXPECT_TRUE(
           holds(after(f), "\r\n; \x01\x02\x1B\x7F\x80\xC3\xFE\r\nJunk=\x90\x91\xFF\r\nWindowTop=300\r\n"));
     }},
    {"NUL bytes",
     [](const TempFolder& f) {
       // "\xFF" and "1" are split into two literals because a hex escape takes every hex digit
       // that follows, so "\xFF1" would be a single, out-of-range escape.
       settings(f, "[Options]\r\nNote=" + kNul + "\r\nWindowTop=300\r\n[Buttons]\r\nButton1=/bin/" + kNul +
                       "\xFF"
                       "1\xFF\xFF\xFF\r\n");
     },
     [](const TempFolder& f) {
       EXPECT_TRUE(holds(after(f), "\r\nNote=" + kNul + "\r\nWindowTop=300\r\n"));
       EXPECT_TRUE(holds(after(f), "\r\nButton1=/bin/" + kNul + "\xFF"));
     }},
    {"lines of a megabyte",
     [](const TempFolder& f) {
       settings(f, "[Options]\r\n; " + kMegabyte + "\r\nHuge=" + kMegabyte +
                       "\r\nWindowTop=300\r\n[Buttons]\r\n" + "Button1=/bin/" + kMegabyte + "\xFF" +
                       "1\xFF\xFF\xFF\r\n");
     },
     [](const TempFolder& f) {
       EXPECT_TRUE(holds(after(f), "\r\n; " + kMegabyte + "\r\nHuge=" + kMegabyte + "\r\nWindowTop=300\r\n"));
       EXPECT_TRUE(holds(after(f), "\r\nButton1=/bin/" + kMegabyte + "\xFF"));
     }},
    {"sections and keys twice",
     [](const TempFolder& f) {
       // Both the repeated key and the second, lower-case header are kept exactly as written; the
       // [Sections] line between them must survive too.
       settings(f, "[Options]\r\nWindowTop=300\r\nWindowTop=900\r\n[Sections]\r\nColor1=255\r\n"
                   "[options]\r\nWindowTop=700\r\nWindowLeft=5\r\n");
     },
     [](const TempFolder& f) {
       EXPECT_TRUE(holds(after(f), "[Options]\r\nWindowTop=300\r\nWindowTop=900\r\n"));
       EXPECT_TRUE(holds(after(f), "\r\n[options]\r\nWindowTop=700\r\nWindowLeft=5\r\n"));
       EXPECT_TRUE(holds(after(f), "\r\nColor1=255\r\n"));
     }},
    {"line ends of CR alone",
     [](const TempFolder& f) { settings(f, "[Options]\rWindowTop=300\rCustom=kept\r"); },
     [](const TempFolder& f) {
       // The line the bar rewrites ends in CR LF; the others keep their ends.
       EXPECT_EQ(after(f).rfind("[Options]\rWindowTop=300\r\nCustom=kept\rEjectDefault=", 0), 0u);
       // The count of 1 shows that no second [Options] header was added, even though lines ending
       // in a CR alone are in the file.
       EXPECT_EQ(countOf(after(f), "[Options]"), 1u);
     }},
    {"huge numbers",
     [](const TempFolder& f) {
       settings(f, "[Options]\r\nWindowWidth=100000000000\r\nWindowHeight=1e12\r\nSectionNum=1000000000\r\n"
                   "sFontSize=1e20\r\nSection1Size=99999999999999999999\r\nWindowTop=" +
                       std::string(400, '9') + "\r\nCustom=kept\r\n[Sections]\r\nColor1=1e40\r\n");
     },
     [](const TempFolder& f) {
       // SectionNum of a billion comes back as 12, while the other oversized values (among them a
       // WindowTop of 400 nines) must not stop the start and close, and the Custom key survives.
       EXPECT_TRUE(holds(after(f), "\r\nSectionNum=12\r\n"));
       EXPECT_TRUE(holds(after(f), "\r\nCustom=kept\r\n"));
     }},
    {"negative numbers",
     [](const TempFolder& f) {
       settings(f, "[Options]\r\nWindowLeft=-1000000000000\r\nWindowTop=-99999\r\nWindowWidth=-5\r\n"
                   "WindowHeight=-1000000000000\r\nSectionNum=-3\r\nLastSection=-7\r\nCustom=kept\r\n");
     },
     [](const TempFolder& f) {
       // WindowLeft and WindowTop below zero become 100, and SectionNum of -3 becomes 1.
       EXPECT_TRUE(holds(after(f), "\r\nWindowLeft=100\r\n"));
       EXPECT_TRUE(holds(after(f), "\r\nWindowTop=100\r\n"));
       EXPECT_TRUE(holds(after(f), "\r\nSectionNum=1\r\n"));
       EXPECT_TRUE(holds(after(f), "\r\nCustom=kept\r\n"));
     }},
    {"records that end the list",
     [](const TempFolder& f) {
       settings(f, "[Buttons]\r\nButton1=/bin/a\xFF"
                   "1\xFF\xFF\xFF\r\nButton2=no separator\r\nButton3=/bin/c\xFF"
                   "1\xFF\xFF\xFF\r\n");
     },
     [](const TempFolder& f) {
       // Button2 has no 0xFF separator, yet it and the record after it stay in the file byte for
       // byte.
       EXPECT_TRUE(holds(after(f), "\r\nButton2=no separator\r\nButton3=/bin/c\xFF"
                                   "1\xFF\xFF\xFF\r\n"));
     }},
    {"a folder in its place", [](const TempFolder& f) { fs::create_directory(f.file("Quillbay.ini")); },
     [](const TempFolder& f) {
       // The directory must still be a directory and still be empty afterwards, so nothing was
       // written into it.
       EXPECT_TRUE(fs::is_directory(f.file("Quillbay.ini")));
       EXPECT_TRUE(fs::is_empty(f.file("Quillbay.ini")));
     }},
    {"a FIFO in its place",
     [](const TempFolder& f) { ASSERT_EQ(::mkfifo(f.file("Quillbay.ini").c_str(), 0600), 0); },
     [](const TempFolder& f) { EXPECT_EQ(fs::status(f.file("Quillbay.ini")).type(), fs::file_type::fifo); }},
    {"a read-only file",
     [](const TempFolder& f) {
       settings(f, "[Options]\r\nWindowTop=300\r\n");
       // Taking away owner write, the file must come back byte for byte unchanged.
       fs::permissions(f.file("Quillbay.ini"), fs::perms::owner_read | fs::perms::group_read);
     },
     [](const TempFolder& f) { EXPECT_EQ(after(f), "[Options]\r\nWindowTop=300\r\n"); }},
    {"a link into a dotfile folder",
     [](const TempFolder& f) {
       fs::create_directory(f.file("dotfiles"));
       f.write("dotfiles/Quillbay.ini", "[Options]\r\nWindowTop=300\r\nCustom=kept\r\n");
       // The link target is relative, so it resolves against the link's own folder; check expects
       // the link to stay a link, with the new colour keys written into the dotfile through it.
       fs::create_symlink("dotfiles/Quillbay.ini", f.file("Quillbay.ini"));
     },
     [](const TempFolder& f) {
       EXPECT_TRUE(fs::is_symlink(f.file("Quillbay.ini")));
       EXPECT_TRUE(holds(fileBytes(f.file("dotfiles/Quillbay.ini")), "\r\nWindowTop=300\r\nCustom=kept\r\n"));
       EXPECT_TRUE(holds(fileBytes(f.file("dotfiles/Quillbay.ini")), "\r\nColor1=8421504\r\n"));
     }},
};

TEST(HandEditedSettings, EachStartsAndClosesInTimeAndKeepsWhatTheUserKept) {
  // The scripts folder outlives the loop, and each case overwrites the same script name with its
  // own folder path.
  TempFolder scripts;
  for (const HandEdited& c : kCases) {
    SCOPED_TRACE(c.name);
    TempFolder folder;
    c.prepare(folder);
    const std::string script =
        scripts.write("start-and-close.qbs", "folder " + folder.path() + "\nstart\nclose\n");
    // The bar runs as a separate process of the headless build, so a hang or crash on one file
    // fails only that case.
    ChildProcess bar({QUILLBAY_HEADLESS}, script);
    EXPECT_EQ(bar.waitFor(kTimeBound), 0) << "the bar did not start and close within the bound";
    c.check(folder);
    // After each case, no entry named ".Quillbay.ini." followed by anything may remain in the
    // folder.
    for (const std::string& name : folder.entries())
      EXPECT_FALSE(name.starts_with(".Quillbay.ini.")) << "a temporary copy was left: " << name;
  }
}

} // namespace
} // namespace qb
