// The audience's board: the board channel's fields drawn for a screen that
// shows nothing else, laid out for its shape (audience_layout.h), in the PC
// font and the block digits, in the scoreboard's colors.
#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include "host/render/cells.h"
#include "host/render/render.h"
#include "host/sdl/audience_layout.h"
#include "pc/board.h"

namespace host::sdl {

// What the board shows, taken from its fields.
struct BoardFace {
  std::string homeName, visitorsName;  // code page 437, trailing blanks cut
  int home = 0, visitors = 0;          // 0 to 999
  std::string clock;                   // the four places, each a digit or a blank
  char tenths = 0;                     // the tenths digit while tenths show, else 0
  int period = 1;
  // Colors: background and names from main, the clock too; the lines and
  // the period their own.
  pc::Byte mainAttr = 0, homeAttr = 0, visitorsAttr = 0, lineAttr = 0, periodAttr = 0;
  bool operator==(const BoardFace&) const = default;
};

// A board without fields shows HOME and VISITORS at 0 to 0, 00:00, period
// 1, in the scoreboard's colors.
BoardFace FaceOf(const pc::board::Board& board, pc::Adapter adapter);

// "PERIOD 2".
std::string PeriodText(int period);

// Draws the whole board into image, which takes the layout's size.
void DrawBoard(const BoardFace& face, const BoardLayout& layout, pc::Adapter adapter,
               render::ScreenImage& image);

// Brings image, the drawing of before, up to the drawing of after, drawing
// only the parts that differ; returns the pixels drawn (empty when none).
render::PixelBox UpdateBoard(const BoardFace& before, const BoardFace& after,
                             const BoardLayout& layout, pc::Adapter adapter,
                             render::ScreenImage& image);

// The buzzer's flash: half a period negative, half plain, from its start.
inline constexpr std::int64_t kFlashHalfMicros = 250000;
bool FlashNegative(std::int64_t sinceBuzzerMicros);

}  // namespace host::sdl
