// Machine configuration and the state reset at each program start.
#pragma once
#include "pc/types.h"

namespace pc {

struct MachineConfig {
  Adapter adapter = Adapter::kVgaColor;
  // A poll the program marks timeless (TimelessUntilInput) waits for input
  // alone; off, it waits for the next tick as every idle poll does.
  bool timelessWaits = true;
};

// Powers the PC on: chosen adapter, start-up text mode (3 on color kinds, 7 on
// monochrome), blank screen, cursor at row 1 column 1, empty key buffer.
void PowerOn(const MachineConfig& config);
const MachineConfig& Config();

// Set by services other than keyboard polls, time reads and screen writes
// (delays, sound, files, printer); cleared by each keyboard poll. Drives the
// idle rule.
void NoteActivity();

}  // namespace pc
