// What every front end offers the launcher.
#pragma once
#include <string>
#include <vector>

#include "pc/program.h"
#include "pc/types.h"

namespace host {

struct FrontEndOptions {
  pc::Adapter adapter = pc::Adapter::kVgaColor;
  bool lineProgram = false;  // the installer: line output in a terminal
  bool heldShift = false;    // the scoreboard: held Shift keys score
  std::string title = "QVANE";
  // The window front end's board window: -1 none, 0 on the first display
  // that is not the operator's, N on display N (from 1).
  int audience = -1;
  // The terminal front end shows this before its full screen until a key
  // (the scoring pad's address and QR code, lines ending in '\n').
  std::string pairing;
  // The window front end takes game controllers (the scoreboard, unless
  // --no-controller).
  bool controllers = false;
  // The board's safe margin on each edge, in percent of the screen.
  int audienceMargin = 5;
};

// Each front end runs a program to its end and returns its exit code.
// Where the front end cannot start (no display, no terminal), it returns
// kFrontEndUnavailable and prints nothing.
inline constexpr int kFrontEndUnavailable = -1;

}  // namespace host
