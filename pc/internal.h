// Shared inside the emulated PC only.
#pragma once
#include <cstdint>

#include "pc/types.h"

namespace pc {

struct Host;

void PowerOnVideo();
void PowerOnKeyboard();
void PowerOnPrinter();
void PowerOnClock();

// Host time at which the next clock tick begins.
std::int64_t NextTickMicros(Host& host);

// Reads and clears the activity flag (see NoteActivity).
bool TakeActivity();

// The idle rule, applied by every keyboard poll that may find nothing:
// delivers input, and when nothing is new and nothing but time reads and
// screen writes happened since the previous poll, waits for the next tick
// or input (input alone after TimelessUntilInput).
void PollIdle();

namespace con {
// A program's console starts on the screen as it finds it: the viewport to
// the last row, the attributes those of the cell at the cursor.
void TakeScreen();
}  // namespace con

}  // namespace pc
