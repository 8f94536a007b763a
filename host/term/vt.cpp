#include "host/term/vt.h"

#include <linux/kd.h>
#include <linux/keyboard.h>
#include <linux/tiocl.h>
#include <sys/ioctl.h>

#include "pc/keyboard.h"

namespace host::term {
namespace {

// Key codes of the two Shift keys in the console's key map.
constexpr unsigned char kKeycodeLeftShift = 42;
constexpr unsigned char kKeycodeRightShift = 54;

constexpr unsigned Bit(int n) { return 1U << n; }

bool EntryIs(int fd, unsigned char keycode, unsigned short value) {
  kbentry e{};
  e.kb_table = K_NORMTAB;
  e.kb_index = keycode;
  return ::ioctl(fd, KDGKBENT, &e) == 0 && e.kb_value == value;
}

}  // namespace

bool IsLinuxConsole(int fd) {
  int mode = 0;
  return ::ioctl(fd, KDGKBMODE, &mode) == 0;
}

bool ConsoleTellsShiftSides(int fd) {
  return EntryIs(fd, kKeycodeLeftShift, K_SHIFTL) && EntryIs(fd, kKeycodeRightShift, K_SHIFTR);
}

ConsoleShift ShiftOfConsole(unsigned kernelShift, unsigned kernelLocks, bool sides) {
  ConsoleShift s;
  s.mask = pc::kShiftCtrl | pc::kShiftAlt | pc::kShiftScrollLock | pc::kShiftNumLock |
           pc::kShiftCapsLock;
  if (sides) {
    s.mask |= pc::kShiftLeft | pc::kShiftRight;
    if (kernelShift & Bit(KG_SHIFTL)) s.bits |= pc::kShiftLeft;
    if (kernelShift & Bit(KG_SHIFTR)) s.bits |= pc::kShiftRight;
  }
  if (kernelShift & (Bit(KG_CTRL) | Bit(KG_CTRLL) | Bit(KG_CTRLR))) s.bits |= pc::kShiftCtrl;
  if (kernelShift & (Bit(KG_ALT) | Bit(KG_ALTGR))) s.bits |= pc::kShiftAlt;
  if (kernelLocks & K_SCROLLLOCK) s.bits |= pc::kShiftScrollLock;
  if (kernelLocks & K_NUMLOCK) s.bits |= pc::kShiftNumLock;
  if (kernelLocks & K_CAPSLOCK) s.bits |= pc::kShiftCapsLock;
  return s;
}

bool ReadConsoleShift(int fd, bool sides, ConsoleShift& out) {
  char request = TIOCL_GETSHIFTSTATE;  // the answer replaces the request byte
  if (::ioctl(fd, TIOCLINUX, &request) != 0) return false;
  char locks = 0;
  if (::ioctl(fd, KDGKBLED, &locks) != 0) locks = 0;
  out = ShiftOfConsole(static_cast<unsigned char>(request), static_cast<unsigned char>(locks),
                       sides);
  return true;
}

}  // namespace host::term
