// Setting the clock digit by digit, and the scoreboard's help screens.
#pragma once

namespace app {

void ShowKeyHelp();
void ShowSetTimeHelp();
void SetClock();

}  // namespace app
