/*
 * Checks the text, number and digit helpers by their results alone; the tests share no state and
 * can run in any order. Much of the weight lies on limits: results are cut at fixed lengths, and
 * input that cannot be parsed gives zero instead of an error. Callers therefore cannot tell a bad
 * number from a real zero.
 */
#include "tests/support/case_name.h"
#include "ui/strings.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

namespace {

using ui::Byte;

// Builds strings with arbitrary byte values, including zero, which would end an ordinary literal
// early.
std::string Bytes(std::initializer_list<int> values) {
  std::string s;
  for (int v : values) s += static_cast<char>(v);
  return s;
}

TEST(ReplicateTest, RepeatsWholeCopiesWithin255) {
  EXPECT_EQ(ui::Replicate("x", 255), std::string(255, 'x'));
  // 127 copies make 254 characters and one more would make 256, so the copy that does not fit is
  // left out whole.
  EXPECT_EQ(ui::Replicate("ab", 200).size(), 254u);
  EXPECT_EQ(ui::Replicate("abc", 3), "abcabcabc");
  EXPECT_EQ(ui::Replicate("", 9), "");
  EXPECT_EQ(ui::Replicate("ab", 0), "");
  EXPECT_EQ(ui::Replicate(std::string(200, 'q'), 2).size(), 200u);
}

struct IntCase {
  const char* text;
  std::int32_t value;
};
class StrToIntTest : public ::testing::TestWithParam<IntCase> {};
TEST_P(StrToIntTest, Parses) { EXPECT_EQ(ui::StrToInt(GetParam().text), GetParam().value); }
// Leading blanks are accepted but trailing ones are not, and a dollar sign starts a hex number.
// Values outside 32 bits give 0, while the lowest one, -2147483648, still parses.
INSTANTIATE_TEST_SUITE_P(
    Cases, StrToIntTest,
    ::testing::Values(IntCase{"  42", 42}, IntCase{"42 ", 0}, IntCase{"$1F", 31},
                      IntCase{"$ff", 255}, IntCase{"", 0}, IntCase{"-7", -7}, IntCase{"+12", 12},
                      IntCase{"-", 0}, IntCase{"$", 0}, IntCase{"12a", 0},
                      IntCase{"2147483647", 2147483647}, IntCase{"2147483648", 0},
                      IntCase{"-2147483648", -2147483647 - 1}, IntCase{"-2147483649", 0},
                      IntCase{"99999999999999999999", 0}),
    qvtest::NamedBy([](const IntCase& c) { return "Text" + qvtest::Spelled(c.text); }));

TEST(StrToRealTest, ParsesDecimalNumbersOnly) {
  EXPECT_DOUBLE_EQ(ui::StrToReal(" 1.5"), 1.5);
  EXPECT_DOUBLE_EQ(ui::StrToReal("-2.5e2"), -250.0);
  EXPECT_DOUBLE_EQ(ui::StrToReal("7"), 7.0);
  // A point needs a digit after it, and a number too large for a double also gives 0.
  EXPECT_DOUBLE_EQ(ui::StrToReal("1."), 0.0);
  EXPECT_DOUBLE_EQ(ui::StrToReal("abc"), 0.0);
  EXPECT_DOUBLE_EQ(ui::StrToReal("1e999"), 0.0);
}

TEST(IntToStrTest, PlainDecimal) {
  EXPECT_EQ(ui::IntToStr(-5), "-5");
  EXPECT_EQ(ui::IntToStr(0), "0");
  EXPECT_EQ(ui::IntToStr(2147483647), "2147483647");
  EXPECT_EQ(ui::IntToStr(-2147483647 - 1), "-214748364");  // cut at 10
}

TEST(PadTest, LeftAndRight) {
  EXPECT_EQ(ui::PadLeft("7", 3, '0'), "007");
  // Text that is too long keeps its left end, even when padding on the left.
  EXPECT_EQ(ui::PadLeft("abcde", 3, ' '), "abc");
  EXPECT_EQ(ui::PadRight("ab", 4, '.'), "ab..");
  EXPECT_EQ(ui::PadRight(std::string(90, 'z'), 100, '.').size(), 80u);
}

TEST(HexAndBitsTest, HexByteAndBitTests) {
  EXPECT_EQ(ui::HexByte(171), "AB");
  EXPECT_EQ(ui::HexByte(5), "05");
  Byte v = 0;
  ui::SetBit(v, 3);
  ui::SetBit(v, 7);
  EXPECT_EQ(v, 0x88);
  EXPECT_TRUE(ui::TestBit(v, 3));
  EXPECT_FALSE(ui::TestBit(v, 2));
  // A byte has bits 0 to 7, so bit 8 changes nothing. Before that, bits 3 and 7 gave 8 + 128 =
  // 0x88.
  ui::SetBit(v, 8);
  EXPECT_EQ(v, 0x88);
  EXPECT_EQ(ui::ColorPart(0xCE, true), 0x0E);
  EXPECT_EQ(ui::ColorPart(0xCE, false), 0x0C);
}

TEST(TrimAndJoinTest, Ends) {
  EXPECT_EQ(ui::Trim(" \t  \t"), "");
  // The zero byte and the tab at the end both go, while the inner blank stays.
  EXPECT_EQ(ui::Trim(Bytes({' ', 'a', ' ', 'b', '\t', 0})), "a b");
  EXPECT_EQ(ui::JoinText(std::string(250, 'a'), "bcdefgh").size(), 255u);
  EXPECT_EQ(ui::JoinText("ab", "cd"), "abcd");
}

TEST(ByteSumTest, WrapsAndAvoidsZero) {
  std::array<Byte, 3> buf = {0x80, 0x80, 0x05};
  // 0x80 + 0x80 is 256, which wraps to 0 in a byte; the flag turns that 0 into 1.
  EXPECT_EQ(ui::ByteSum(buf, 2, false), 0);
  EXPECT_EQ(ui::ByteSum(buf, 2, true), 1);
  EXPECT_EQ(ui::ByteSum(buf, 3, false), 5);
  EXPECT_EQ(ui::ByteSum(buf, 1000, false), 5);  // never past the buffer
}

TEST(PackedDigitsTest, PackAndUnpack) {
  // Two bytes hold four digits. Three digits get a zero in front, and of five the last is dropped.
  EXPECT_EQ(ui::PackDigits(Bytes({1, 2, 3}), 2), Bytes({0x01, 0x23}));
  EXPECT_EQ(ui::PackDigits(Bytes({1, 2, 3, 4, 5}), 2), Bytes({0x12, 0x34}));
  // A low half of 15 is left out as filler, but a high 15 stays if the low half is a digit, as in
  // 0xF1.
  EXPECT_EQ(ui::UnpackDigits(Bytes({0x12, 0x3F})), Bytes({1, 2, 3}));
  EXPECT_EQ(ui::UnpackDigits(Bytes({0xF1})), Bytes({15, 1}));
  EXPECT_EQ(ui::UnpackDigits(Bytes({0xFF})), "");
  EXPECT_EQ(ui::ValuesToDigits(Bytes({1, 2, 3})), "123");
  EXPECT_EQ(ui::DigitsToValues("907"), Bytes({9, 0, 7}));
}

struct AreaCase {
  ui::Word code;
  bool valid;
  ui::Word index;
};
class AreaCodeTest : public ::testing::TestWithParam<AreaCase> {};
// The index is the middle digit times 100, plus the first digit less 2 times 10, plus the last
// digit: 919 gives 100 + 70 + 9 = 179. Codes that are not valid skip the conversions.
TEST_P(AreaCodeTest, ConvertsBothWays) {
  const AreaCase& c = GetParam();
  EXPECT_EQ(ui::IsAreaCode(c.code), c.valid);
  if (!c.valid) return;
  EXPECT_EQ(ui::AreaCodeToIndex(c.code), c.index);
  EXPECT_EQ(ui::IndexToAreaCode(c.index), c.code);
}
INSTANTIATE_TEST_SUITE_P(
    Cases, AreaCodeTest,
    ::testing::Values(AreaCase{212, true, 102}, AreaCase{919, true, 179}, AreaCase{201, true, 1},
                      AreaCase{200, true, 0}, AreaCase{250, false, 0}, AreaCase{199, false, 0},
                      AreaCase{920, false, 0}),
    qvtest::NamedBy([](const AreaCase& c) { return "Code" + std::to_string(c.code); }));

// Code 0 and code 200 share index 0, so a missing code comes back as 200.
TEST(AreaCodeTest, ZeroMeansMissing) {
  EXPECT_EQ(ui::AreaCodeToIndex(0), 0);
  EXPECT_EQ(ui::IndexToAreaCode(0), 200);
}

}  // namespace
