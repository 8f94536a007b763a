// Where the audience's board goes on a screen of a given size, inside a
// safe margin (what a projector's or a TV's overscan may cut): landscape
// with the names and scores side by side above the clock, portrait with
// each side's name above its score, then the clock; the period last.
#pragma once
#include <array>

namespace host::sdl {

inline constexpr int kDefaultMarginPercent = 5;
inline constexpr int kMaxMarginPercent = 25;

// Screen pixels; w or h 0: nothing.
struct Box {
  int x = 0, y = 0, w = 0, h = 0;
  int Right() const { return x + w; }
  int Bottom() const { return y + h; }
};

// A row of block digits: each 3 x 5 cells of cellW x cellH pixels, a cell
// apart, centred in the box.
struct DigitRow {
  Box box;  // the room it is centred in
  int cellW = 0, cellH = 0;
};

// The clock: four places, a colon of one cell between the second and the
// third, a cell apart, and where tenths show a point and a smaller digit
// after them, the whole centred in its room.
struct ClockPlaces {
  std::array<Box, 4> places;  // each digit's 3 x 5 cells
  Box colon;                  // one cell wide, the clock's height
  Box point, tenths;          // empty without tenths
  int cellW = 0, cellH = 0, tenthsCellW = 0, tenthsCellH = 0;
};

struct BoardLayout {
  int width = 0, height = 0;
  bool portrait = false;
  Box safe;                            // inside the margin; nothing is drawn outside it
  Box homeName, visitorsName, period;  // a line of text each, centred in its box
  DigitRow homeScore, visitorsScore;
  Box clockRoom;
  ClockPlaces clock, clockWithTenths;
  std::array<Box, 3> rules;  // between the sides, above and below the clock
};

// marginPercent of the width on the left and right, of the height above
// and below; clamped to 0..kMaxMarginPercent.
BoardLayout LayOutBoard(int width, int height, int marginPercent);

// The width of digits digits of a row (cells and the gaps between them).
int DigitRowWidth(const DigitRow& row, int digits);

}  // namespace host::sdl
