// Show mode of every type code: the stored value's check, its text and
// where it is drawn. Only the field's own bytes may change.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "field_harness.h"

namespace {

using fieldtest::Def;
using fieldtest::RunField;
using forms::FieldMode;
using pc::Byte;

// Each row of the table below runs one field through a single show-mode call and states what must
// be left behind. The row's type and size go into the field definition and its bytes into the
// value buffer. The screen text, the bytes, the change flag and the sounds are then compared with
// the row. A separate test at the end covers the colours, which the table does not record.
struct ShowCase {
  const char* name;
  std::int16_t type;
  pc::Word size;
  std::vector<Byte> bytes;  // the field's bytes, all of them
  std::string shown;        // row 5 from column 37, trailing blanks removed
  std::vector<Byte> after;  // the bytes after the call; empty: unchanged
  bool changed = false;     // SettingsChanged
};

// Copies every character, zeros included. A literal with a zero inside must come as std::string
// with an explicit length, as a bare literal ends at its first zero.
std::vector<Byte> Str(const std::string& s) { return {s.begin(), s.end()}; }
// Pads text to its place in a row read from column 37: At(73, "12A") puts 36 blanks before the
// text. The column must be 37 or more, since a negative count would turn into a huge size.
std::string At(int column, const std::string& s) { return std::string(column - 37, ' ') + s; }

// clang-format off
const ShowCase kShowCases[] = {
    // Whole numbers.
    {"byte", 1, 10, {7}, " 7", {}},
    {"byteAboveSizeIsZero", 1, 10, {11}, " 0", {0}},
    {"from1ShowsAStoredZero", 34, 10, {0}, " 0", {}},
    {"from1AboveSize", 34, 10, {200}, " 0", {0}},
    {"word", 35, 1000, {0xE8, 0x03}, " 1000", {}},
    {"wordAboveSizeIsZero", 35, 999, {0xE8, 0x03}, " 0", {0, 0}},
    {"twentieths", 6, 0, {119, 0}, " 5", {}},
    {"hours", 9, 23, {5}, " 05:00", {}},
    {"hoursTwoDigits", 9, 23, {17}, " 17:00", {}},
    // Amounts.
    {"amount", 5, 0, {3}, "$0.15", {}},
    {"amountTop", 5, 0, {255}, "$12.75", {}},
    {"amount255Is995", 15, 0, {255}, "$9.95", {}},
    {"amount199Is995", 15, 0, {199}, "$9.95", {}},
    {"amount200Becomes1", 15, 0, {200}, "$0.05", {1}, true},
    {"amount254Becomes1", 15, 0, {254}, "$0.05", {1}, true},
    {"money", 37, 0, {0x12, 0x34, 0x56}, " 1234.56", {}},
    {"moneyLeadingZeros", 37, 0, {0x00, 0x01, 0x05}, " 0001.05", {}},
    // Digit strings.
    {"counted", 2, 5, {3, 1, 2, 11, 0, 0}, " 12*", {}},
    {"countAboveSizeIsZero", 2, 5, {6, 1, 2, 3, 4, 5}, "", {0, 1, 2, 3, 4, 5}},
    {"countedDial", 3, 5, {2, 12, 9, 0, 0, 0}, " #9", {}},
    {"countedFixed", 4, 3, {1, 7, 0, 0}, " 7", {}},
    {"countedChecked", 29, 3, {2, 4, 2, 0, 8}, " 42", {}},
    {"countedCheckedFixed", 30, 3, {4, 4, 2, 0, 8}, "", {0, 4, 2, 0, 8}},
    {"values", 12, 4, {1, 2, 3, 4}, " 1234", {}},
    {"blanksAndDigits", 26, 4, {1, 32, 2, 77}, " 1 2", {1, 32, 2, 32}},
    {"blanksTrimmed", 26, 4, {32, 32, 5, 32}, " 5", {}},
    {"digitChars", 31, 5, Str(std::string("123\0\0\0", 6)), " 123", {}},
    // The field ends in column 77; its text starts where the editor starts it.
    {"toneCharsEndIn77", 51, 5, Str(std::string("12A\0\0\0", 6)), At(73, "12A"), {}},
    {"packedEqualsIsBlank", 41, 3, {0x12, 0xD4, 0xFF}, " 12 4", {}},
    {"packedCutAtFiller", 41, 3, {0x12, 0xF4, 0x5F}, " 12", {}},
    {"countedChars", 47, 5, {2, '4', '2', 0, 0, 0, 9}, " 42", {}},
    {"macroCodesEndIn77", 10, 3, {1, 23, 5}, At(70, "01 23 05"), {}},
    // Telephone codes and choices.
    {"areaIndexZeroIs200", 7, 0, {0}, " 200", {}},
    {"areaIndex10Is300", 7, 0, {10}, " 300", {}},
    {"areaIndexNotAnAreaCode", 7, 0, {200}, " 200", {0}},
    {"areaString", 33, 3, {3, '2', '1', '2'}, " 212", {}},
    {"areaStringNotAnAreaCode", 33, 3, {3, '2', '5', '0'}, "", {0, 0, 0, 0}},
    {"areaStringTooLong", 33, 3, {9, '2', '1', '2'}, "", {0, 0, 0, 0}},
    {"exchange", 50, 3, Str(std::string("555\0", 4)), " 555", {}},
    {"pattern", 36, 0, {1}, " 1+7 digits", {}},
    {"patternInvalid", 36, 0, {9}, " Invalid", {}},
    {"routing", 48, 2, {0x08}, " PAOF (2)", {}},
    {"routingAtBit0", 48, 0, {0xFD}, " OSP  (1)", {}},
    {"yes", 8, 5, {0x20}, " YES", {}},
    {"no", 8, 5, {0xDF}, " NO", {}},
    // Texts.
    {"text", 22, 12, Str(std::string("\5Homes\0\0\0\0\0\0\0", 13)), " Homes", {}},
    {"textTooLongIsEmpty", 22, 12, Str(std::string("\15abcdefghijkl", 13)), "",
     Str(std::string("\0abcdefghijkl", 13))},
    {"directory", 21, 10, Str(std::string("\3C:\\\0\0\0\0\0\0\0", 11)), " C:\\", {}},
    {"fixedText", 23, 4, Str("AB  "), " AB", {}},
    {"letters", 27, 6, Str("  ab  "), " ab", {}},
    {"padded", 28, 6, Str("x y   "), " x y", {}},
    {"fileName", 32, 99, Str("FILE    "), " FILE", {}},
    {"nulText", 52, 6, Str(std::string("xy  \0z\0", 7)), " xy", {}},
    // Times and dates.
    {"halfHour", 13, 0, {2, 3, 3, 0}, " 23:30", {}},
    {"dateTime", 24, 0, {99, 12, 31, 23, 59}, " 12/31/99 23:59", {}},
    {"dateTimeCutToTwoDigits", 24, 0, {123, 1, 2, 3, 4}, " 01/02/12 03:04", {}},
    {"packedTime2", 39, 2, {0x12, 0x34}, " 12:34", {}},
    {"packedTime3", 39, 3, {0x01, 0x02, 0x03}, " 01:02:03", {}},
    {"time", 44, 0, {1, 2, 3}, " 01:02:03", {}},
    {"monthDay", 45, 0, {0x12, 0x31}, " 12/31", {}},
    {"packedHourMinute", 46, 0, {0x12, 0x34}, " 12:34", {}},
    // Text row.
    {"textRow", 38, 0, {}, "", {}},
};
// clang-format on

void PrintTo(const ShowCase& c, std::ostream* os) { *os << c.name; }

class FieldShowTest : public ::testing::TestWithParam<ShowCase> {};

TEST_P(FieldShowTest, ChecksLoadsAndDraws) {
  const ShowCase& c = GetParam();
  auto out = RunField(Def(c.type, c.size), c.bytes, FieldMode::kShow);
  // Stops here if the call never came back, because the comparisons below would then describe an
  // unfinished draw.
  ASSERT_TRUE(out.returned) << out.run;
  // Column 37 is blank for most types; 5 and 15 put their dollar sign there, so their texts have
  // no leading blank.
  EXPECT_EQ(out.Shown(), c.shown) << out.run;
  // A row with an empty list expects its input back, so a corrected value must be written out in
  // full. For type 35, E8 03 is 1000: it stays at size 1000 and becomes 0, 0 at size 999.
  EXPECT_EQ(out.Value(c.bytes.size()), c.after.empty() ? c.bytes : c.after);
  EXPECT_TRUE(fieldtest::OthersUntouched(out.values, c.bytes.size()));
  // Not every correction sets the flag: 11 in a byte of size 10 becomes 0 with the flag clear,
  // while 200 in type 15 becomes 1 and sets it.
  EXPECT_EQ(out.changed, c.changed);
  EXPECT_TRUE(out.run.sounds.back().empty()) << out.run;
}

// The row's name becomes the test's name, so it must be unique and made of letters, digits or
// underscores, or GoogleTest refuses it.
INSTANTIATE_TEST_SUITE_P(Types, FieldShowTest, ::testing::ValuesIn(kShowCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(FieldShowExtraTest, TheUnsetDateTimeBlinksInBlackOnGreyAndTheAttributeComesBack) {
  // The two values differ only in the minute: 01/01/80 12:00 counts as unset, 12:01 as an ordinary
  // time.
  for (const std::vector<Byte>& bytes :
       {std::vector<Byte>{80, 1, 1, 12, 0}, std::vector<Byte>{80, 1, 1, 12, 1}}) {
    auto out = RunField(Def(24, 0), bytes, FieldMode::kShow);
    ASSERT_TRUE(out.returned) << out.run;
    // F0 is the blink bit, background 7 and foreground 0.
    const Byte expected = bytes[4] == 0 ? 0xF0 : out.mainAttr;
    const auto& attrs = out.run.attrs.back();
    // Fourteen cells cover the whole text, as in "01/01/80 12:00", including the blank between
    // date and time.
    for (int x = fieldtest::kColumn; x < fieldtest::kColumn + 14; ++x) {
      EXPECT_EQ(attrs.At(fieldtest::kRow, x), expected) << out.Shown();
    }
    // Checked after both runs, since a blinking attribute left set would colour whatever is
    // written next.
    EXPECT_EQ(out.attrAfter, out.mainAttr);
  }
}

}  // namespace
