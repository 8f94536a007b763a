// The validating editors: each refuses a value past its bounds with an
// 800 Hz beep and edits again, and accepts values at its bounds.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "editor_harness.h"
#include "tests/support/case_name.h"

namespace {

using edittest::kFailedHz;
using edittest::kFieldX;
using edittest::kFieldY;
using edittest::kRefusedHz;
using edittest::RunEdit;

using Tones = std::vector<unsigned>;
using Editor = std::function<std::string()>;

// Plays scripted keys into the validating editors and compares the text they return, the tones
// they sound and where the cursor ends up. The small builders wrap one editor call in a closure,
// because RunEdit has to make the call inside the driver, after it has set the colors and the
// editor state. The number range has tests of its own, and a table covers the editors whose
// picture is fixed. A run whose script ends on a refused value leaves `finished` false.
Editor NumberRange(std::string initial, std::string min, std::string max, bool fixed = false) {
  return [=] { return forms::EditNumberRange(initial, kFieldX, kFieldY, 0, min, max, fixed); };
}

// ---- EditNumberRange -----------------------------------------------------

TEST(EditNumberRangeTest, RefusesAboveTheMaximumAndEditsAgainFromTheStart) {
  // Max "200": a three-place field. 250 fails; the next pass starts at
  // position 1, so "200" overwrites it.
  auto r = RunEdit(NumberRange("", "0", "200"),
                   "type 250\nkey Enter\nsettle\nscreen\nkey 2 0 0 Enter\n");
  ASSERT_TRUE(r.finished) << r.run;
  EXPECT_EQ(r.result, "200");
  EXPECT_EQ(r.Tones(), Tones{kFailedHz}) << r.run;
  // The script's own `screen`, taken between the refusal and the second entry; the one RunEdit
  // adds comes later. The refused 250 is still in the field, and the fourth cell shows that
  // nothing was written past its three places.
  const auto& again = r.run.screens[0];
  EXPECT_EQ(r.Field(again, 4), "250 ");
  EXPECT_EQ(again.column, kFieldX);  // back at position 1
}

// Both bounds are inclusive. With 1 to 10, typing 11 beeps once and the 1 typed next is returned;
// typing 10 returns at once, so the rest of the script has no effect on the result.
TEST(EditNumberRangeTest, AcceptsAtBothBoundsAndRefusesJustOutside) {
  struct Case {
    std::string min, max, typed;
    bool accepted;
  } cases[] = {
      {"1", "10", "1", true},   {"1", "10", "10", true},    {"1", "10", "0", false},
      {"1", "10", "11", false}, {"0", "200", "201", false}, {"0", "200", "0", true},
  };
  for (const Case& c : cases) {
    // A refused value is followed by the minimum, which passes.
    auto r = RunEdit(
        NumberRange("", c.min, c.max),
        "key Ctrl-L\ntype " + c.typed + "\nkey Enter Ctrl-L\ntype " + c.min + "\nkey Enter\n");
    ASSERT_TRUE(r.finished) << r.run;
    EXPECT_EQ(r.result, c.accepted ? c.typed : c.min) << c.typed;
    EXPECT_EQ(r.Tones(), c.accepted ? Tones{} : Tones{kFailedHz}) << c.typed;
  }
}

// The result is the number written afresh, not the text as typed: "007" comes back as "7", and
// blanks cover the two digits left over on the screen.
TEST(EditNumberRangeTest, WritesTheCanonicalNumberPaddedToTheField) {
  auto r = RunEdit(NumberRange("007", "0", "200"), "key Enter\n");
  ASSERT_TRUE(r.finished) << r.run;
  EXPECT_EQ(r.result, "7");
  EXPECT_EQ(r.Field(r.run.Last(), 4), "7   ");
  // An empty text reads as 0.
  auto empty = RunEdit(NumberRange("5", "0", "200"), "key Ctrl-L Enter\n");
  EXPECT_EQ(empty.result, "0");
}

// With `fixed` set the leading zero survives. Del is refused as a key, with the 1000 Hz tone,
// while a value that fails gives the 800 Hz one.
TEST(EditNumberRangeTest, FixedKeepsTheDigitsAndAllowsNoDeletion) {
  auto r = RunEdit(NumberRange("07", "0", "23", true), "key Del Enter\n");
  ASSERT_TRUE(r.finished) << r.run;
  EXPECT_EQ(r.result, "07");
  EXPECT_EQ(r.Tones(), Tones{kRefusedHz});
}

// Esc goes through the same check as Enter. The first two Esc each fail on the stored 0 and beep,
// then 5 overwrites it and the third Esc returns, still reported as the ending key.
TEST(EditNumberRangeTest, EscDoesNotLeaveWithAValueThatFails) {
  // A stored 0 in a 1-10 field: the operator must enter 1 to 10.
  auto r = RunEdit(NumberRange("0", "1", "10"), "key Esc\nsettle\nkey Esc 5 Esc\n");
  ASSERT_TRUE(r.finished) << r.run;
  EXPECT_EQ(r.result, "5");
  EXPECT_EQ(r.keyCode, ui::kKeyEsc);
  EXPECT_EQ(r.Tones(), (Tones{kFailedHz, kFailedHz})) << r.run;
}

// ---- The editors with fixed pictures --------------------------------------

struct CheckCase {
  const char* name;
  Editor edit;
  std::string keys;  // typed in the first pass, then Enter
  bool accepted;
  std::string text;  // result when accepted
};

// GoogleTest calls this to print a parameter; without it a failure would show the struct as raw
// bytes.
void PrintTo(const CheckCase& c, std::ostream* os) { *os << c.name; }

class CheckedEditorTest : public ::testing::TestWithParam<CheckCase> {};

// A refused value leaves the editor waiting in the field after one 800 Hz
// beep; an accepted one returns.
TEST_P(CheckedEditorTest, AcceptsOrRefusesTheValue) {
  const CheckCase& c = GetParam();
  auto r = RunEdit(c.edit, "key " + c.keys + " Enter\n");
  // A refused value never returns, so the script runs out with the editor still waiting and
  // `finished` must equal `accepted`.
  EXPECT_EQ(r.finished, c.accepted) << r.run;
  if (c.accepted) {
    EXPECT_EQ(r.result, c.text);
    EXPECT_EQ(r.Tones(), Tones{}) << r.run;
  } else {
    EXPECT_EQ(r.Tones(), Tones{kFailedHz}) << r.run;
    // The second pass has begun: the cursor is back on the first place.
    EXPECT_EQ(r.run.Last().column, kFieldX);
  }
}

// The strings are captured by copy, so a table entry stays usable after the builder has returned.
// Typed digits step over the point: 9 9 5 gives 9.95.
Editor Decimal(std::string initial, std::string max) {
  return [=] { return forms::EditDecimal(initial, kFieldX, kFieldY, 0, max); };
}
// Four places stand before the point, so 0 1 0 0 0 1 reads as 0100.01, one hundredth above a
// maximum of 100.00. Spaces may fill the leading places and stay in the result.
Editor Money(std::string initial, std::string max) {
  return [=] { return forms::EditMoney(initial, kFieldX, kFieldY, 0, max); };
}
// More than a range check: 250 lies between the accepted 201 and 919 and is still refused. An
// empty field passes, a half-filled one does not.
Editor AreaCode(std::string initial) {
  return [=] { return forms::EditAreaCode(initial, kFieldX, kFieldY, 0); };
}
Editor Exchange(std::string initial) {
  return [=] { return forms::EditExchange(initial, kFieldX, kFieldY, 0); };
}
// In 2 4 0 0 each digit fits its place, so no key is refused; the value as a whole fails on Enter.
Editor HalfHour(std::string initial) {
  return [=] { return forms::EditHalfHour(initial, kFieldX, kFieldY, 0); };
}
// The form of the initial text decides whether there are seconds: "00:00" takes four digits,
// "00:00:00" six.
Editor Time(std::string initial) {
  return [=] { return forms::EditTime(initial, kFieldX, kFieldY, 0); };
}
// Places not typed keep their zeros, so 1 3 is checked as 13/00/00 00:00. The all-zero text itself
// passes.
Editor DateTime(std::string initial) {
  return [=] { return forms::EditDateTime(initial, kFieldX, kFieldY, 0); };
}

// Accepted rows sit on a limit and refused ones mostly just past it. The text of a refused row is
// not compared.
INSTANTIATE_TEST_SUITE_P(
    Table, CheckedEditorTest,
    ::testing::Values(
        CheckCase{"DecimalAtMax", Decimal("0.00", "9.95"), "9 9 5", true, "9.95"},
        CheckCase{"DecimalAboveMax", Decimal("0.00", "5.00"), "5 0 5", false, ""},
        CheckCase{"DecimalAtLowerMax", Decimal("0.00", "5.00"), "5 0 0", true, "5.00"},
        CheckCase{"MoneyAtMax", Money("   0.00", "9999.99"), "9 9 9 9 9 9", true, "9999.99"},
        CheckCase{"MoneyAboveMax", Money("   0.00", "100.00"), "0 1 0 0 0 1", false, ""},
        CheckCase{"MoneyBlanksInFront", Money("   0.00", "100.00"), "Space Space 9 9 5 0", true,
                  "  99.50"},
        CheckCase{"AreaCodeEmpty", AreaCode(""), "", true, ""},
        CheckCase{"AreaCodeLowest", AreaCode(""), "2 0 1", true, "201"},
        CheckCase{"AreaCodeHighest", AreaCode(""), "9 1 9", true, "919"},
        CheckCase{"AreaCodeBelow", AreaCode(""), "1 9 9", false, ""},
        CheckCase{"AreaCodeMiddleDigit", AreaCode(""), "2 5 0", false, ""},
        CheckCase{"AreaCodeAbove", AreaCode(""), "9 2 0", false, ""},
        CheckCase{"AreaCodeShort", AreaCode(""), "2 0", false, ""},
        CheckCase{"ExchangeEmpty", Exchange("123"), "Ctrl-L", true, ""},
        CheckCase{"ExchangeLowest", Exchange(""), "2 0 0", true, "200"},
        CheckCase{"ExchangeHighest", Exchange(""), "9 9 9", true, "999"},
        CheckCase{"ExchangeBelow", Exchange(""), "1 9 9", false, ""},
        CheckCase{"HalfHourLast", HalfHour("00:00"), "2 3 3 0", true, "23:30"},
        CheckCase{"HalfHourPastMidnight", HalfHour("00:00"), "2 4 0 0", false, ""},
        CheckCase{"TimeWithoutSeconds", Time("00:00"), "2 3 5 9", true, "23:59"},
        CheckCase{"TimeMinutesTooHigh", Time("00:00"), "2 3 6 0", false, ""},
        CheckCase{"TimeHoursTooHigh", Time("00:00"), "2 4 0 0", false, ""},
        CheckCase{"TimeWithSeconds", Time("00:00:00"), "2 3 5 9 5 9", true, "23:59:59"},
        CheckCase{"TimeSecondsTooHigh", Time("00:00:00"), "2 3 5 9 6 0", false, ""},
        CheckCase{"DateTimeAllZero", DateTime("00/00/00 00:00"), "", true, "00/00/00 00:00"},
        CheckCase{"DateTimeHighest", DateTime("00/00/00 00:00"), "1 2 3 1 9 9 2 3 5 9", true,
                  "12/31/99 23:59"},
        CheckCase{"DateTimeMonth13", DateTime("00/00/00 00:00"), "1 3", false, ""},
        CheckCase{"DateTimeDay32", DateTime("00/00/00 00:00"), "0 1 3 2", false, ""},
        CheckCase{"DateTimeHour24", DateTime("00/00/00 00:00"), "0 1 0 1 9 9 2 4", false, ""},
        CheckCase{"DateTimeMinute60", DateTime("00/00/00 00:00"), "0 1 0 1 9 9 2 3 6 0", false,
                  ""}),
    qvtest::kByName);

TEST(CheckedEditorTest, PicturePlacesRefuseWhatTheyCannotHold) {
  // "99:30": the fourth place takes 0 or 3, the fifth only 0.
  auto half = RunEdit(HalfHour("00:00"), "key 1 2 1 3 5 0 Enter\n");
  // A refused key leaves the cursor where it is: after 1 2 the 1 is refused and 3 taken, then 5 is
  // refused and 0 taken, which makes two beeps.
  EXPECT_EQ(half.result, "12:30");
  EXPECT_EQ(half.Tones(), (Tones{kRefusedHz, kRefusedHz}));
  // "9.95": the last place takes 0 or 5.
  auto dec = RunEdit(Decimal("0.00", "9.95"), "key 1 2 3 5 Enter\n");
  EXPECT_EQ(dec.result, "1.25");
  EXPECT_EQ(dec.Tones(), Tones{kRefusedHz});
}

// The second pass overwrites 13 with 12 and leaves the other places alone. A month with day 00
// passes, so zeros are not refused place by place.
TEST(CheckedEditorTest, ARefusedValueIsEditedAgainUntilItPasses) {
  auto r = RunEdit(DateTime("00/00/00 00:00"), "key 1 3 Enter\nsettle\nkey 1 2 Esc\n");
  ASSERT_TRUE(r.finished) << r.run;
  EXPECT_EQ(r.result, "12/00/00 00:00");
  EXPECT_EQ(r.Tones(), Tones{kFailedHz});
}

}  // namespace
