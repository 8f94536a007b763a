// Records a caller may get wrong: values outside the buffer, sizes beyond
// their type, positions off the screen, unknown type codes. Nothing outside
// the buffer or the window is touched; the field shows what is sound and
// refuses editing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "field_harness.h"
#include "tests/support/case_name.h"

namespace {

using fieldtest::Def;
using fieldtest::Placement;
using fieldtest::RunFields;
using forms::FieldDef;
using forms::FieldMode;
using pc::Byte;

// Edit mode puts this text on the hint row for each bad record. Show mode must leave that row
// blank, so the test expects one or the other by mode.
constexpr char kRefused[] = "Invalid Field Definition";

// Copies the string byte for byte, so a length byte can be written as an octal escape before the
// text: "\3abc" gives 3, 'a', 'b', 'c', and "\106" is 70, the length of the 70 letters joined to
// it.
std::vector<Byte> Str(const std::string& s) { return {s.begin(), s.end()}; }

// One bad record and what the screen must show for it. The members with defaults come last, so a
// row can stop before them unless it has to change one.
struct BadCase {
  const char* name;
  FieldDef def;
  std::vector<Byte> bytes;  // at the usual offset
  // Column 37 is blank for a text at column 38, hence the leading space in " abc". At column 75
  // the text starts 75 - 37 = 38 characters in, and the 70 letters are cut to the 43 columns from
  // 38 to 80.
  std::string shown;        // row 5 from column 37, trailing blanks removed
  Placement at = {};
  // Counts from 1. The test passes two records, so 0 and 3 are the nearest indexes outside the
  // list.
  pc::Word index = 1;
  // The 70-letter text takes 4 + 1 + 70 = 75 bytes with its offset and length byte. In the usual
  // 64 it would run past the end, which is a different case.
  std::size_t bufferSize = fieldtest::kBufferSize;
};

void PrintTo(const BadCase& c, std::ostream* os) { *os << c.name; }

// clang-format off
const BadCase kBadCases[] = {
    {"valueWhollyOutside", Def(22, 12, 100), {}, ""},
    {"valuePartlyOutside", Def(22, 12, 60), {}, ""},
    {"wordHalfOutside", Def(35, 100, 63), {}, ""},
    {"byteJustPastTheEnd", Def(8, 0, 64), {}, ""},
    {"checkedDigitsCheckByteOutside", Def(29, 3, 60), {}, ""},
    {"sizeAboveAByte", Def(1, 300), {7}, " 7"},
    {"textSizeAboveSixty", Def(22, 200), Str("\3abc"), " abc", {}, 1, 128},
    {"textLengthAboveSixtyKept", Def(22, 200), Str("\106" + std::string(70, 'q')),
     " " + std::string(43, 'q'), {}, 1, 128},
    {"bitAbove7", Def(8, 9), {0x80}, " YES"},
    {"routingPastTheByte", Def(48, 7), {0x40}, " OSP  (1)"},
    {"packedTimeSize5", Def(39, 5), {0x12, 0x34, 0x56}, " 12:34:56"},
    {"packedTimeSize1", Def(39, 1), {0x12, 0x34}, " 12:34"},
    {"packedDigitsAbove16Bytes", Def(41, 20), {0x12}, " 12"},
    {"areaStringAbove3", Def(33, 4), {3, '2', '1', '2'}, " 212"},
    {"directoryAbove40", Def(21, 41), Str("\2C:"), " C:"},
    {"doesNotFitTheRow", Def(22, 12), Str("\3abc"), std::string(38, ' ') + "abc", {75, 5}},
    {"rowPastTheScreen", Def(22, 12), Str("\3abc"), "", {38, 30}},
    {"rowZero", Def(22, 12), Str("\3abc"), "", {38, 0}},
    {"dollarAtColumn1", Def(5, 0), {3}, "", {1, 5}},
    {"indexZero", Def(22, 12), Str("\3abc"), "", {}, 0},
    {"indexPastTheRecords", Def(22, 12), Str("\3abc"), "", {}, 3},
};
// clang-format on

class FieldBadTest : public ::testing::TestWithParam<BadCase> {};

TEST_P(FieldBadTest, ShowsWhatIsSoundAndRefusesEditing) {
  const BadCase& c = GetParam();
  // RunFields works on its own copy of the values, so this one stays as the reference for the
  // comparison below.
  const auto buffer = fieldtest::Buffer(c.bytes, c.bufferSize);
  for (FieldMode mode : {FieldMode::kShow, FieldMode::kEdit}) {
    const bool edit = mode == FieldMode::kEdit;
    // Show mode gets no key and has to return without one; edit mode still waits for the key that
    // ends the field.
    auto out = RunFields({c.def, FieldDef{}}, buffer, mode, edit ? "key Down" : "", c.index, c.at);
    ASSERT_TRUE(out.returned) << out.run;
    EXPECT_EQ(out.values, buffer) << "nothing stored, nothing checked";
    EXPECT_EQ(out.Shown(), c.shown) << out.run;
    EXPECT_EQ(out.Hint(), edit ? kRefused : "") << out.run;
    if (edit) {
      EXPECT_TRUE(out.keyExtended);
      EXPECT_EQ(out.keyCode, ui::CodeOf(ui::Scan::kDown)) << "the key goes to the form loop";
    }
    // Nothing beyond row 5 and the hint line.
    const auto& screen = out.run.Last();
    // Rows count from 1 and the loop stops short of the last one, the hint row, which Hint() has
    // covered. Shown() covers row 5 from column 37.
    for (int r = 1; r < static_cast<int>(screen.rows.size()); ++r) {
      if (r != fieldtest::kRow) {
        EXPECT_EQ(screen.Row(r), std::string(80, ' ')) << "row " << r;
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Records, FieldBadTest, ::testing::ValuesIn(kBadCases),
                         [](const auto& info) { return std::string(info.param.name); });

class FieldUnknownTest : public ::testing::TestWithParam<std::int16_t> {};

// The message waits for a key in show mode too, so both modes get the same script. Its "screen" is
// taken while the message is up and becomes front(); the one RunFields adds at the end shows that
// nothing stays on the field's row.
TEST_P(FieldUnknownTest, SaysUnknownTokenAndTouchesNothing) {
  const std::int16_t code = GetParam();
  const auto buffer = fieldtest::Buffer({1, 2, 3});
  for (FieldMode mode : {FieldMode::kShow, FieldMode::kEdit}) {
    auto out = RunFields({Def(code, 2), FieldDef{}}, buffer, mode, "settle\nscreen\nkey Down");
    ASSERT_TRUE(out.returned) << out.run;
    EXPECT_TRUE(out.run.screens.front().Shows("Unknown Token " + std::to_string(code))) << out.run;
    EXPECT_EQ(out.values, buffer);
    EXPECT_EQ(out.Shown(), "");
    EXPECT_EQ(out.keyCode, ui::CodeOf(ui::Scan::kDown)) << "the key that closed the message";
  }
}

// The type code is a signed word, so negative codes down to its minimum are tried as well.
INSTANTIATE_TEST_SUITE_P(Codes, FieldUnknownTest,
                         ::testing::Values(0, 11, 14, 16, 20, 25, 40, 42, 43, 49, 53, 1000, -1,
                                           -32768),
                         qvtest::NamedBy([](int code) { return "Code" + qvtest::Number(code); }));

// The bytes are bell, line feed, carriage return and backspace, placed in the last four cells of
// row 25, columns 77 to 80. Output that obeyed them would sound a tone or move the cursor or the
// screen, and the four cells would not hold the raw bytes. Show mode writes no hint, so the bottom
// row is free for this.
TEST(FieldBadBytesTest, ControlBytesInATextAreShownAsCharactersWithoutBellOrScroll) {
  const auto buffer = fieldtest::Buffer({7, 10, 13, 8});
  auto out =
      RunFields({Def(23, 4), FieldDef{}}, buffer, FieldMode::kShow, "", 1, Placement{77, 25});
  ASSERT_TRUE(out.returned) << out.run;
  EXPECT_TRUE(out.run.sounds.back().empty()) << out.run;
  EXPECT_EQ(out.run.Last().RowBytes(25).substr(76), "\x07\x0A\x0D\x08");
  EXPECT_EQ(out.run.Last().Row(1), std::string(80, ' ')) << out.run;
}

}  // namespace
