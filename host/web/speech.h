// The screen and the game in words: the screen's text for the page's
// hidden copy, and short announcements of the score, the period and the
// end of the clock for a screen reader's live region.
#pragma once
#include <string>
#include <string_view>

#include "host/render/render.h"
#include "pc/board.h"

namespace host::web {

// One line per row, code page 437 as Unicode (UTF-8), the spaces at the
// ends of the lines left out. A character in its background's color is a
// space, as it shows; blinking ones are always shown.
std::string ScreenText(const render::ScreenState& screen);

// What has been announced so far.
struct Announcer {
  bool known = false;  // a board has been seen
  int home = 0, visitors = 0, period = 0;
};

// What a board change brings to say ("Home 7, Visitors 6", "Period 2"),
// or "". The first board seen is taken as it is, without words.
std::string AnnounceBoard(Announcer& a, const pc::board::Board& board);
// What a game event brings to say ("Clock ended"), or "".
std::string AnnounceEvent(std::string_view event);

}  // namespace host::web
