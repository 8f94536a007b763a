/*
 * Turns the fields of the board into a face (names, scores, period, clock and colors) and paints
 * that face into a picture at the places a layout gives. FaceOf fills in defaults and limits the
 * values, so the painting code can use them as they are. DrawBoard paints everything, while
 * UpdateBoard compares two faces and repaints the boxes whose contents differ. For that the
 * picture must already hold the earlier face, drawn with the same layout. Both paint through
 * Painter, which adds lit pixels only, so a box has to be cleared before something new goes into
 * it.
 */
#include "host/sdl/audience_board.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string>

#include "host/render/font.h"
#include "host/render/look.h"
#include "pc/board_fields.h"

namespace host::sdl {
namespace {

using pc::Byte;

// The scoreboard page's colors, for a board that has none yet: names and
// clock bright white on black, home green, visitors red, the period
// yellow (on a monochrome display all bright or plain).
struct Colors {
  // home and visitors color the score digits; the names are drawn in main, like the clock. The
  // background of the whole board comes from main as well.
  Byte main, home, visitors, lines, period;
};
constexpr Colors kScoreboardColors{0x0F, 0x0A, 0x0C, 0x07, 0x0E};
constexpr Colors kScoreboardMono{0x0F, 0x07, 0x07, 0x07, 0x07};
constexpr Byte kBackgroundBits = 0x70;
constexpr Byte kBrightWhite = 0x0F;
constexpr int kMaxScore = 999;
constexpr int kFirstPeriod = 1, kLastPeriod = 99;
constexpr std::uint8_t kLeftmostPixel = 0x80;
// A long name is drawn narrower, down to this percentage of the font's width.
constexpr int kPercent = 100, kNarrowestText = 70;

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
// '7' gives index 8. Any other character gives the blank pattern, so a space in the clock draws
// nothing.
int PatternOf(char ch) { return ch >= '0' && ch <= '9' ? ch - '0' + 1 : kBlankPattern; }

// A number that does not fit a byte counts as missing: 300 gives the fallback, not its low byte
// 0x2C.
Byte Attr(std::optional<int> n, Byte fallback) {
  return n && *n >= 0 && *n <= 0xFF ? static_cast<Byte>(*n) : fallback;
}

// Padding at the end would push a centred name to the left. Leading spaces stay.
std::string Trimmed(std::string s) {
  while (!s.empty() && (s.back() == ' ' || s.back() == '\0')) s.pop_back();
  return s;
}

// Drawing into one picture in one adapter's colors.
struct Painter {
  render::ScreenImage& image;
  bool monochrome;
  const render::Font& font;
  std::uint32_t background;

  // The look is taken with the text's blink phase on, so an attribute with the blink bit stays
  // visible here.
  std::uint32_t Foreground(Byte attr) const {
    return render::LookOf(attr, monochrome, false).foreground;
  }
  void Fill(const Box& b, std::uint32_t color) {
    int x0 = std::max(0, b.x), x1 = std::min(image.width, b.Right());
    int y0 = std::max(0, b.y), y1 = std::min(image.height, b.Bottom());
    for (int y = y0; y < y1; ++y) {
      auto row = image.pixels.begin() + static_cast<std::ptrdiff_t>(y) * image.width;
      std::fill(row + x0, row + x1, color);
    }
  }
  void Clear(const Box& b) { Fill(b, background); }

  // A row byte holds eight pixels. Column 8 of a nine-pixel font therefore repeats column 7 for
  // the line-drawing characters and is unlit for the others.
  bool GlyphPixel(Byte ch, int column, int row) const {
    std::uint8_t bits = font.rows[static_cast<std::size_t>(ch) * font.height + row];
    if (column >= 8) column = render::RepeatsEighthColumn(ch) ? 7 : -1;
    return column >= 0 && (bits & (kLeftmostPixel >> column)) != 0;
  }
  // One line of text in the font, as large as the box allows at the
  // font's shape, centred.
  void Text(const Box& b, std::string_view text, std::uint32_t color) {
    if (text.empty() || b.w <= 0 || b.h <= 0) return;
    int n = static_cast<int>(text.size());
    // Starts from the full height of the box. With an 8x16 font and a box of 200x40, 5 letters get
    // cells of 20x40 and fit in 100 pixels.
    int cellH = b.h, cellW = cellH * font.width / font.height;
    if (cellW * n > b.w) {
      // Narrowed so far at most, then smaller.
      cellW = b.w / n;
      // In the same box 16 letters would need 320 pixels, so cellW becomes 12. The height is then
      // min(40, 12 * 16 * 100 / (8 * 70)) = 34, where the font's own shape would be 17 wide: 12 is
      // about 70 percent of that.
      cellH = std::min(b.h, cellW * font.height * kPercent / (font.width * kNarrowestText));
    }
    // More letters than the box has pixels across give a width of 0, and nothing is drawn.
    if (cellW <= 0 || cellH <= 0) return;
    int x = b.x + (b.w - cellW * n) / 2, y = b.y + (b.h - cellH) / 2;
    for (char c : text) {
      auto ch = static_cast<Byte>(c);
      for (int py = 0; py < cellH; ++py) {
        // Each picture line is mapped back to a glyph row, and each pixel below to a glyph column,
        // so the font scales to any size: at 32 lines each of 16 rows is used twice.
        int row = py * font.height / cellH;
        // Runs of lit pixels, each filled at once.
        for (int px = 0; px < cellW;) {
          int end = px;
          while (end < cellW && GlyphPixel(ch, end * font.width / cellW, row)) ++end;
          if (end > px) Fill({x + px, y + py, end - px, 1}, color);
          // end is either the cell's edge or a pixel just found unlit, so it can be skipped.
          px = end + 1;
        }
      }
      x += cellW;
    }
  }
  // Paints only the lit cells of the pattern; whatever was there before shows through the others
  // unless the caller cleared it.
  void Digit(int x, int y, int cellW, int cellH, char ch, std::uint32_t color) {
    const Pattern& p = kPatterns[static_cast<std::size_t>(PatternOf(ch))];
    for (int r = 0; r < kPatternRows; ++r)
      for (int q = 0; q < kPatternColumns; ++q)
        if (p[static_cast<std::size_t>(r * kPatternColumns + q)] != 0)
          Fill({x + q * cellW, y + r * cellH, cellW, cellH}, color);
  }
  // The score's places (the hundreds only from 100), centred in the row.
  void Score(const DigitRow& row, int score, Byte attr) {
    std::string places = std::to_string(score);
    // At least two places: 7 is shown as 07, while 100 keeps its three.
    if (places.size() < 2) places.insert(0, "0");
    // The width depends on the number of places, so the digits all shift between 99 and 100. That
    // is why a changed score has its whole row cleared.
    int width = DigitRowWidth(row, static_cast<int>(places.size()));
    int x = row.box.x + (row.box.w - width) / 2;
    int y = row.box.y + (row.box.h - kPatternRows * row.cellH) / 2;
    for (char ch : places) {
      Digit(x, y, row.cellW, row.cellH, ch, Foreground(attr));
      // Three columns of the digit and one empty column between digits.
      x += (kPatternColumns + 1) * row.cellW;
    }
  }
  void ClockPlace(const ClockPlaces& c, std::size_t i, char ch, std::uint32_t color) {
    Digit(c.places[i].x, c.places[i].y, c.cellW, c.cellH, ch, color);
  }
  void Clock(const ClockPlaces& c, const BoardFace& f) {
    std::uint32_t color = Foreground(f.mainAttr);
    // Reads one character of f.clock for each place; FaceOf always makes it four long, with spaces
    // for blanks.
    for (std::size_t i = 0; i < c.places.size(); ++i) ClockPlace(c, i, f.clock[i], color);
    // The colon: the second and fourth of the five cells.
    Fill({c.colon.x, c.colon.y + c.cellH, c.cellW, c.cellH}, color);
    Fill({c.colon.x, c.colon.y + 3 * c.cellH, c.cellW, c.cellH}, color);
    // tenths is a character, not a number: '0' is drawn as a digit, and only the value 0 means
    // there are none.
    if (f.tenths != 0) {
      Fill(c.point, color);
      Digit(c.tenths.x, c.tenths.y, c.tenthsCellW, c.tenthsCellH, f.tenths, color);
    }
  }
};

// Half of the largest row count is 25 rows, which selects the adapter's font for a screen of that
// height. The background is fixed here from the face's main attribute.
Painter PainterFor(render::ScreenImage& image, pc::Adapter adapter, const BoardFace& face) {
  bool mono = pc::IsMonochrome(adapter);
  return {image, mono, render::FontFor(adapter, render::kMaxScreenRows / 2),
          render::LookOf(face.mainAttr, mono, false).background};
}

// The clock's digits have other places when tenths are shown, so drawing and updating must both
// choose through here.
const ClockPlaces& ClockOf(const BoardLayout& l, const BoardFace& f) {
  return f.tenths != 0 ? l.clockWithTenths : l.clock;
}

// Gathers the smallest box around all boxes added, with x1 and y1 just past the last pixel. Boxes
// at (10,10) of 20x10 and at (50,40) of 10x10 give 10,10 to 60,50, including the unchanged pixels
// between them. It counts as empty while x0 >= x1, so the first box replaces the zeros instead of
// stretching from the corner.
struct Changed {
  render::PixelBox box{0, 0, 0, 0};
  void Add(const Box& b) {
    if (b.w <= 0 || b.h <= 0) return;
    if (box.x0 >= box.x1) {
      box = {b.x, b.y, b.Right(), b.Bottom()};
      return;
    }
    box = {std::min(box.x0, b.x), std::min(box.y0, b.y), std::max(box.x1, b.Right()),
           std::max(box.y1, b.Bottom())};
  }
};

bool SameColors(const BoardFace& a, const BoardFace& b) {
  return a.mainAttr == b.mainAttr && a.homeAttr == b.homeAttr && a.visitorsAttr == b.visitorsAttr &&
         a.lineAttr == b.lineAttr && a.periodAttr == b.periodAttr;
}

}  // namespace

// The first half period is negative, the next one normal, and so on; at exactly kFlashHalfMicros
// the picture is normal again. A negative time gives no flash.
bool FlashNegative(std::int64_t sinceBuzzerMicros) {
  return sinceBuzzerMicros >= 0 && (sinceBuzzerMicros / kFlashHalfMicros) % 2 == 0;
}

std::string PeriodText(int period) { return "PERIOD " + std::to_string(period); }

BoardFace FaceOf(const pc::board::Board& b, pc::Adapter adapter) {
  using namespace pc::board;
  using enum FieldId;
  const Colors& defaults = pc::IsMonochrome(adapter) ? kScoreboardMono : kScoreboardColors;
  BoardFace f;
  f.mainAttr = Attr(NumberOf<kMainAttr>(b), defaults.main);
  f.lineAttr = Attr(NumberOf<kStatusAttr>(b), defaults.lines);
  f.homeAttr = Attr(NumberOf<kHomeAttr>(b), defaults.home);
  f.visitorsAttr = Attr(NumberOf<kVisitorsAttr>(b), defaults.visitors);
  f.periodAttr = Attr(NumberOf<kPeriodAttr>(b), defaults.period);
  // A monochrome page shows the digits in the home color bright (the
  // visitors' too where both colors are one).
  if (pc::IsMonochrome(adapter)) {
    // Keeps the background bits and drops the blink bit: 0x07 becomes 0x0F and 0x70 becomes 0x7F.
    Byte bright = static_cast<Byte>((f.homeAttr & kBackgroundBits) | kBrightWhite);
    // Must come before homeAttr changes, as the two are compared as the board gave them.
    if (f.visitorsAttr == f.homeAttr) f.visitorsAttr = bright;
    f.homeAttr = bright;
  }
  // A board without any fields shows the placeholder names and a clock of zeros. Once it has a
  // field, a missing name is no longer replaced by them.
  bool fresh = b.fields.empty();
  f.homeName = fresh ? "HOME" : Trimmed(TextOf<kHomeName>(b));
  f.visitorsName = fresh ? "VISITORS" : Trimmed(TextOf<kVisitorsName>(b));
  f.home = std::clamp(NumberOf<kHome>(b).value_or(0), 0, kMaxScore);
  f.visitors = std::clamp(NumberOf<kVisitors>(b).value_or(0), 0, kMaxScore);
  // A missing period counts as the first one, and numbers out of range go to the nearest end.
  f.period = std::clamp(NumberOf<kPeriod>(b).value_or(kFirstPeriod), kFirstPeriod, kLastPeriod);
  // "MM:SS" or "MM:SS.t"; a place that is no digit stays blank, and so
  // does the first where the page leaves it blank.
  const std::string clock = fresh ? "00:00" : TextOf<kClock>(b);
  // Index 2, the colon, is left out as it is drawn separately: "12:34.5" gives the clock "1234"
  // and the tenths '5'.
  const std::size_t digitAt[4] = {0, 1, 3, 4};
  f.clock.assign(4, ' ');
  for (std::size_t i = 0; i < 4; ++i) {
    // A text shorter than expected leaves its missing places blank.
    char ch = digitAt[i] < clock.size() ? clock[digitAt[i]] : ' ';
    if (ch >= '0' && ch <= '9') f.clock[i] = ch;
  }
  // Only a flag that is there and false blanks the place; without the flag the digit stays.
  if (FlagOf<kMinuteTensShown>(b) == false) f.clock[0] = ' ';
  // Index 6 exists only in a text of seven characters or more, so the length is tested first.
  if (clock.size() > 6 && clock[5] == '.' && clock[6] >= '0' && clock[6] <= '9')
    f.tenths = clock[6];
  return f;
}

void DrawBoard(const BoardFace& face, const BoardLayout& l, pc::Adapter adapter,
               render::ScreenImage& image) {
  image.width = l.width;
  image.height = l.height;
  image.pixels.assign(static_cast<std::size_t>(l.width) * static_cast<std::size_t>(l.height), 0);
  Painter p = PainterFor(image, adapter, face);
  // The background goes first, since what follows paints only lit pixels over it.
  p.Clear({0, 0, l.width, l.height});
  for (const Box& rule : l.rules) p.Fill(rule, p.Foreground(face.lineAttr));
  p.Text(l.homeName, face.homeName, p.Foreground(face.mainAttr));
  p.Text(l.visitorsName, face.visitorsName, p.Foreground(face.mainAttr));
  p.Score(l.homeScore, face.home, face.homeAttr);
  p.Score(l.visitorsScore, face.visitors, face.visitorsAttr);
  p.Clock(ClockOf(l, face), face);
  p.Text(l.period, PeriodText(face.period), p.Foreground(face.periodAttr));
}

render::PixelBox UpdateBoard(const BoardFace& before, const BoardFace& after, const BoardLayout& l,
                             pc::Adapter adapter, render::ScreenImage& image) {
  Changed changed;
  // The background lies behind every part and follows the main attribute, so new colors cannot be
  // brought in box by box. A picture of another size does not match the layout's places at all.
  if (!SameColors(before, after) || image.width != l.width || image.height != l.height) {
    DrawBoard(after, l, adapter, image);
    changed.Add({0, 0, l.width, l.height});
    return changed.box;
  }
  Painter p = PainterFor(image, adapter, after);
  std::uint32_t main = p.Foreground(after.mainAttr);
  // Clears the whole box, as a text of another length is centred and scaled anew and would leave
  // bits of the old one behind.
  auto text = [&](const Box& b, const std::string& was, const std::string& is, std::uint32_t c) {
    if (was == is) return;
    p.Clear(b);
    p.Text(b, is, c);
    changed.Add(b);
  };
  text(l.homeName, before.homeName, after.homeName, main);
  text(l.visitorsName, before.visitorsName, after.visitorsName, main);
  text(l.period, PeriodText(before.period), PeriodText(after.period),
       p.Foreground(after.periodAttr));
  auto score = [&](const DigitRow& row, int was, int is, Byte attr) {
    if (was == is) return;
    p.Clear(row.box);
    p.Score(row, is, attr);
    changed.Add(row.box);
  };
  score(l.homeScore, before.home, after.home, after.homeAttr);
  score(l.visitorsScore, before.visitors, after.visitors, after.visitorsAttr);
  // Compares only whether there are tenths, not which digit: from '3' to '4' the clock stays in
  // place and only the tenths are drawn further down.
  if ((before.tenths != 0) != (after.tenths != 0)) {
    // The clock moves over to make room for the tenths, or back.
    p.Clear(l.clockRoom);
    p.Clock(ClockOf(l, after), after);
    changed.Add(l.clockRoom);
    // The clock was drawn complete with its tenths, so the steps below have nothing left to do.
    return changed.box;
  }
  const ClockPlaces& c = ClockOf(l, after);
  // The colon needs no drawing here: neither its place nor its color has changed if this point is
  // reached.
  for (std::size_t i = 0; i < c.places.size(); ++i) {
    if (before.clock[i] == after.clock[i]) continue;
    p.Clear(c.places[i]);
    p.ClockPlace(c, i, after.clock[i], main);
    changed.Add(c.places[i]);
  }
  // Here both faces have tenths or neither has, so a difference means two digits. The point before
  // them stays as it is.
  if (before.tenths != after.tenths) {
    p.Clear(c.tenths);
    p.Digit(c.tenths.x, c.tenths.y, c.tenthsCellW, c.tenthsCellH, after.tenths, main);
    changed.Add(c.tenths);
  }
  // Stays empty (0,0,0,0) when no part differed, which tells the caller that no pixel was touched.
  return changed.box;
}

}  // namespace host::sdl
