// Held modifier keys on a Linux virtual console, read from the kernel.
#pragma once
#include "pc/types.h"

namespace host::term {

// Whether fd is a Linux virtual console.
bool IsLinuxConsole(int fd);
// Whether the console's key map gives the two Shift keys states of their own
// (without that the kernel reports only "a Shift key").
bool ConsoleTellsShiftSides(int fd);

struct ConsoleShift {
  pc::Byte mask = 0;  // shift-state bits the console reports
  pc::Byte bits = 0;
};
// The console's modifier state (kernel shift-state bits) and lock flags as
// shift-state bits; sides: whether the Shift sides are reported.
ConsoleShift ShiftOfConsole(unsigned kernelShift, unsigned kernelLocks, bool sides);
// Reads the state now; false when the console does not answer.
bool ReadConsoleShift(int fd, bool sides, ConsoleShift& out);

}  // namespace host::term
