// Scoring with the shift keys and the scoreboard's key commands.
#pragma once
#include <cstdint>

#include "app/scoreboard_page.h"
#include "pc/types.h"

namespace app {

using pc::Byte;

struct KeyLoopState {
  // Clock ticks still to pass before the shift keys may score again.
  std::int16_t ScoreLockout = 0;
  bool operator==(const KeyLoopState&) const = default;
};
extern KeyLoopState keyLoopState;

// Adds or removes a point of the side's score and redraws it. Never below
// 0; a point past 999 is refused with a beep.
void ChangeScore(Side side, std::int16_t& score, bool up);
// Scores by the held shift keys when the lockout has run out.
void ShiftScoringStep();
// ReadClock, then the shift scoring step (used by the running clock).
void PollShiftScoring();
// Acts on the key PollKeyboard read; false for Alt-X.
bool HandleScoreboardKey();

}  // namespace app
