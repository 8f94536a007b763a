// Reading a board by the table of its fields: by name wherever the field
// is, as its kind, and nothing for a value that is not one.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "pc/board_fields.h"

namespace {

using pc::board::Board;
using pc::board::Field;
using pc::board::Kind;
using enum pc::board::FieldId;

// NumberOf and FlagOf return std::nullopt both for a missing field and for text they cannot read
// in full, so a flag of false stays distinct from no flag. TextOf returns an empty string when the
// field is missing and otherwise keeps the text as it is, including the blank at the end of "LIONS
// ".
TEST(BoardFields, ReadersTakeAFieldByNameAsItsKind) {
  struct Case {
    const char* what;
    std::vector<Field> fields;
    std::optional<int> home;
    std::optional<bool> running;
    std::string homeName;
  } cases[] = {
      {"in the table's order",
       {{"home-name", "LIONS ", Kind::kText, true},
        {"visitors-name", "TIGERS", Kind::kText, true},
        {"home", "7", Kind::kNumber, true}},
       7,
       std::nullopt,
       "LIONS "},
      {"elsewhere and alone",
       {{"running", "true", Kind::kFlag, false}, {"home", "-3", Kind::kNumber, true}},
       -3,
       true,
       ""},
      {"after others at its own place",
       {{"visitors", "4"}, {"period", "2"}, {"visitors-attr", "5"}, {"home", "9"}},
       9,
       std::nullopt,
       ""},
      {"none of them", {}, std::nullopt, std::nullopt, ""},
      {"a number with more after it", {{"home", "7x"}}, std::nullopt, std::nullopt, ""},
      {"an empty number and a flag of another spelling",
       {{"home", ""}, {"running", "TRUE"}},
       std::nullopt,
       std::nullopt,
       ""},
      {"a number too large",
       {{"home", "99999999999"}, {"running", "false"}},
       std::nullopt,
       false,
       ""},
      {"a name that only begins like one",
       {{"home-names", "X"}, {"homes", "1"}},
       std::nullopt,
       std::nullopt,
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Board b;
    b.fields = c.fields;
    // The three readers run on every board, so one bad value must not spoil another: with home at
    // 99999999999, beyond a 32-bit int, the number is absent but running is still read as false.
    // Names must match whole, so home-names answers neither home nor home-name.
    EXPECT_EQ(pc::board::NumberOf<kHome>(b), c.home);
    EXPECT_EQ(pc::board::FlagOf<kRunning>(b), c.running);
    EXPECT_EQ(pc::board::TextOf<kHomeName>(b), c.homeName);
  }
}

}  // namespace
