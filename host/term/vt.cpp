/*
 * Asks a Linux console for its modifier keys, lock flags and keyboard mode, and translates them to
 * and from the BIOS shift-state bits. Each request goes through the table in calls, which starts
 * with the kernel's ioctls and can be swapped as a whole. ShiftOfConsole does the translation on
 * plain numbers, and both ReadConsoleShift and ConsoleLocks build on it.
 */
#include "host/term/vt.h"

#include <linux/kd.h>
#include <linux/keyboard.h>
#include <linux/tiocl.h>
#include <linux/vt.h>
#include <sys/ioctl.h>

#include "pc/keyboard.h"

namespace host::term {
namespace {

// Key codes of the two Shift keys in the console's key map.
constexpr unsigned char kKeycodeLeftShift = 42;
constexpr unsigned char kKeycodeRightShift = 54;
constexpr unsigned kLockFlagBits = K_SCROLLLOCK | K_NUMLOCK | K_CAPSLOCK;

constexpr unsigned Bit(int n) { return 1U << n; }

int KernelGetKeyboardMode(int fd, int* mode) { return ::ioctl(fd, KDGKBMODE, mode); }
int KernelSetKeyboardMode(int fd, int mode) {
  return ::ioctl(fd, KDSKBMODE, static_cast<unsigned long>(mode));
}
int KernelGetKeymapEntry(int fd, kbentry* entry) { return ::ioctl(fd, KDGKBENT, entry); }
// The one char serves as request and answer, so the caller's value is overwritten either way.
int KernelGetShiftState(int fd, char* state) {
  *state = TIOCL_GETSHIFTSTATE;  // the answer replaces the request byte
  return ::ioctl(fd, TIOCLINUX, state);
}
int KernelGetLockFlags(int fd, char* flags) { return ::ioctl(fd, KDGKBLED, flags); }
int KernelSetLockFlags(int fd, char flags) {
  return ::ioctl(fd, KDSKBLED, static_cast<unsigned long>(static_cast<unsigned char>(flags)));
}
int KernelActivateConsole(int fd, int number) {
  return ::ioctl(fd, VT_ACTIVATE, static_cast<unsigned long>(number));
}

ConsoleCalls calls = KernelConsoleCalls();

// Looks only at the plain table, the one for a key pressed with no modifier held; a failed request
// counts as no match.
bool EntryIs(int fd, unsigned char keycode, unsigned short value) {
  kbentry e{};
  e.kb_table = K_NORMTAB;
  e.kb_index = keycode;
  return calls.getKeymapEntry(fd, &e) == 0 && e.kb_value == value;
}

}  // namespace

ConsoleCalls KernelConsoleCalls() {
  return {&KernelGetKeyboardMode, &KernelSetKeyboardMode, &KernelGetKeymapEntry,
          &KernelGetShiftState,   &KernelGetLockFlags,    &KernelSetLockFlags,
          &KernelActivateConsole};
}

const ConsoleCalls& Console() { return calls; }
void SetConsoleCalls(const ConsoleCalls& c) { calls = c; }

// Other terminals and files refuse the keyboard mode request, so its success is the test.
bool IsLinuxConsole(int fd) {
  int mode = 0;
  return calls.getKeyboardMode(fd, &mode) == 0;
}

// Both keys must have their own state; with just one of them mapped, the sides are not reported.
bool ConsoleTellsShiftSides(int fd) {
  return EntryIs(fd, kKeycodeLeftShift, K_SHIFTL) && EntryIs(fd, kKeycodeRightShift, K_SHIFTR);
}

ConsoleShift ShiftOfConsole(unsigned kernelShift, unsigned kernelLocks, bool sides) {
  ConsoleShift s;
  s.mask = pc::kShiftCtrl | pc::kShiftAlt | pc::kShiftScrollLock | pc::kShiftNumLock |
           pc::kShiftCapsLock;
  // Without sides the Shift bits stay out of the mask too, so a caller can tell "not reported"
  // from "not held".
  if (sides) {
    s.mask |= pc::kShiftLeft | pc::kShiftRight;
    if (kernelShift & Bit(KG_SHIFTL)) s.bits |= pc::kShiftLeft;
    if (kernelShift & Bit(KG_SHIFTR)) s.bits |= pc::kShiftRight;
  }
  if (kernelShift & (Bit(KG_CTRL) | Bit(KG_CTRLL) | Bit(KG_CTRLR))) s.bits |= pc::kShiftCtrl;
  // AltGr counts as Alt here.
  if (kernelShift & (Bit(KG_ALT) | Bit(KG_ALTGR))) s.bits |= pc::kShiftAlt;
  if (kernelLocks & K_SCROLLLOCK) s.bits |= pc::kShiftScrollLock;
  if (kernelLocks & K_NUMLOCK) s.bits |= pc::kShiftNumLock;
  if (kernelLocks & K_CAPSLOCK) s.bits |= pc::kShiftCapsLock;
  return s;
}

bool ReadConsoleShift(int fd, bool sides, ConsoleShift& out) {
  char state = 0;
  if (calls.getShiftState(fd, &state) != 0) return false;
  char locks = 0;
  // Failing lock flags do not fail the read: the held keys are still given, with all locks off.
  if (calls.getLockFlags(fd, &locks) != 0) locks = 0;
  out = ShiftOfConsole(static_cast<unsigned char>(state), static_cast<unsigned char>(locks), sides);
  return true;
}

pc::Byte ConsoleLocks(int fd) {
  char flags = 0;
  if (calls.getLockFlags(fd, &flags) != 0) return 0;
  // With no kernel shift state passed in, only lock bits can be set.
  return ShiftOfConsole(0, static_cast<unsigned char>(flags), false).bits;
}

void SetConsoleLocks(int fd, pc::Byte locks) {
  char flags = 0;
  if (calls.getLockFlags(fd, &flags) != 0) return;
  // The flag byte also holds the default flags in higher bits, so only the three current ones are
  // replaced: 0x22 (Num Lock on, and on by default) with only Caps Lock asked for becomes 0x24.
  unsigned value = static_cast<unsigned char>(flags) & ~kLockFlagBits;
  if (locks & pc::kShiftScrollLock) value |= K_SCROLLLOCK;
  if (locks & pc::kShiftNumLock) value |= K_NUMLOCK;
  if (locks & pc::kShiftCapsLock) value |= K_CAPSLOCK;
  calls.setLockFlags(fd, static_cast<char>(value));
}

void ActivateConsole(int fd, int number) { calls.activateConsole(fd, number); }

}  // namespace host::term
