// The scoreboard's entry from the main menu and its polling loop.
#include "app/scoreboard.h"

#include "app/clock.h"
#include "app/keyloop.h"
#include "app/onair.h"
#include "app/options.h"
#include "app/scoreboard_page.h"
#include "pc/keyboard.h"
#include "ui/keyboard.h"
#include "ui/screen.h"
#include "ui/sound.h"
#include "ui/window.h"

namespace app {

void RunScoreboard() {
  onAirState.ScoreboardOpened = true;
  ui::soundState.SoundOn = true;
  clockState.ClockRunning = false;
  pageState.HomeScore = 0;
  pageState.VisitorScore = 0;
  clockState.Tenths = ResetTenths();
  pageState.Period = 0;
  keyLoopState.ScoreLockout = 0;
  ui::HideCursor();
  DrawScoreboard(false);
  BoardEvent("scoreboard opened");
  GameEvent(TeamsEvent());
  // Once a pass has looked at the shift keys with no point locked out,
  // nothing here depends on time until the next key or shift change.
  bool stepped = false;
  for (;;) {
    if (stepped && keyLoopState.ScoreLockout == 0) pc::TimelessUntilInput();
    if (!ui::PollKeyboard()) {
      ReadClock();
    } else if (!HandleScoreboardKey()) {
      break;
    }
    ShiftScoringStep();
    stepped = true;
  }
  ui::NormalCursor();
  ui::CloseWindow();
  PublishBoard(false);
  GameEvent("scoreboard closed");
}

}  // namespace app
