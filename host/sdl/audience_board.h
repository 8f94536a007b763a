// The audience's board: the board channel's fields laid out as a text
// screen of 80 x 25 cells, the scoreboard page without its key hints, for a
// window that shows nothing else.
#pragma once
#include <cstdint>

#include "host/render/render.h"
#include "pc/board.h"

namespace host::sdl {

inline constexpr int kBoardRows = 25;

// The board in block digits: names, scores, clock (with tenths when shown,
// its first place blank where the page's is), period marks, in the
// published colors. A board without fields shows HOME and VISITORS at 0 to
// 0.
render::ScreenState BoardScreen(const pc::board::Board& board, pc::Adapter adapter);

// The picture in negative, every color its complement (the buzzer's flash:
// lit and unlit cells stay apart, black becomes white).
void Invert(render::ScreenImage& image);

// The buzzer's flash: half a period negative, half plain, from its start.
inline constexpr std::int64_t kFlashHalfMicros = 250000;
bool FlashNegative(std::int64_t sinceBuzzerMicros);

// The value of a field ("" when the board has none of that name).
const std::string& FieldValue(const pc::board::Board& board, std::string_view name);

}  // namespace host::sdl
