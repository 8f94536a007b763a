// Key reading into the key globals.
#include "ui/keyboard.h"

#include "pc/console.h"
#include "pc/every_tick.h"
#include "pc/state.h"

namespace ui {

// Reads keys into one shared state by two routes: GetKey takes console characters and blocks,
// while PollKeyboard asks the BIOS keyboard service and returns at once.
KeyboardState keyboardState;

namespace {

pc::StateRecord<KeyboardState> record{"ui/keyboard", keyboardState};

Byte ReadConsoleKey() { return static_cast<Byte>(pc::con::ReadKeyChar()); }

pc::Regs KeyboardService(Byte service) {
  pc::Regs r;
  r.ah = service;
  pc::Int16(r);
  return r;
}

}  // namespace

Key GetKey() {
  // An extended key takes two reads, the prefix 0 and then its scan code: F1 comes as 0, 59 and
  // leaves KeyCode 59 with KeyExtended set.
  keyboardState.KeyCode = ReadConsoleKey();
  keyboardState.KeyChar = keyboardState.KeyCode;
  keyboardState.KeyExtended = keyboardState.KeyCode == kKeyExtendedPrefix;
  if (keyboardState.KeyExtended) {
    keyboardState.KeyCode = ReadConsoleKey();
    keyboardState.KeyChar = keyboardState.KeyCode;
  }
  keyboardState.EscPressed = !keyboardState.KeyExtended && keyboardState.KeyCode == kKeyEsc;
  return {keyboardState.KeyCode, keyboardState.KeyExtended};
}

QV_EVERY_TICK bool PollKeyboard() {
  keyboardState.KeyExtended = false;
  // The zero flag means no key is waiting; checking first keeps the read below from blocking.
  bool waiting = !KeyboardService(pc::bios::kCheckKey).zero;
  if (waiting) {
    pc::Regs key = KeyboardService(pc::bios::kReadKey);
    keyboardState.KeyChar = key.al;
    keyboardState.KeyCode = key.ah;
    if (keyboardState.KeyChar == kKeyExtendedPrefix) {
      keyboardState.KeyExtended = true;
    } else {
      // An ordinary key's scan code must give way to its character: 'a' has scan code 30, which is
      // also kAltA.
      keyboardState.KeyCode = keyboardState.KeyChar;
    }
  }
  keyboardState.ShiftFlags = KeyboardService(pc::bios::kShiftFlags).al;
  if (keyboardState.KeyChar == kKeyEsc && !keyboardState.KeyExtended)
    keyboardState.EscPressed = true;
  return waiting;
}

}  // namespace ui
