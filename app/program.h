// The scoreboard program.
#pragma once

namespace app {

// The program's entry: start-up, main menu, shutdown.
void RunQvane();

}  // namespace app
