// A Linux virtual console: held modifier keys read from the kernel, the
// keyboard's mode and lock flags, switching consoles.
#pragma once
#include "pc/types.h"

struct kbentry;

namespace host::term {

// The console requests, each answering as ioctl does (0: done). Tests put
// their own in place. setKeyboardMode runs in signal handlers, so any
// replacement must be async-signal-safe.
struct ConsoleCalls {
  int (*getKeyboardMode)(int fd, int* mode);
  int (*setKeyboardMode)(int fd, int mode);
  int (*getKeymapEntry)(int fd, kbentry* entry);
  int (*getShiftState)(int fd, char* state);  // kernel shift-state bits
  int (*getLockFlags)(int fd, char* flags);
  int (*setLockFlags)(int fd, char flags);
  int (*activateConsole)(int fd, int number);
};
// The kernel's own requests.
ConsoleCalls KernelConsoleCalls();
// The requests in use; set them before the front end starts.
const ConsoleCalls& Console();
void SetConsoleCalls(const ConsoleCalls& calls);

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

// The console's lock flags as shift-state bits (0 when it does not answer).
pc::Byte ConsoleLocks(int fd);
// Sets the lock flags (and so the keyboard lights) to the shift-state bits
// given, keeping the console's default flags.
void SetConsoleLocks(int fd, pc::Byte locks);
// Brings console number (1-based) to the front.
void ActivateConsole(int fd, int number);

}  // namespace host::term
