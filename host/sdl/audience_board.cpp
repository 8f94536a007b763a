/*
 * Lays the board's named fields out as an 80 x 25 text screen, which the renderer then draws like
 * any other. BoardScreen reads colors, numbers and texts through lookups that fall back to
 * defaults, blanks the page, then draws rules, scores, names, clock and period marks through
 * Cells, whose Put does the bounds check. Later drawing overwrites earlier, so the order of those
 * calls matters. Each call builds the screen afresh, with no state kept between boards.
 */
#include "host/sdl/audience_board.h"

#include <array>
#include <charconv>
#include <string>

namespace host::sdl {
namespace {

using pc::Byte;

constexpr Byte kFullBlock = 219;
constexpr Byte kLowerHalfBlock = 220;
constexpr Byte kBlank = ' ';

// Colors when the board has none: light grey on black, the digits bright.
constexpr Byte kDefaultMainAttr = 0x0E;
constexpr Byte kDefaultScoreAttr = 0x0F;
constexpr Byte kDefaultLineAttr = 0x07;
// A text attribute holds the foreground in its low four bits and the background in bits 4 to 6;
// the top bit is left out of the background mask.
constexpr Byte kForegroundBits = 0x0F;
constexpr Byte kBackgroundBits = 0x70;
constexpr int kNibbleShift = 4;
constexpr Byte kBrightWhite = 0x0F;
constexpr std::uint32_t kWhitePixel = 0xFFFFFF;

// The block digits: 3 x 5 cells row by row; index 0 is blank, then 0 to 9.
constexpr int kPatternColumns = 3, kPatternRows = 5;
using Pattern = std::array<Byte, kPatternColumns * kPatternRows>;
constexpr std::array<Pattern, 11> kPatterns = {{
    {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {1, 1, 1, 1, 0, 1, 1, 0, 1, 1, 0, 1, 1, 1, 1},
    {0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1},
    {1, 1, 1, 0, 0, 1, 1, 1, 1, 1, 0, 0, 1, 1, 1},
    {1, 1, 1, 0, 0, 1, 0, 1, 1, 0, 0, 1, 1, 1, 1},
    {1, 0, 1, 1, 0, 1, 1, 1, 1, 0, 0, 1, 0, 0, 1},
    {1, 1, 1, 1, 0, 0, 1, 1, 1, 0, 0, 1, 1, 1, 1},
    {1, 1, 1, 1, 0, 0, 1, 1, 1, 1, 0, 1, 1, 1, 1},
    {1, 1, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1},
    {1, 1, 1, 1, 0, 1, 1, 1, 1, 1, 0, 1, 1, 1, 1},
    {1, 1, 1, 1, 0, 1, 1, 1, 1, 0, 0, 1, 1, 1, 1},
}};
constexpr int kBlankPattern = 0;
constexpr int PatternOf(int digit) { return digit + 1; }

// Where things are, in columns and rows from 1.
struct DigitSize {
  int cellWidth, cellHeight, top;  // top: the row of the pattern's first cell
  int firstCellOffset;             // columns from the base to the first cell
};
// Three cells of 2 columns and five of 1 row: a score digit is 6 columns wide and fills rows 1 to
// 5, just above the upper rule.
constexpr DigitSize kScoreSize{2, 1, 1, 2};
// A clock digit is 12 columns wide and 15 rows high, rows 8 to 22. The first, with base column 3,
// covers columns 7 to 18.
constexpr DigitSize kClockSize{4, 3, 8, 4};
constexpr int kPlaceStep = 8;  // score places
constexpr int kHomeUnitsColumn = 30, kVisitorsUnitsColumn = 70;
constexpr std::array<int, 4> kClockColumns = {3, 19, 41, 57};
constexpr int kNameRow = 5, kHomeNameColumn = 2, kVisitorsNameColumn = 42;
constexpr int kUpperRuleRow = 6, kLowerRuleRow = 24, kDividerColumn = 40;
constexpr int kColonColumn = 39, kColonWidth = 2, kColonUpperRow = 13, kColonLowerRow = 17;
constexpr int kTenthsColumn = 76, kTenthsRow = 22;
constexpr int kPeriodRow = 25, kPeriodStep = 10, kPeriodOffset = 14, kPeriodMarkWidth = 3;
constexpr int kPeriodLineEnd = 66;
constexpr int kFirstPeriod = 1, kLastPeriod = 4;

struct Cells {
  render::ScreenState& s;
  void Put(int column, int row, Byte ch, Byte attr) {
    // Takes columns and rows from 1 and drops what falls outside, so a long text is cut at the
    // right edge instead of running into the next row.
    if (column < 1 || column > pc::kColumns || row < 1 || row > kBoardRows) return;
    std::size_t at = pc::CellAt(column - 1, row - 1);
    s.cells[at] = ch;
    s.cells[at + 1] = attr;
  }
  void Text(int column, int row, std::string_view text, Byte attr) {
    for (char c : text) Put(column++, row, static_cast<Byte>(c), attr);
  }
};

int Number(const pc::board::Board& b, std::string_view name, int fallback) {
  const std::string& v = FieldValue(b, name);
  int n = fallback;
  auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), n);
  // The whole text must be a number: "12a" parses as 12 but stops before the end, so it gives the
  // fallback, as do an empty or missing field and an overflow.
  return ec == std::errc{} && end == v.data() + v.size() ? n : fallback;
}

Byte Attr(const pc::board::Board& b, std::string_view name, Byte fallback) {
  int n = Number(b, name, fallback);
  // The range check comes before the cast, which would turn 300 into 44.
  return n >= 0 && n <= 0xFF ? static_cast<Byte>(n) : fallback;
}

// An off cell of a digit: the main color's background as its foreground.
Byte OffAttr(Byte attr, Byte main) {
  // With attr 0x4F and main 0x1E this gives 0x41: attr's background 4 and main's background 1 as
  // the foreground. Where both backgrounds are the same color, the off cell cannot be seen.
  return static_cast<Byte>((attr & kBackgroundBits) | ((main >> kNibbleShift) & kForegroundBits));
}

// Off cells are drawn as full blocks too, in the off attribute, so a blank pattern still paints
// its whole area. For a clock digit at base 3, pattern column 2 and row 4 become screen columns 15
// to 18 and rows 20 to 22.
void Digit(Cells& c, const DigitSize& size, int base, int pattern, Byte on, Byte off) {
  for (int q = 0; q < kPatternColumns; ++q) {
    for (int r = 0; r < kPatternRows; ++r) {
      bool lit = kPatterns[static_cast<std::size_t>(pattern)][r * kPatternColumns + q] != 0;
      int column = base + size.firstCellOffset + size.cellWidth * q;
      for (int line = 0; line < size.cellHeight; ++line)
        for (int w = 0; w < size.cellWidth; ++w)
          c.Put(column + w, size.top + size.cellHeight * r + line, kFullBlock, lit ? on : off);
    }
  }
}

// Hundreds blank at 0, tens and units always shown; 0 to 999.
void Score(Cells& c, int unitsColumn, int score, Byte attr, Byte main) {
  score = std::clamp(score, 0, 999);
  // 407 splits into 4, 0, 7, and 42 into 0, 4, 2 with the leading 0 drawn blank.
  const int places[3] = {score / 100, score / 10 % 10, score % 10};
  for (int i = 0; i < 3; ++i) {
    int pattern = i == 0 && places[i] == 0 ? kBlankPattern : PatternOf(places[i]);
    // The places count back from the units: with units at base 30, tens are at 22 and hundreds at
    // 14.
    Digit(c, kScoreSize, unitsColumn - (2 - i) * kPlaceStep, pattern, attr, OffAttr(attr, main));
  }
}

// "MM:SS" or "MM:SS.t"; a place that is no digit stays blank.
void Clock(Cells& c, const std::string& text, bool firstShown, Byte main) {
  // Positions in the text; index 2 is the colon, which is drawn separately below.
  const std::size_t digitAt[4] = {0, 1, 3, 4};
  for (std::size_t i = 0; i < 4; ++i) {
    char ch = digitAt[i] < text.size() ? text[digitAt[i]] : ' ';
    bool digit = ch >= '0' && ch <= '9' && (i != 0 || firstShown);
    Digit(c, kClockSize, kClockColumns[i], digit ? PatternOf(ch - '0') : kBlankPattern, main,
          OffAttr(main, main));
  }
  for (int w = 0; w < kColonWidth; ++w) {
    c.Put(kColonColumn + w, kColonUpperRow, kFullBlock, main);
    c.Put(kColonColumn + w, kColonLowerRow, kFullBlock, main);
  }
  // Takes the point and one digit: "12:34.5" shows ".5".
  if (text.size() > 5 && text[5] == '.') c.Text(kTenthsColumn, kTenthsRow, text.substr(5, 2), main);
}

void Lines(Cells& c, Byte attr) {
  for (int column = 1; column <= pc::kColumns; ++column) {
    c.Put(column, kUpperRuleRow, column == kDividerColumn ? kFullBlock : kLowerHalfBlock, attr);
    c.Put(column, kLowerRuleRow, kLowerHalfBlock, attr);
  }
  // Stops above the upper rule, whose own full block at the divider column already joins the two.
  for (int row = 1; row < kUpperRuleRow; ++row) c.Put(kDividerColumn, row, kFullBlock, attr);
}

// The marks of the periods up to this one, as the page leaves them, on
// their line of blanks in the marks' color.
void Periods(Cells& c, int period, Byte attr) {
  period = std::clamp(period, kFirstPeriod, kLastPeriod);
  for (int column = kPeriodStep * kFirstPeriod + kPeriodOffset; column <= kPeriodLineEnd; ++column)
    c.Put(column, kPeriodRow, kBlank, attr);
  // Period p starts at column 10 * p + 14, so in period 2 the marks cover columns 24 to 26 and 34
  // to 36. The clamp above makes period 0 show one mark and 7 show four.
  for (int p = kFirstPeriod; p <= period; ++p)
    for (int w = 0; w < kPeriodMarkWidth; ++w)
      c.Put(kPeriodStep * p + kPeriodOffset + w, kPeriodRow, kLowerHalfBlock, attr);
}

}  // namespace

// The first field of that name wins. The result refers into the board, so it must not be kept
// beyond the board's life or a change to its fields; the static empty string gives a missing name
// something lasting to refer to.
const std::string& FieldValue(const pc::board::Board& board, std::string_view name) {
  static const std::string none;
  for (const auto& f : board.fields)
    if (f.name == name) return f.value;
  return none;
}

bool FlashNegative(std::int64_t sinceBuzzerMicros) {
  // The first half period, 0 to 249999, is negative, 250000 to 499999 is plain, and so on; a time
  // before the start counts as plain.
  return sinceBuzzerMicros >= 0 && (sinceBuzzerMicros / kFlashHalfMicros) % 2 == 0;
}

void Invert(render::ScreenImage& image) {
  // Flips the 24 color bits, so 0xFFFF55 becomes 0x0000AA; a second call restores the picture.
  for (auto& px : image.pixels) px ^= kWhitePixel;
}

render::ScreenState BoardScreen(const pc::board::Board& b, pc::Adapter adapter) {
  render::ScreenState s;
  s.adapter = adapter;
  s.rows = kBoardRows;
  Byte main = Attr(b, "main-attr", kDefaultMainAttr);
  Byte lines = Attr(b, "status-attr", kDefaultLineAttr);
  Byte home = Attr(b, "home-attr", kDefaultScoreAttr);
  Byte visitors = Attr(b, "visitors-attr", kDefaultScoreAttr);
  // Without a color of its own the period line takes that of the rules, so lines must be read
  // first.
  Byte period = Attr(b, "period-attr", lines);
  // A monochrome page shows the digits in the home color bright (the
  // visitors' too where both colors are one).
  if (pc::IsMonochrome(adapter)) {
    Byte bright = static_cast<Byte>((home & kBackgroundBits) | kBrightWhite);
    // Must come before home is changed, or the test for equal colors would compare against the
    // brightened value.
    if (visitors == home) visitors = bright;
    home = bright;
  }
  Cells c{s};
  for (int row = 1; row <= kBoardRows; ++row)
    for (int column = 1; column <= pc::kColumns; ++column) c.Put(column, row, kBlank, main);
  bool fresh = b.fields.empty();
  Lines(c, lines);
  Score(c, kHomeUnitsColumn, Number(b, "home", 0), home, main);
  Score(c, kVisitorsUnitsColumn, Number(b, "visitors", 0), visitors, main);
  c.Text(kHomeNameColumn, kNameRow, fresh ? "HOME" : FieldValue(b, "home-name"), main);
  c.Text(kVisitorsNameColumn, kNameRow, fresh ? "VISITORS" : FieldValue(b, "visitors-name"), main);
  // Only the exact text "false" hides the first clock digit; a missing field reads as "" and
  // leaves it shown.
  Clock(c, fresh ? "00:00" : FieldValue(b, "clock"), FieldValue(b, "minute-tens-shown") != "false",
        main);
  Periods(c, Number(b, "period", kFirstPeriod), period);
  return s;
}

}  // namespace host::sdl
