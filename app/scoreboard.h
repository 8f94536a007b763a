// The scoreboard screen: big-digit scores and game clock, driven from the
// keyboard until Alt-X.
#pragma once

namespace app {

// Draws the scoreboard and runs its key loop until Alt-X; returns with the
// scoreboard window closed and the normal cursor shape set.
void RunScoreboard();

}  // namespace app
