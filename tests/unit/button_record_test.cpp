// Reading and writing button records.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "settings/records.h"

namespace qb {
namespace {

// One parse case: `raw` is the stored record with its fields split by the byte 0xFF, `valid` says
// whether a record is expected, and the remaining fields are the values it should hold, ignored
// when `valid` is false.
struct RecordCase {
  const char* name;
  std::string raw;
  bool valid;
  std::string path;
  int section;
  std::string tooltip;
  std::string text;
  std::string icon;
};

// gtest calls this to show a parameter, so a failing case prints as its name rather than as its
// raw bytes.
void PrintTo(const RecordCase& c, std::ostream* out) {
  *out << c.name;
}

class ButtonRecordRead : public testing::TestWithParam<RecordCase> {};

// An invalid case checks only that nothing was parsed.
TEST_P(ButtonRecordRead, ReadsAsTheFileIntends) {
  const RecordCase& c = GetParam();
  const auto record = parseButtonRecord(c.raw);
  ASSERT_EQ(record.has_value(), c.valid);
  if (!c.valid) return;
  EXPECT_EQ(record->path, c.path);
  EXPECT_EQ(record->section, c.section);
  EXPECT_EQ(record->tooltip, c.tooltip);
  EXPECT_EQ(record->text, c.text);
  EXPECT_EQ(record->icon, c.icon);
}

// The cases pin the reading rules: a missing field reads empty, a tooltip or text of one character
// reads empty (one multi-byte UTF-8 character counts as one), and surrounding spaces and trailing
// control characters go. The section comes from a leading number, is rounded half to even and is
// clamped to 32767. Anything after the fifth separator stays in the icon, and an empty path makes
// the record invalid.
const RecordCase kRecordCases[] = {
    {"Full",
     "/usr/bin/gimp\xFF"
     "2\xFF"
     "Paint\xFF"
     "Gimp\xFF"
     "/icons/g.png",
     true, "/usr/bin/gimp", 2, "Paint", "Gimp", "/icons/g.png"},
    {"NoIconEndsInSeparator",
     "/bin/ls\xFF"
     "1\xFF"
     "tip\xFF"
     "text\xFF",
     true, "/bin/ls", 1, "tip", "text", ""},
    {"SectionOnly",
     "/bin/ls\xFF"
     "2\xFF\xFF\xFF",
     true, "/bin/ls", 2, "", "", ""},
    {"FourFieldsReadAsFive",
     "/bin/ls\xFF"
     "2\xFF"
     "tip\xFF"
     "text",
     true, "/bin/ls", 2, "tip", "text", ""},
    {"OneCharacterFieldsAreEmpty",
     "/bin/ls\xFF"
     "1\xFF"
     "a\xFF"
     "b\xFF",
     true, "/bin/ls", 1, "", "", ""},
    {"TwoCharacterFieldsAreTaken",
     "/bin/ls\xFF"
     "1\xFF"
     "ab\xFF"
     "cd\xFF",
     true, "/bin/ls", 1, "ab", "cd", ""},
    {"OneMultiByteCharacterIsOneCharacter",
     "/bin/ls\xFF"
     "1\xFF\xC3\xA9\xFF\xC3\xA9x\xFF",
     true, "/bin/ls", 1, "", "\xC3\xA9x", ""},
    {"SurroundingSpacesTrimmed",
     "  /bin/ls\xFF"
     "3\xFF\xFF\xFF  ",
     true, "/bin/ls", 3, "", "", ""},
    {"TrailingControlCharactersDropped",
     "/bin/ls\xFF"
     "1\xFF"
     "tip\xFF"
     "text\xFF"
     "icon\r\n\x01",
     true, "/bin/ls", 1, "tip", "text", "icon"},
    {"SectionByLeadingNumber",
     "/bin/ls\xFF"
     " 4x\xFF\xFF\xFF",
     true, "/bin/ls", 4, "", "", ""},
    {"NonNumericSectionReadsZero",
     "/bin/ls\xFF"
     "abc\xFF\xFF\xFF",
     true, "/bin/ls", 0, "", "", ""},
    {"SectionRoundsHalfToEven",
     "/bin/ls\xFF"
     "2.5\xFF\xFF\xFF",
     true, "/bin/ls", 2, "", "", ""},
    {"HugeSectionClamped",
     "/bin/ls\xFF"
     "99999999\xFF\xFF\xFF",
     true, "/bin/ls", 32767, "", "", ""},
    {"EmptyPathIsInvalid",
     "\xFF"
     "1\xFF\xFF\xFF",
     false, "", 0, "", "", ""},
    {"NoSeparatorIsInvalid", "/bin/ls", false, "", 0, "", "", ""},
    {"EmptyIsInvalid", "", false, "", 0, "", "", ""},
    {"OneSeparator",
     "/bin/ls\xFF"
     "5",
     true, "/bin/ls", 5, "", "", ""},
    {"TwoSeparators",
     "/bin/ls\xFF"
     "5\xFF"
     "tip",
     true, "/bin/ls", 5, "tip", "", ""},
    {"SixFieldsKeepTheRestAsIcon",
     "/bin/ls\xFF"
     "1\xFF"
     "tip\xFF"
     "text\xFF"
     "icon\xFF"
     "more",
     true, "/bin/ls", 1, "tip", "text",
     "icon\xFF"
     "more"},
    {"SixFieldsEndingInSeparatorHaveNoIcon",
     "/bin/ls\xFF"
     "1\xFF"
     "tip\xFF"
     "text\xFF"
     "icon\xFF",
     true, "/bin/ls", 1, "tip", "text", ""},
    {"OnlySeparators", "\xFF\xFF\xFF\xFF", false, "", 0, "", "", ""},
};

// Each instance is named after its case, so the names must stay unique and be made of letters,
// digits and underscores, as gtest requires.
INSTANTIATE_TEST_SUITE_P(Records, ButtonRecordRead, testing::ValuesIn(kRecordCases),
                         [](const testing::TestParamInfo<RecordCase>& param) {
                           return std::string(param.param.name);
                         });

TEST(ButtonRecordWrite, TrimsEveryFieldButThePath) {
  // The path keeps its surrounding spaces while the other fields are trimmed; the icon of one
  // space trims to empty, so the record ends at the separator after the text.
  const ButtonRecord record{" /opt/my tool ", 3, "  tip ", " text  ", " "};
  EXPECT_EQ(formatButtonRecord(record), " /opt/my tool \xFF"
                                        "3\xFF"
                                        "tip\xFF"
                                        "text\xFF");
}

// Every field here survives formatting and parsing unchanged; the tooltip and text are longer than
// one character, which the reader would otherwise drop.
TEST(ButtonRecordWrite, ReadsBackWhatItWrites) {
  const ButtonRecord record{"/usr/bin/gimp", 12, "Paint things", "Gimp", "/usr/share/icons/gimp.png"};
  const auto back = parseButtonRecord(formatButtonRecord(record));
  ASSERT_TRUE(back);
  EXPECT_EQ(back->path, record.path);
  EXPECT_EQ(back->section, record.section);
  EXPECT_EQ(back->tooltip, record.tooltip);
  EXPECT_EQ(back->text, record.text);
  EXPECT_EQ(back->icon, record.icon);
}

// Seeds for the fuzzer: written only when QUILLBAY_FUZZ_CORPUS names a folder.
TEST(SeedCorpus, WritesButtonRecords) {
  const char* corpus = std::getenv("QUILLBAY_FUZZ_CORPUS");
  // Skips, rather than fails, when the variable is unset or empty.
  if (!corpus || !*corpus) GTEST_SKIP() << "QUILLBAY_FUZZ_CORPUS is not set";
  const std::filesystem::path folder = std::filesystem::path(corpus) / "button_record";
  std::filesystem::create_directories(folder);
  for (const RecordCase& c : kRecordCases) {
    // One seed file per case, named after it, holding the raw record bytes.
    std::ofstream out(folder / c.name, std::ios::binary);
    out << c.raw;
    // Closing first flushes the stream, so a failed write shows in good().
    out.close();
    EXPECT_TRUE(out.good()) << c.name;
  }
}

} // namespace
} // namespace qb
