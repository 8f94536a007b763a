#include "host/sdl/audience_layout.h"

#include <algorithm>
#include <numeric>

namespace host::sdl {
namespace {

constexpr int kPercent = 100;
constexpr int kPatternCells = 3, kPatternRows = 5;
// A clock cell at least half as wide as it is high; a score cell square at
// most (as the scoreboard page's), the clock's too.
constexpr double kNarrowestClockCell = 0.5;
// Clock widths in its cells: four digits, the colon and the gaps between
// them; with tenths a gap, the point, a gap and the smaller digit.
constexpr int kClockCells = 4 * kPatternCells + 1 + 4;
constexpr double kTenthsScale = 0.6;
constexpr double kTenthsCells = 1 + kTenthsScale * (1 + 1 + kPatternCells);
constexpr double kClockWithTenthsCells = kClockCells + kTenthsCells;
// Score digits: three places a cell apart.
constexpr int kScoreCells = 3 * kPatternCells + 2;
// The rules: this share of the safe area's height, at least a pixel.
constexpr int kRuleShare = 120;
// Room between the two sides, of the safe width.
constexpr double kSideGap = 0.04;

// Each band's share of the safe area's height; what is left goes evenly
// between the bands.
struct Shares {
  double name, score, clock, period;
};
constexpr Shares kLandscape{0.135, 0.27, 0.40, 0.09};
constexpr Shares kPortrait{0.09, 0.18, 0.30, 0.07};

int Share(int length, double share) { return static_cast<int>(length * share); }

// Stacks bands of the given heights down the safe area with equal gaps;
// returns the gap.
int Stack(const Box& safe, std::initializer_list<Box*> bands, std::initializer_list<int> heights) {
  int used = std::accumulate(heights.begin(), heights.end(), 0);
  int gaps = static_cast<int>(bands.size()) - 1;
  int gap = gaps > 0 ? std::max(0, safe.h - used) / gaps : 0;
  int y = safe.y;
  auto h = heights.begin();
  for (Box* band : bands) {
    *band = {safe.x, y, safe.w, *h};
    y += *h + gap;
    ++h;
  }
  return gap;
}

DigitRow ScoreRow(const Box& room) {
  DigitRow row{room, 0, room.h / kPatternRows};
  row.cellW = std::min(row.cellH, room.w / kScoreCells);
  return row;
}

// Places the clock's parts in its room, the whole centred.
ClockPlaces Clock(const Box& room, bool tenths) {
  ClockPlaces c;
  int byWidth =
      static_cast<int>(room.w * kPatternRows / (kClockWithTenthsCells * kNarrowestClockCell));
  int height = std::min(room.h, byWidth);
  c.cellH = height / kPatternRows;
  c.cellW = std::min(c.cellH, static_cast<int>(room.w / kClockWithTenthsCells));
  c.tenthsCellW = static_cast<int>(c.cellW * kTenthsScale);
  c.tenthsCellH = static_cast<int>(c.cellH * kTenthsScale);
  int digitW = kPatternCells * c.cellW, digitH = kPatternRows * c.cellH;
  int width = kClockCells * c.cellW;
  if (tenths) width += c.cellW + (2 + kPatternCells) * c.tenthsCellW;
  int x = room.x + (room.w - width) / 2;
  int y = room.y + (room.h - digitH) / 2;
  for (int i = 0; i < 4; ++i) {
    c.places[static_cast<std::size_t>(i)] = {x, y, digitW, digitH};
    x += digitW + c.cellW;
    if (i == 1) {
      c.colon = {x, y, c.cellW, digitH};
      x += 2 * c.cellW;
    }
  }
  if (tenths) {
    int tenthsH = kPatternRows * c.tenthsCellH;
    int bottom = y + digitH;
    c.point = {x, bottom - c.tenthsCellH, c.tenthsCellW, c.tenthsCellH};
    x += 2 * c.tenthsCellW;
    c.tenths = {x, bottom - tenthsH, kPatternCells * c.tenthsCellW, tenthsH};
  }
  return c;
}

// A rule across a gap's middle.
Box RuleBelow(const Box& band, int gap, int thickness) {
  return {band.x, band.Bottom() + (gap - thickness) / 2, band.w, thickness};
}

void Landscape(BoardLayout& l, int thickness) {
  const Box& s = l.safe;
  Box names, scores;
  int gap = Stack(s, {&names, &scores, &l.clockRoom, &l.period},
                  {Share(s.h, kLandscape.name), Share(s.h, kLandscape.score),
                   Share(s.h, kLandscape.clock), Share(s.h, kLandscape.period)});
  int sideGap = Share(s.w, kSideGap);
  int half = (s.w - sideGap) / 2;
  l.homeName = {s.x, names.y, half, names.h};
  l.visitorsName = {s.Right() - half, names.y, half, names.h};
  l.homeScore = ScoreRow({s.x, scores.y, half, scores.h});
  l.visitorsScore = ScoreRow({s.Right() - half, scores.y, half, scores.h});
  l.rules[0] = {s.x + (s.w - thickness) / 2, names.y, thickness, scores.Bottom() - names.y};
  l.rules[1] = RuleBelow(scores, gap, thickness);
  l.rules[2] = RuleBelow(l.clockRoom, gap, thickness);
}

void Portrait(BoardLayout& l, int thickness) {
  const Box& s = l.safe;
  Box homeScore, visitorsScore;
  int name = Share(s.h, kPortrait.name), score = Share(s.h, kPortrait.score);
  int gap =
      Stack(s, {&l.homeName, &homeScore, &l.visitorsName, &visitorsScore, &l.clockRoom, &l.period},
            {name, score, name, score, Share(s.h, kPortrait.clock), Share(s.h, kPortrait.period)});
  l.homeScore = ScoreRow(homeScore);
  l.visitorsScore = ScoreRow(visitorsScore);
  l.rules[0] = RuleBelow(homeScore, gap, thickness);
  l.rules[1] = RuleBelow(visitorsScore, gap, thickness);
  l.rules[2] = RuleBelow(l.clockRoom, gap, thickness);
}

}  // namespace

int DigitRowWidth(const DigitRow& row, int digits) {
  return digits <= 0 ? 0 : digits * kPatternCells * row.cellW + (digits - 1) * row.cellW;
}

BoardLayout LayOutBoard(int width, int height, int marginPercent) {
  BoardLayout l;
  l.width = std::max(0, width);
  l.height = std::max(0, height);
  l.portrait = l.height > l.width;
  int margin = std::clamp(marginPercent, 0, kMaxMarginPercent);
  int mx = l.width * margin / kPercent, my = l.height * margin / kPercent;
  l.safe = {mx, my, l.width - 2 * mx, l.height - 2 * my};
  if (l.safe.w <= 0 || l.safe.h <= 0) return l;
  int thickness = std::max(1, l.safe.h / kRuleShare);
  if (l.portrait) {
    Portrait(l, thickness);
  } else {
    Landscape(l, thickness);
  }
  l.clock = Clock(l.clockRoom, false);
  l.clockWithTenths = Clock(l.clockRoom, true);
  return l;
}

}  // namespace host::sdl
