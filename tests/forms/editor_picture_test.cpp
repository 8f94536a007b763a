// What each picture character lets through, typed into an empty field in
// overwrite mode.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>

#include "editor_harness.h"
#include "tests/support/case_name.h"

namespace {

using edittest::kRefusedHz;
using edittest::Picture;
using edittest::RunEdit;

struct TypedCase {
  std::string picture;
  std::string keys;  // driver key names, Enter is added
  std::string text;  // result
  int refused;       // 1000 Hz beeps
};

void PrintTo(const TypedCase& c, std::ostream* os) { *os << c.picture << " <- " << c.keys; }

class PictureCharTest : public ::testing::TestWithParam<TypedCase> {};

TEST_P(PictureCharTest, AcceptsItsCharactersAndBeepsAtOthers) {
  const TypedCase& c = GetParam();
  auto r = RunEdit(Picture("", c.picture), "key " + c.keys + " Enter\n");
  ASSERT_TRUE(r.finished) << r.run;
  EXPECT_EQ(r.result, c.text) << r.run;
  auto tones = r.Tones();
  EXPECT_EQ(std::count(tones.begin(), tones.end(), kRefusedHz), c.refused) << r.run;
  EXPECT_EQ(static_cast<int>(tones.size()), c.refused) << r.run;
}

INSTANTIATE_TEST_SUITE_P(
    Table, PictureCharTest,
    ::testing::Values(
        TypedCase{"9999", "1 a 9 /", "19", 2}, TypedCase{"000", "0 1 0 5", "00", 2},
        TypedCase{"333", "0 3 1 3", "033", 1}, TypedCase{"555", "5 a 0 5", "505", 1},
        TypedCase{"$$$$", "Space 1 x 2", " 12", 1}, TypedCase{"####", "1 * # a", "1*#", 1},
        TypedCase{"****", "a ~ Ctrl-A Space Z", "a~ Z", 1}, TypedCase{"AAAA", "a b 1 C", "ABC", 1},
        TypedCase{"aaaa", "a Z 9 -", "aZ9", 1}, TypedCase{"ZZZZ", "a 9 - b", "A9B", 1},
        TypedCase{"FFFF", "a f g 1", "AF1", 1}, TypedCase{"DDDD", "d * # e", "D*#", 1},
        TypedCase{"\\\\\\\\\\\\", "a ? b * Ctrl-G Ctrl-J Ctrl-N 1 ,", "AB1,", 5},
        // Position 6 takes only "-", every other one only digits.
        TypedCase{"zzzzzzzzz", "1 2 3 4 - 5 6 - 7", "12345-7", 2},
        // "R" and "U" stand for the whole text.
        TypedCase{"RRRR", "1 x 2 u", "U", 1}, TypedCase{"RRRR", "1 2 r 3", "3", 0},
        TypedCase{"!!!!", "1 a 2 !", "!", 1},
        // Dialling: "$" first only, "@" in the first two places once, ","
        // once, "*" once (and once more after the ","); the rest is
        // ignored without a beep.
        TypedCase{"PPPPPPPPPP", "$ @ 1 $ @ , 2 , * 3 * x", "$@1,2*3", 0},
        TypedCase{"SSSSSS", "* 1 * , * * ?", "*1,*?", 0}, TypedCase{"SSSS", "1 @ $", "1@", 0},
        // Literal positions are stepped over and filled from the picture.
        TypedCase{"99:99", "1 2 3 x 4", "12:34", 1},
        TypedCase{"99/99/99 99:99", "1 2 3 1 9 9 2 3 5 9", "12/31/99 23:59", 0}),
    qvtest::NamedBy([](const TypedCase& c) {
      std::string name = qvtest::Spelled(c.picture) + "_";
      std::istringstream keys(c.keys);
      for (std::string key; keys >> key;) {
        name += key.size() == 1 ? qvtest::Spelled(key) : qvtest::CaseName(key);
      }
      return name;
    }));

TEST(PictureTest, UpcasesTheKeyCharacterInPlace) {
  // The key that ended the edit is what the caller sees; the typed "b" was
  // upcased before it was tested.
  auto r = RunEdit(Picture("", "AA"), "key b\nsettle\nscreen\nkey Enter\n");
  ASSERT_TRUE(r.finished) << r.run;
  EXPECT_EQ(r.result, "B");
  EXPECT_EQ(r.run.screens.front().RowBytes(edittest::kFieldY).substr(edittest::kFieldX - 1, 2),
            "B ");
}

TEST(PictureTest, TypingUnderAPositionWithNoRuleReportsTheBadPicture) {
  auto r = RunEdit(Picture("", "X9"), "key 1\nsettle\nscreen\nkey Enter\n");
  ASSERT_TRUE(r.finished) << r.run;
  EXPECT_EQ(r.result, "");
  // Written at the cursor; the field is then drawn again over its start.
  EXPECT_EQ(r.run.screens.front().RowBytes(edittest::kFieldY).substr(edittest::kFieldX - 1, 22),
            "  ROR, INVALID PICTURE")
      << r.run;
  EXPECT_TRUE(r.Tones().empty());
}

}  // namespace
