/*
 * Checks the text and number helpers against exact expected values, each case written as a row in
 * a table and run through a loop. Numbers are read from the start of a text by leadingNumber, and
 * the output of formatNumber is fed back through that same reader, so the two functions must
 * agree. The counting and cutting helpers take a function that gives the length of each character.
 * They are run once with utf8CharLength passed in and once with their default, and both runs are
 * held to UTF-8. Only the ASCII space, the ASCII letters and the line-break bytes get special
 * handling.
 */
#include "platform/values.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <string_view>

namespace qb {
namespace {

// Named so the table rows below can write the non-finite inputs and results briefly.
constexpr double infinity = std::numeric_limits<double>::infinity();
constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();

// The rows set the parsing rule. Spaces and tabs before the number are skipped, but a newline is
// not, so "\n5" gives 0. A sign must touch the digits, so "- 5" gives 0. There is no exponent and
// no hex, so "1e5" stops at 1 and "0x1F" stops at 0. Any text with no digits gives 0.
TEST(LeadingNumber, ReadsTheNumberAtTheStartOfAText) {
  struct Case {
    std::string_view text;
    double expected;
  };
  const Case cases[] = {
      {"12", 12.0},
      {" 12abc", 12.0},
      {"\t 7", 7.0},
      {"-3.5x", -3.5},
      {"+4", 4.0},
      {".5", 0.5},
      {"-.25", -0.25},
      {"5.", 5.0},
      {"1 2", 1.0},
      {"1.2.3", 1.2},
      {"007", 7.0},
      {"8421504", 8421504.0},
      {"2\xFF"
       "3",
       2.0},
      {"1e5", 1.0},
      {"0x1F", 0.0},
      {"abc", 0.0},
      {"", 0.0},
      {"   ", 0.0},
      {"-", 0.0},
      {"+.", 0.0},
      {"- 5", 0.0},
      {"\n5", 0.0},
  };
  // EXPECT_EQ compares the doubles exactly, so "-3.5x" must give exactly -3.5, not a value near
  // it.
  for (const Case& c : cases) {
    EXPECT_EQ(leadingNumber(c.text), c.expected) << "text \"" << c.text << '"';
  }
}

// A run of digits too long for a double gives an infinity with the text's sign instead of failing.
// A fraction below the smallest double gives 0.0.
TEST(LeadingNumber, DigitsBeyondADoubleOverflowOrVanish) {
  EXPECT_EQ(leadingNumber(std::string(400, '9')), infinity);
  EXPECT_EQ(leadingNumber("-" + std::string(400, '9')), -infinity);
  EXPECT_EQ(leadingNumber("0." + std::string(400, '0') + "1"), 0.0);
}

// Exact halves go to the even neighbour: 0.5 gives 0, 1.5 gives 2 and 2.5 gives 2. The 16-bit
// result clamps to -32768..32767 while the 32-bit one does not yet, so 32767.5 gives 32767 and
// 32768. Infinities clamp to the ends of each range, and NaN gives 0 for both.
TEST(Rounding, HalvesGoToTheEvenNeighbourAndValuesAreClamped) {
  struct Case {
    double value;
    std::int16_t as16;
    std::int32_t as32;
  };
  const Case cases[] = {
      {0.0, 0, 0},
      {0.4, 0, 0},
      {0.5, 0, 0},
      {0.6, 1, 1},
      {1.5, 2, 2},
      {2.5, 2, 2},
      {3.5, 4, 4},
      {-0.5, 0, 0},
      {-1.5, -2, -2},
      {-2.5, -2, -2},
      {-2.6, -3, -3},
      {32766.5, 32766, 32766},
      {32767.5, 32767, 32768},
      {-32768.5, -32768, -32768},
      {40000.0, 32767, 40000},
      {-40000.0, -32768, -40000},
      {2147483647.5, 32767, 2147483647},
      {-2147483648.5, -32768, -2147483647 - 1},
      {1e300, 32767, 2147483647},
      {infinity, 32767, 2147483647},
      {-infinity, -32768, -2147483647 - 1},
      {notANumber, 0, 0},
  };
  // Both widths take the same input, so one row checks that they agree below 32767 and differ only
  // where the 16-bit clamp starts.
  for (const Case& c : cases) {
    EXPECT_EQ(roundToInt16(c.value), c.as16) << "value " << c.value;
    EXPECT_EQ(roundToInt32(c.value), c.as32) << "value " << c.value;
  }
}

// formatNumber never uses an exponent: 1e21 is written out in full and 1e-7 becomes 0.0000001. It
// drops the minus sign of -0.0. formatWhole rounds halves away from zero, so 52.5 gives 53 and
// -2.5 gives -3. roundToInt32 would give 52 and -2 for the same values.
TEST(Formatting, NumbersReadBackUnderTheLeadingNumberRule) {
  struct Case {
    double value;
    std::string_view number;
    std::string_view whole;
  };
  // Whole twips take halves away from zero, as the "#0" format does.
  const Case cases[] = {
      {0.0, "0", "0"},
      {-0.0, "0", "0"},
      {-1.0, "-1", "-1"},
      {8421504.0, "8421504", "8421504"},
      {52.5, "52.5", "53"},
      {53.5, "53.5", "54"},
      {2512.5, "2512.5", "2513"},
      {-0.4, "-0.4", "0"},
      {-2.5, "-2.5", "-3"},
      {0.1, "0.1", "0"},
      {1e21, "1000000000000000000000", "1000000000000000000000"},
      {1e-7, "0.0000001", "0"},
      {1.0 / 3.0, "0.3333333333333333", "0"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(formatNumber(c.value), c.number) << "value " << c.value;
    EXPECT_EQ(formatWhole(c.value), c.whole) << "value " << c.value;
    if (c.value != 0.0) {
      // Every non-zero value must read back as exactly the same double. For example, 1/3 written
      // with 16 digits must parse back to 1/3 itself.
      EXPECT_EQ(leadingNumber(formatNumber(c.value)), c.value) << "value " << c.value;
    }
  }
}

// Marks are filled in one pass, so an argument that holds "%s" is copied as it is. Marks with no
// argument stay in the text, and extra arguments are dropped. A numbered mark counts from 1 and
// can repeat. A number of 0, a number past the end, or one too large for any integer leaves the
// mark unchanged. A lone "%" is copied as text.
TEST(Arguments, FillTheMarksInOrderOrByNumberAndAreNeverReadAsMarks) {
  struct Case {
    const char* text;
    std::initializer_list<std::string_view> arguments;
    const char* filled;
  };
  for (const Case& c :
       {Case{"unknown option '%s'", {"-x"}, "unknown option '-x'"},
        Case{"by \"%s\", reason is \"%s\".", {"mail", "saving"}, "by \"mail\", reason is \"saving\"."},
        Case{"%s then %s", {"%s", "b"}, "%s then b"}, Case{"no mark", {"a"}, "no mark"},
        Case{"%s and %s", {"one"}, "one and %s"},
        // A translation that puts the arguments in its own order.
        Case{"%2$s: %1$s", {"drive A", "busy"}, "busy: drive A"}, Case{"%1$s, %1$s", {"a"}, "a, a"},
        Case{"%3$s or %0$s", {"a", "b"}, "%3$s or %0$s"}, Case{"100% of %s", {"it"}, "100% of it"},
        Case{"%99999999999999999999$s", {"a"}, "%99999999999999999999$s"}}) {
    EXPECT_EQ(withArguments(c.text, c.arguments), c.filled) << c.text;
  }
}

// Only ' ' is removed. Tabs and newlines are kept even at the ends, so " x\n " trims to "x\n".
TEST(Trimming, OnlyTheSpaceCharacterIsTrimmed) {
  struct Case {
    std::string_view text;
    std::string_view both;
    std::string_view trailing;
  };
  const Case cases[] = {
      {"", "", ""},
      {"   ", "", ""},
      {"  a b  ", "a b", "  a b"},
      {"\ta\t", "\ta\t", "\ta\t"},
      {" x\n ", "x\n", " x\n"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(trimSpaces(c.text), c.both) << "text \"" << c.text << '"';
    EXPECT_EQ(trimTrailingSpaces(c.text), c.trailing) << "text \"" << c.text << '"';
  }
}

// The take count is in characters, not bytes. A count past the end gives the whole text, and a
// count of 0 gives an empty text.
TEST(Characters, CountingAndCuttingNeverSplitACharacter) {
  // "é" is two bytes, "€" three, "😀" four; lone or broken sequences count
  // one character per byte.
  struct Case {
    std::string_view text;
    std::size_t count;
    std::size_t take;
    std::string_view first;
    std::string_view last;
  };
  const Case cases[] = {
      {"", 0, 2, "", ""},
      {"abc", 3, 2, "ab", "bc"},
      {"abc", 3, 5, "abc", "abc"},
      {"abc", 3, 0, "", ""},
      {"h\xC3\xA9llo", 5, 2, "h\xC3\xA9", "lo"},
      {"\xE2\x82\xAC"
       "1\xE2\x82\xAC",
       3, 1, "\xE2\x82\xAC", "\xE2\x82\xAC"},
      {"a\xF0\x9F\x98\x80", 2, 1, "a", "\xF0\x9F\x98\x80"},
      {"\xFF\xFE", 2, 1, "\xFF", "\xFE"},
      {"a\xFF"
       "b",
       3, 2, "a\xFF",
       "\xFF"
       "b"},
      {"\x80\x80", 2, 1, "\x80", "\x80"},
      // A lead byte without its continuation bytes stands alone.
      {"\xE2\x82"
       "a",
       3, 1, "\xE2", "a"},
      {"x\xC3", 2, 1, "x", "\xC3"},
      // Overlong and surrogate forms are not characters.
      {"\xC0\xAF", 2, 1, "\xC0", "\xAF"},
      {"\xE0\x80\x80", 3, 2, "\xE0\x80", "\x80\x80"},
      {"\xED\xA0\x80", 3, 1, "\xED", "\x80"},
      {"\xF4\x90\x80\x80", 4, 1, "\xF4", "\x80"},
  };
  // SCOPED_TRACE adds the text to every failure from the three checks below, because their own
  // messages do not name it.
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "text \"" << c.text << '"');
    EXPECT_EQ(charCount(c.text, utf8CharLength), c.count);
    EXPECT_EQ(firstChars(c.text, c.take, utf8CharLength), c.first);
    EXPECT_EQ(lastChars(c.text, c.take, utf8CharLength), c.last);
  }
}

// The program's texts are UTF-8 on both hosts.
TEST(Characters, TextsAreCountedAsUtf8) {
  // Without a length function the helpers count UTF-8, so the two-byte character counts as one and
  // "h\xC3\xA9llo" gives 5.
  EXPECT_EQ(charCount("h\xC3\xA9llo"), 5u);
  EXPECT_EQ(firstChars("\xE2\x82\xAC\xE2\x82\xAC", 1), "\xE2\x82\xAC");
  EXPECT_EQ(lastChars("a\xF0\x9F\x98\x80", 1), "\xF0\x9F\x98\x80");
  // A budget of 2 keeps only "a": the two-byte character that follows would need 3 bytes in all.
  EXPECT_EQ(firstBytes("a\xC3\xA9", 2), "a");
}

// firstBytes keeps the longest run of whole characters that fits in the budget. With two
// three-byte characters and a budget of 5, it keeps 3 bytes, because the second character would
// bring the total to 6. A four-byte character with a budget of 3 leaves nothing.
TEST(Characters, AByteBudgetCutsBeforeACharacterThatDoesNotFit) {
  struct Case {
    std::string_view text;
    std::size_t budget;
    std::string_view kept;
  };
  const Case cases[] = {
      {"abc", 2, "ab"},
      {"abc", 9, "abc"},
      {"abc", 0, ""},
      {"a\xC3\xA9", 2, "a"},
      {"a\xC3\xA9", 3, "a\xC3\xA9"},
      {"\xE2\x82\xAC\xE2\x82\xAC", 5, "\xE2\x82\xAC"},
      {"\xF0\x9F\x98\x80", 3, ""},
      // Bytes that form no character are cut like single characters.
      {"a\xFF"
       "b",
       2, "a\xFF"},
      {"\xE2\x82"
       "a",
       1, "\xE2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "text \"" << c.text << "\" budget " << c.budget);
    EXPECT_EQ(firstBytes(c.text, c.budget, utf8CharLength), c.kept);
  }
}

// "\r\n" counts as one break and gives one space. A lone "\r" or "\n" also gives one space each,
// so "\n\r" is two breaks and gives two spaces. Tabs and stray bytes pass through unchanged.
TEST(Characters, LineBreaksBecomeOneSpaceEach) {
  EXPECT_EQ(singleLine("one\r\ntwo\nthree\rfour"), "one two three four");
  EXPECT_EQ(singleLine("\n\r"), "  ");
  EXPECT_EQ(singleLine("tab\tstays\xFF"), "tab\tstays\xFF");
}

// The characters next to the letter ranges ('@', '[', '`', '{') do not change. Multi-byte letters
// are also left alone, so only the ASCII 't' in the third row changes case.
TEST(CaseFolding, OnlyAsciiLettersFold) {
  struct Case {
    std::string_view text;
    std::string_view lower;
    std::string_view upper;
  };
  const Case cases[] = {
      {"", "", ""},
      {"Quillbay.INI", "quillbay.ini", "QUILLBAY.INI"},
      {"[Z@`a{]", "[z@`a{]", "[Z@`A{]"},
      {"\xC3\x89t\xC3\xA9", "\xC3\x89t\xC3\xA9", "\xC3\x89T\xC3\xA9"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(toLowerAscii(c.text), c.lower);
    EXPECT_EQ(toUpperAscii(c.text), c.upper);
  }

  struct Compare {
    std::string_view a;
    std::string_view b;
    bool equal;
    bool endsWith;
  };
  // The "@" and "`" row and the "[" and "{" row catch folding done by flipping a bit without
  // checking for a letter. An empty text counts as ending with an empty one.
  const Compare compares[] = {
      {"Options", "OPTIONS", true, true},
      {"options", "option", false, false},
      {"app.LNK", ".lnk", false, true},
      {"lnk", ".lnk", false, false},
      {"a@", "a`", false, false},
      {"x[", "x{", false, false},
      {"\xC3\x89", "\xC3\xA9", false, false},
      {"", "", true, true},
  };
  for (const Compare& c : compares) {
    EXPECT_EQ(equalsIgnoreCase(c.a, c.b), c.equal) << c.a << " vs " << c.b;
    EXPECT_EQ(endsWithIgnoreCase(c.a, c.b), c.endsWith) << c.a << " ends with " << c.b;
  }
}

} // namespace
} // namespace qb
