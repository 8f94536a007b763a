// Edit mode of every type code: the hint, the editor with its picture and
// checks, and the store rule, driven by scripted keys.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "field_harness.h"

namespace {

using fieldtest::Def;
using fieldtest::RunField;
using forms::FieldMode;
using pc::Byte;

// One editing session on one field: the bytes it starts from, the keys, and what must be left in
// the buffer, on the hint row and in the sounds.
struct EditCase {
  const char* name;
  std::int16_t type;
  pc::Word size;
  // Has to cover the whole field, since its size decides how many bytes are compared with "after"
  // and the rest of the buffer must still hold markers. It may be empty, as for a field of no
  // macro codes.
  std::vector<Byte> bytes;  // the field's bytes, all of them
  // The last key must end the field, because RunFields adds only screen and sound readings after
  // it. Typing overwrites from the first position: 7 typed over the digits 12 gives 72. Rows that
  // want the old content gone send Ctrl-L first.
  std::string keys;         // script lines
  // Same length as "bytes". The stored form differs by type: 200 in the twentieths row is 200 * 20
  // = 4000, stored low byte first as 0xA0, 0x0F; the amount 0.15 is three steps of 0.05, stored as
  // 3; 23:59 is 0x23, 0x59 when packed but 23, 59 in the date and time field. In the checked digit
  // rows the last byte is the length plus the digits, 2 + 4 + 2 = 8, or 1 when there are none.
  std::vector<Byte> after;
  std::string hint;
  // A row that sets this presses Enter on a bad value, then types a good one and presses Enter
  // again. With a maximum of 200, 250 is refused and the field stays open until 199 is entered.
  bool failedCheck = false;  // an 800 Hz beep for a value that fails its check
};

// Takes a std::string so that zero bytes can be part of the data. A row holding them must give the
// length, as in std::string("555\0", 4); a bare literal would end at its first zero.
std::vector<Byte> Str(const std::string& s) { return {s.begin(), s.end()}; }
// The parentheses matter: braces around n and 0 would make a vector of two elements.
std::vector<Byte> Zeros(std::size_t n) { return std::vector<Byte>(n, 0); }

// Shared by the dialing pattern and yes/no rows. For yes/no the size is the bit number: with size
// 5, Space turns 0x20 into 0x00 and 0xDF into 0xFF, leaving the other bits alone.
const char kToggle[] = "Press <Space> to Toggle";

// clang-format off
const EditCase kEditCases[] = {
    // Whole numbers.
    {"from1RefusesZero", 34, 10, {0}, "key Enter\nkey 5 Enter", {5}, "1-10", true},
    {"from1AcceptsTen", 34, 10, {3}, "type 10\nkey Enter", {10}, "1-10"},
    {"byte", 1, 200, {7}, "type 150\nkey Enter", {150}, "0-200"},
    {"byteAboveMaxRefused", 1, 200, {7}, "type 250\nkey Enter\ntype 199\nkey Enter", {199},
     "0-200", true},
    {"word", 35, 1000, {0, 0}, "type 999\nkey Enter", {0xE7, 0x03}, "0-1000"},
    {"twentieths", 6, 0, {0, 0}, "type 200\nkey Enter", {0xA0, 0x0F}, "0-200"},
    {"hours", 9, 23, {5}, "type 23\nkey Enter", {23}, "00-23"},
    {"hoursAboveMax", 9, 23, {99}, "key Enter\ntype 12\nkey Enter", {12}, "00-23", true},
    // A one-digit maximum still edits the two digits the field shows.
    {"hoursOneDigitMaximum", 9, 5, {3}, "key Enter", {3}, "00-5"},
    {"hoursOneDigitMaximumChecked", 9, 5, {3}, "type 06\nkey Enter\ntype 04\nkey Enter", {4},
     "00-5", true},
    // Amounts.
    {"amount", 5, 0, {0}, "type 015\nkey Enter", {3}, "0.00-9.95"},
    {"amountRoundsToSteps", 5, 0, {199}, "key Enter", {199}, "0.00-9.95"},
    {"amountAbove995StartsAt995", 5, 0, {255}, "type 1\nkey Enter", {39}, "0.00-9.95"},
    {"amount995Stores255", 15, 0, {199}, "key Enter", {255}, "0.00-9.95"},
    {"amount255StaysAt255", 15, 0, {255}, "key Enter", {255}, "0.00-9.95"},
    {"amountTyped", 15, 0, {0}, "type 500\nkey Enter", {100}, "0.00-9.95"},
    {"money", 37, 0, {0x12, 0x34, 0x56}, "type 001250\nkey Enter", {0x00, 0x12, 0x50},
     "0000.00-9999.99"},
    {"moneyKept", 37, 0, {0x12, 0x34, 0x56}, "key Enter", {0x12, 0x34, 0x56}, "0000.00-9999.99"},
    {"moneyBlankIsZero", 37, 0, {0x12, 0x34, 0x56}, "key Space Enter", {0x02, 0x34, 0x56},
     "0000.00-9999.99"},
    // Digit strings.
    {"digits", 2, 5, {4, 9, 9, 9, 9, 0}, "key Ctrl-L\ntype 12\nkey Enter", {2, 1, 2, 0, 0, 0},
     "Up to 5 digit(s) 0-9"},
    {"dialDigits", 3, 5, Zeros(6), "type *#1\nkey Enter", {3, 11, 12, 1, 0, 0},
     "Up to 5 digit(s) 0-9,*,#"},
    {"fixedDigits", 4, 3, {2, 1, 2, 0}, "type 7\nkey Enter", {2, 7, 2, 0}, "Up to 3 digit(s) 0-9"},
    {"checkedDigits", 29, 3, Zeros(5), "type 42\nkey Enter", {2, 4, 2, 0, 8},
     "Up to 3 digit(s) 0-9"},
    {"checkByteOfNothingIs1", 29, 3, {2, 4, 2, 0, 8}, "key Ctrl-L Enter", {0, 0, 0, 0, 1},
     "Up to 3 digit(s) 0-9"},
    {"checkedFixedDigits", 30, 3, {3, 1, 2, 3, 9}, "type 9\nkey Enter", {3, 9, 2, 3, 17},
     "Up to 3 digit(s) 0-9"},
    {"digitValues", 12, 4, {1, 2, 3, 4}, "type 9\nkey Enter", {9, 2, 3, 4}, "4 digit(s) 0-9"},
    {"blankDigits", 26, 4, {32, 32, 5, 32}, "type 12\nkey Enter", {1, 2, 32, 32},
     "Up to 4 digit(s) 0-9"},
    {"digitChars", 31, 5, Str(std::string("123\0\0\0", 6)), "key End\ntype 4\nkey Enter",
     Str(std::string("1234\0\0", 6)), "Up to 5 digit(s) 0-9"},
    {"toneChars", 51, 5, Zeros(6), "type 1ad\nkey Enter", Str(std::string("1AD\0\0\0", 6)),
     "Up to 5 digit(s) 0-9,A-D"},
    {"packedKept", 41, 3, {0x12, 0x3F, 0xFF}, "key Enter", {0x12, 0x3F, 0xFF},
     "Up to 6 digit(s) 0-9"},
    {"packedTyped", 41, 3, {0xFF, 0xFF, 0xFF}, "type 4567\nkey Enter", {0x45, 0x67, 0xFF},
     "Up to 6 digit(s) 0-9"},
    {"packedEqualsKept", 41, 2, {0x1D, 0x2F}, "key Enter", {0x1D, 0x2F}, "Up to 4 digit(s) 0-9"},
    {"countedChars", 47, 5, Zeros(7), "type 42\nkey Enter", {2, '4', '2', 0, 0, 0, 8},
     "Up to 5 digit(s) 0-9"},
    {"noMacroCodes", 10, 0, {}, "key Enter", {}, "Up to 0 Macro Codes"},
    {"macroCodes", 10, 3, {1, 23, 5}, "type 07\nkey Enter", {7, 23, 5}, "Up to 3 Macro Codes"},
    // Telephone codes and choices.
    {"areaIndex", 7, 0, {0}, "type 413\nkey Enter", {123}, "Enter an NPA"},
    {"areaIndexRefuses250", 7, 0, {0}, "type 250\nkey Enter\ntype 212\nkey Enter", {102},
     "Enter an NPA", true},
    {"areaString", 33, 3, Zeros(4), "type 212\nkey Enter", {3, '2', '1', '2'}, "Enter an NPA"},
    {"areaStringEmptied", 33, 3, {3, '2', '1', '2'}, "key Ctrl-L Enter", Zeros(4), "Enter an NPA"},
    {"areaStringRefuses920", 33, 3, Zeros(4), "type 920\nkey Enter\ntype 919\nkey Enter",
     {3, '9', '1', '9'}, "Enter an NPA", true},
    {"exchange", 50, 3, Zeros(4), "type 555\nkey Enter", Str(std::string("555\0", 4)),
     "Enter an Exchange Number"},
    {"pattern", 36, 0, {0}, "key Space Enter", {1}, kToggle},
    {"patternWraps", 36, 0, {3}, "key Space Enter", {0}, kToggle},
    {"routingFrom3", 48, 2, {0xFF}, "key Space Enter", {0xF7}, "Press <Space> to Select Routing"},
    {"routingKeepsOtherBits", 48, 4, {0x0F}, "key Space Space Enter", {0x2F},
     "Press <Space> to Select Routing"},
    {"yesToNo", 8, 5, {0x20}, "key Space Enter", {0x00}, kToggle},
    {"noToYesKeepsBits", 8, 5, {0xDF}, "key Space Enter", {0xFF}, kToggle},
    {"yesKept", 8, 0, {0x01}, "key Enter", {0x01}, kToggle},
    // Texts.
    {"text", 22, 12, Zeros(13), "type Visitors\nkey Enter",
     Str(std::string("\10Visitors\0\0\0\0", 13)), "Text"},
    {"textOfSize0", 22, 0, {0}, "type a\nkey Enter", {0}, "Text"},
    {"textTooLongStoresZeros", 22, 12, Str(std::string("\15abcdefghijkl", 13)), "key Enter",
     Zeros(13), "Text"},
    {"directoryEsc", 21, 10, Str(std::string("\3C:\\\0\0\0\0\0\0\0", 11)), "type D\nkey Esc",
     Str(std::string("\3C:\\\0\0\0\0\0\0\0", 11)), "File Path"},
    {"fixedText", 23, 4, Str("ABCD"), "key Ctrl-L\ntype W\nkey Enter",
     Str(std::string("W\0\0\0", 4)), "Text"},
    {"letters", 27, 6, Str("  ab  "), "key Ctrl-L\ntype Q1\nkey Enter", Str("Q1    "), "Text"},
    {"padded", 28, 6, Str("zzzzzz"), "key Ctrl-L\ntype a b\nkey Enter", Str("a b   "), "Text"},
    {"fileName", 32, 0, Str("FILE    "), "key End\ntype 2\nkey Enter", Str("FILE2   "),
     "Filename  F5=Files"},
    {"nulText", 52, 6, Str(std::string("xy  \0z\0", 7)), "key End\ntype Z\nkey Enter",
     Str(std::string("xyZ   \0", 7)), "Text"},
    // Times and dates.
    {"halfHour", 13, 0, {1, 2, 0, 0}, "type 2330\nkey Enter", {2, 3, 3, 0},
     "00:00 - 23:30 (1/2 Hrs Only)"},
    {"dateTime", 24, 0, {80, 1, 1, 12, 0}, "type 1231992359\nkey Enter", {99, 12, 31, 23, 59},
     "Date and Time"},
    {"packedTime2Kept", 39, 2, {0x12, 0x34}, "key Enter", {0x12, 0x34}, "00:00 - 23:59"},
    {"packedTime2", 39, 2, {0x12, 0x34}, "type 2359\nkey Enter", {0x23, 0x59}, "00:00 - 23:59"},
    {"packedTime3", 39, 3, {0, 0, 0}, "type 235958\nkey Enter", {0x23, 0x59, 0x58},
     "00:00:00 - 23:59:59"},
    {"time", 44, 0, {1, 2, 3}, "type 1\nkey Enter", {11, 2, 3}, "00:00:00 - 23:59:59"},
    {"monthDayFeb30", 45, 0, {0x02, 0x30}, "key Enter", {0x02, 0x30}, "01/01 - 12/31"},
    {"monthDay13Loops", 45, 0, {0x13, 0x01}, "key Enter\ntype 0\nkey Enter", {0x03, 0x01},
     "01/01 - 12/31", true},
    {"monthDayMonth0Loops", 45, 0, {0x00, 0x15}, "key Enter\ntype 1\nkey Enter", {0x10, 0x15},
     "01/01 - 12/31", true},
    {"monthDayDay0Loops", 45, 0, {0x05, 0x00}, "key Enter\ntype 0501\nkey Enter", {0x05, 0x01},
     "01/01 - 12/31", true},
    {"hourMinute", 46, 0, {0x12, 0x34}, "type 2359\nkey Enter", {0x23, 0x59}, "00:00 - 23:59"},
};
// clang-format on

bool Heard800(const qvtest::Run& run) {
  // RunFields ends its script with a "sounds" line, so the last entry is the reading taken after
  // the keys. Tones of another pitch, such as the beep at a refused key, do not count here.
  const auto& tones = run.sounds.back();
  return std::any_of(tones.begin(), tones.end(), [](const qvtest::Tone& t) { return t.hz == 800; });
}

// GoogleTest finds this by argument lookup and prints the row's name in a failure instead of a
// dump of its bytes.
void PrintTo(const EditCase& c, std::ostream* os) { *os << c.name; }

class FieldEditTest : public ::testing::TestWithParam<EditCase> {};

// Each row runs in a fresh 64-byte buffer of markers with the field's bytes at offset 4. The value
// is compared on its own and the markers around it separately, so between them the two checks
// cover the whole buffer.
TEST_P(FieldEditTest, HintEditorAndStore) {
  const EditCase& c = GetParam();
  auto out = RunField(Def(c.type, c.size), c.bytes, FieldMode::kEdit, c.keys);
  ASSERT_TRUE(out.returned) << out.run;
  EXPECT_EQ(out.Value(c.bytes.size()), c.after) << out.run;
  EXPECT_TRUE(fieldtest::OthersUntouched(out.values, c.bytes.size()));
  EXPECT_EQ(out.Hint(), c.hint) << out.run;
  // Compared both ways: a row that expects no failed check also fails if the 800 Hz tone is heard.
  EXPECT_EQ(Heard800(out.run), c.failedCheck) << out.run;
  // Works because the rows end without a newline; RunFields adds it. The key that ended the field
  // must be left in the keyboard state for the caller.
  EXPECT_EQ(out.keyCode, c.keys.ends_with("Esc") ? ui::kKeyEsc : ui::kKeyEnter);
}

// The row name becomes part of the test name, so it must be unique in the table and hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Types, FieldEditTest, ::testing::ValuesIn(kEditCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(FieldEditExtraTest, TheHintIsPaddedToTheEndColumnInTheAccentColor) {
  // The hint for this type is "Text", four characters, so most of the cells checked below are
  // padding.
  auto out = RunField(Def(22, 12), Zeros(13), FieldMode::kEdit, "key Enter");
  ASSERT_TRUE(out.returned) << out.run;
  // Rows are numbered from 1, so the row count is also the number of the bottom row.
  const int last = static_cast<int>(out.run.Last().rows.size());
  const auto& attrs = out.run.attrs.back();
  for (int x = fieldtest::kHintColumn; x < fieldtest::kHintEnd; ++x) {
    EXPECT_EQ(attrs.At(last, x), ui::paletteState.PanelAccentAttr) << x;
  }
  // The end column is exclusive: the first cell after the padding keeps the main color. The text
  // attribute must be back to that color too, or later output would come out in the accent color.
  EXPECT_EQ(attrs.At(last, fieldtest::kHintEnd), out.mainAttr);
  EXPECT_EQ(out.attrAfter, out.mainAttr);
}

// Read-only stops typing but not the store. The text is loaded by its length byte, 2, and written
// back with a zero fill, so the ten x's behind "ab" become zeros. This does not count as a change
// of the settings.
TEST(FieldEditExtraTest, AReadOnlyFieldHandsItsKeyOnAndStoresTheTextAsLoaded) {
  // Bytes past the text are not the field's zero fill; the store writes it.
  auto bytes = Str(std::string("\2abxxxxxxxxxx", 13));
  // The first screen is taken before Down is sent, while the field is still waiting, which lets
  // the cursor position be checked. The later checks use the screen after the field has returned.
  auto out = RunField(Def(22, 12, fieldtest::kOffset, forms::kFieldReadOnly), bytes,
                      FieldMode::kEdit, "settle\nscreen\nkey Down");
  ASSERT_TRUE(out.returned) << out.run;
  EXPECT_EQ(out.Hint(), "Read-Only Field");
  EXPECT_TRUE(out.keyExtended);
  EXPECT_EQ(out.keyCode, ui::CodeOf(ui::Scan::kDown));
  EXPECT_EQ(out.Value(13), Str(std::string("\2ab\0\0\0\0\0\0\0\0\0\0", 13)));
  EXPECT_EQ(out.Shown(), " ab");
  // The cursor waits on the field.
  EXPECT_EQ(out.run.screens.front().row, fieldtest::kRow);
  // The cursor stands on the field's own column, 38, while Shown() starts one column earlier and
  // so gives a leading blank.
  EXPECT_EQ(out.run.screens.front().column, fieldtest::kColumn);
  EXPECT_FALSE(out.changed);
}

// A stored pattern of 7 has no name. Unlike the read-only text above, which is written back, this
// byte has to stay as it was.
TEST(FieldEditExtraTest, ChoicesMatchingNoNameStoreNothingAndSaySo) {
  struct Case {
    std::int16_t type;
    pc::Word size;
    Byte stored;
    const char* message;
  };
  for (const Case& c : {Case{36, 0, 7, "Unknown dialing pattern"}}) {
    // Two keys are needed: Down ends the read-only field, which brings up the message, and Enter
    // closes it. The screen is taken between them, so front() is the one with the message.
    auto out = RunField(Def(c.type, c.size, fieldtest::kOffset, forms::kFieldReadOnly), {c.stored},
                        FieldMode::kEdit, "key Down\nsettle\nscreen\nkey Enter");
    ASSERT_TRUE(out.returned) << out.run;
    EXPECT_TRUE(out.run.screens.front().Shows(c.message)) << out.run;
    EXPECT_EQ(out.Value(1), std::vector<Byte>{c.stored});
  }
}

// Esc is no cancel for this type: "Ab" is stored with length 2, the rest stays zero and the
// settings count as changed. The directory row in the table behaves differently, keeping its old
// path when Esc follows a typed letter.
TEST(FieldEditExtraTest, EscEndsAFieldAndTheTextTypedSoFarIsStored) {
  auto out = RunField(Def(22, 12), Zeros(13), FieldMode::kEdit, "type Ab\nkey Esc");
  ASSERT_TRUE(out.returned) << out.run;
  EXPECT_EQ(out.Value(4), Str(std::string("\2Ab\0", 4)));
  EXPECT_EQ(out.keyCode, ui::kKeyEsc);
  EXPECT_TRUE(out.changed);
}

}  // namespace
