// The page's address parameters, its screen text and its announcements.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "host/common/cp437.h"
#include "host/web/query.h"
#include "host/web/speech.h"

namespace host::web {
namespace {

struct QueryCase {
  const char* query;
  pc::Adapter adapter;
  std::vector<std::string> params;
  // Each is text that the problem line at the same place must contain, so the order counts; the
  // full wording is left free.
  std::vector<std::string> problemsMention;  // one string per problem line
};

TEST(WebQuery, ParametersGiveTheStartAndBadValuesALine) {
  using pc::Adapter;
  // Both 43 and 50 lines give the one parameter A, and naming lines twice still gives it once. A
  // bad or empty value leaves the default and adds a problem line, while an unknown name such as x
  // is passed over in silence. Values are percent-decoded first, so %2D reads as '-' and the
  // problem line shows <b>.
  const std::vector<QueryCase> cases = {
      {"", Adapter::kVgaColor, {}, {}},
      {"?lines=50", Adapter::kVgaColor, {"A"}, {}},
      {"?lines=43&adapter=ega", Adapter::kEgaColor, {"A"}, {}},
      {"lines=25", Adapter::kVgaColor, {}, {}},
      {"?lines=50&lines=43", Adapter::kVgaColor, {"A"}, {}},
      {"?adapter=vga%2Dmono&x=1", Adapter::kVgaMono, {}, {}},
      {"?adapter=mda", Adapter::kMda, {}, {}},
      {"?adapter=XGA&lines=7", Adapter::kVgaColor, {}, {"adapter=XGA", "lines=7"}},
      {"?lines=&adapter=", Adapter::kVgaColor, {}, {"lines=", "adapter="}},
      {"?lines=%3Cb%3E", Adapter::kVgaColor, {}, {"lines=<b>"}},
  };
  for (const auto& c : cases) {
    PageStart s = ReadQuery(c.query);
    EXPECT_EQ(s.adapter, c.adapter) << c.query;
    EXPECT_EQ(s.params, c.params) << c.query;
    // This must stop the case on a mismatch, because the loop below indexes both lists by the same
    // count.
    ASSERT_EQ(s.problems.size(), c.problemsMention.size()) << c.query;
    for (std::size_t i = 0; i < s.problems.size(); ++i) {
      EXPECT_NE(s.problems[i].find(c.problemsMention[i]), std::string::npos) << s.problems[i];
    }
  }
}

// Writes text from the given cell rightward, each cell being a character byte followed by its
// attribute byte. It does not wrap or clip, so callers keep the text inside the row.
void Put(render::ScreenState& s, int column, int row, std::string_view text, pc::Byte attr) {
  for (char ch : text) {
    std::size_t at = pc::CellAt(column++, row);
    s.cells[at] = static_cast<pc::Byte>(ch);
    s.cells[at + 1] = attr;
  }
}

TEST(WebScreenText, RowsAsTheyShow) {
  render::ScreenState s;
  s.rows = 3;
  for (int row = 0; row < s.rows; ++row) Put(s, 0, row, std::string(80, ' '), 0x07);
  Put(s, 2, 0, "HOME", 0x1F);
  Put(s, 10, 0, "\xB0\xDB", 0x07);
  Put(s, 20, 0, "hidden", 0x11);  // blue on blue
  Put(s, 0, 2, "\x01", 0x8E);     // blinking: always shown
  // HOME keeps its two leading blanks, and columns 6 to 9 stay as four blanks before the shades.
  // The blue on blue text counts as blank, so it goes with the trailing blanks, and the empty
  // middle row leaves just its line feed.
  EXPECT_EQ(ScreenText(s), "  HOME    \u2591\u2588\n\n\u263A");
  s.adapter = pc::Adapter::kMda;
  Put(s, 0, 1, "u", 0x01);  // underlined on monochrome
  EXPECT_NE(ScreenText(s).find("\nu\n"), std::string::npos);

  // The largest text: every cell of 50 rows a glyph of three bytes.
  s.adapter = pc::Adapter::kVgaColor;
  s.rows = render::kMaxScreenRows;
  for (int row = 0; row < s.rows; ++row) Put(s, 0, row, std::string(80, '\xDB'), 0x07);
  // Each row is 80 glyphs of three bytes, 240 in all, so 50 rows with 49 line feeds between them
  // make 12049 bytes. No line feed follows the last row.
  std::string line;
  for (int i = 0; i < 80; ++i) line += "\u2588";
  std::string full = line;
  for (int row = 1; row < s.rows; ++row) full += "\n" + line;
  EXPECT_EQ(ScreenText(s), full);
}

TEST(Utf8, EachLengthAtItsBounds) {
  // Each pair of neighbours sits on either side of a change in length: 0x7F takes one byte and
  // 0x80 two, 0x7FF two and 0x800 three, 0xFFFF three and 0x10000 four. The zero character needs a
  // counted string, since a plain literal would end before it.
  const std::vector<std::pair<char32_t, std::string>> cases = {{U'\0', std::string(1, '\0')},
                                                               {0x7F, "\x7F"},
                                                               {0x80, "\xC2\x80"},
                                                               {0x7FF, "\xDF\xBF"},
                                                               {0x800, "\xE0\xA0\x80"},
                                                               {0xFFFF, "\xEF\xBF\xBF"},
                                                               {0x10000, "\xF0\x90\x80\x80"},
                                                               {0x10FFFF, "\xF4\x8F\xBF\xBF"}};
  for (const auto& [cp, bytes] : cases) {
    // Starting from "x" shows that the bytes are added and the text already there is kept.
    std::string out = "x";
    AppendUtf8(out, cp);
    EXPECT_EQ(out, "x" + bytes) << static_cast<unsigned>(cp);
  }
}

// Builds a board with just the fields the announcements need. The clock is the same on every one,
// so only names, scores and period differ between calls.
pc::board::Board BoardOf(const std::string& home, const std::string& visitors, int h, int v,
                         int period) {
  using pc::board::Kind;
  pc::board::Board b;
  b.fields = {{"home-name", home, Kind::kText, true},
              {"visitors-name", visitors, Kind::kText, true},
              {"home", std::to_string(h), Kind::kNumber, true},
              {"visitors", std::to_string(v), Kind::kNumber, true},
              {"period", std::to_string(period), Kind::kNumber, true},
              {"clock", "12:00", Kind::kText, true}};
  return b;
}

TEST(WebAnnounce, ScoreAndPeriodChangesInWords) {
  // The announcer remembers the board before, so the calls below depend on their order. The first
  // board only sets the starting point and says nothing.
  Announcer a;
  EXPECT_EQ(AnnounceBoard(a, BoardOf("LIONS", "TIGERS", 3, 2, 1)), "");
  EXPECT_EQ(AnnounceBoard(a, BoardOf("LIONS", "TIGERS", 3, 2, 1)), "");
  EXPECT_EQ(AnnounceBoard(a, BoardOf("LIONS", "TIGERS", 4, 2, 1)), "LIONS 4, TIGERS 2");
  // An empty name and one of blanks alone both fall back to the standard words, and a score that
  // goes down is told like one that goes up.
  EXPECT_EQ(AnnounceBoard(a, BoardOf("", "  ", 4, 1, 1)), "Home 4, Visitors 1");
  EXPECT_EQ(AnnounceBoard(a, BoardOf("", "", 4, 1, 2)), "Period 2");
  // When both change, the score comes first and the period after it in the same announcement.
  EXPECT_EQ(AnnounceBoard(a, BoardOf("", "", 0, 0, 1)), "Home 0, Visitors 0. Period 1");
  // Names are turned from code page 437 into UTF-8: 0x8E is an A with two dots. Both scores are
  // told though only one changed.
  EXPECT_EQ(AnnounceBoard(a, BoardOf("\x8E", "", 1, 0, 1)), "\u00C4 1, Visitors 0");
  EXPECT_EQ(AnnounceBoard(a, pc::board::Board{}), "");  // no score on it: nothing to say
  // The clock time in front is dropped and the first letter made a capital.
  EXPECT_EQ(AnnounceEvent("00:00  clock ended"), "Clock ended");
  EXPECT_EQ(AnnounceEvent("12:00  clock started"), "");
}

}  // namespace
}  // namespace host::web
